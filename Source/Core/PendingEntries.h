// Entries of other subsystems that the core calls.
#pragma once

// Closes the printer device when it is open.
void ClosePrinter(void);
