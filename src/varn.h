// libvarn, the terminal services library: everything it exports.
#pragma once
#include "dfb_led.h"
#include "font.h"
#include "hzlib.h"
#include "init.h"
#include "lcd.h"
#include "network.h"
#include "printer.h"
#include "version.h"
