// The background chosen last, shared by every viewer of the process and kept
// across sessions in the host's plug-in settings file, section [dorpane],
// key background (see background.h for the names).
//
// Read and written with the system's profile functions, on the host's UI
// thread. A missing, unreadable or read-only file means the default (white)
// and an unwritten choice, never an error.
#pragma once

#include "viewer/background.h"

// The settings file the host names (ANSI code page); reads the choice.
void UseSettingsFile(const char* iniPath);

ViewerBackground RememberedBackground();

// Remembered for new viewers and written to the settings file, if any.
void RememberBackground(ViewerBackground background);
