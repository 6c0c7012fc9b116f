// Run state of the main window that its long operations share. Everything runs on the GUI
// thread, so these are plain flags without locks.
#pragma once

// Set by the Abort picture and by closing the window; every long loop stops at its next test.
extern bool AbortFlag;
// Set while a list refresh runs; a refresh that finds it set only toggles the buttons.
extern bool RefreshBusy;

#include <cstdint>

#include "Convert.h"

// Which folder box a click in the folder tree fills: 0 none, 1 source, 2 destination.
extern std::uint8_t BrowseTarget;
// When the automatic sort last ran (the window's showing counts as a run).
extern TDateTime LastAutoSort;
// The window drag: on while a mouse button is down on the title strip, and the point grabbed
// inside the window.
extern bool Dragging;
extern std::int32_t DragX;
extern std::int32_t DragY;
