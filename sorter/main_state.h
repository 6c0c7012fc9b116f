// Run state of the main window that its long operations share. Everything runs on the GUI
// thread, so these are plain flags without locks.
#pragma once

// Set by the Abort picture and by closing the window; every long loop stops at its next test.
extern bool AbortFlag;
// Set while a list refresh runs; a refresh that finds it set only toggles the buttons.
extern bool RefreshBusy;
