/*
 * Defines the program's single hook table, whose entries are null before any dynamic initialiser
 * runs.
 */
#include "Hooks.h"

ProgramHooks g_Hooks;
