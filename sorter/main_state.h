// Run state of the main window that its long operations share. Everything runs on the GUI
// thread, so these are plain flags without locks.
#pragma once

// Set by the Abort picture and by closing the window; every long loop stops at its next test.
extern bool AbortFlag;
// Set while a list refresh fills the lists; a refresh that finds it set only toggles the buttons.
// A failure inside a refresh leaves it set (the lists stay as they are) until Abort clears it.
extern bool RefreshBusy;
// Set while Refresh runs, whatever it does, and cleared when it returns (also by an exception). A
// refresh called inside a running one (from the folder tree, a menu, the exception handler) does
// nothing, so the controls stay as the running refresh set them.
extern bool RefreshRunning;
// Set while a sort, a move or a refresh runs. "Start sort", "Move files", the plan's popup item,
// the source list's menu and the automatic sort's ticks do nothing while it is set, so runs never
// nest and no list is edited while a run fills or walks it; the exception handler leaves a
// failure inside such a run to the run.
extern bool SortBusy;
// Set when the main window is closed: the program is ending, so a running loop stops (AbortFlag)
// and no refresh, sort or move starts any more.
extern bool Closing;

// Sets SortBusy for the life of a sort, move or refresh and restores the earlier value when the
// run ends, also when an exception ends it. A move releases it just before the sort that closes
// it, which then takes the flag for itself.
class TSortBusyScope
{
  public:
    TSortBusyScope() : FEarlier(SortBusy) { SortBusy = true; }
    ~TSortBusyScope() { SortBusy = FEarlier; }
    TSortBusyScope(const TSortBusyScope&) = delete;
    TSortBusyScope& operator=(const TSortBusyScope&) = delete;
    void Release()
    {
        SortBusy = false;
        FEarlier = false;
    }

  private:
    bool FEarlier;
};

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
