// Run state of the main window that its long operations share. Everything runs on the GUI
// thread, so these are plain flags without locks.
#pragma once

// Set by the Abort picture and by closing the window; every long loop stops at its next test.
extern bool AbortFlag;
// Set while a list refresh runs; a refresh that finds it set only toggles the buttons.
extern bool RefreshBusy;
// Set while a sort or a move runs. "Start sort", "Move files", the plan's popup item and the
// automatic sort's ticks do nothing while it is set, so runs never nest and the plan list is not
// edited while a sort fills it or a move walks it.
extern bool SortBusy;

// Sets SortBusy for the life of a sort or move and restores the earlier value when the run ends,
// also when an exception ends it. A move releases it just before the sort that closes it, which
// then takes the flag for itself.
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
