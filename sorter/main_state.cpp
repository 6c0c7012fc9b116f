/*
 * Defines the main window's shared run state, with every flag off and number zero.
 */
#include "main_state.h"

bool AbortFlag = false;
bool RefreshBusy = false;
bool RefreshRunning = false;
bool SortBusy = false;
bool Closing = false;
std::uint8_t BrowseTarget = 0;
TDateTime LastAutoSort = 0;
bool Dragging = false;
std::int32_t DragX = 0;
std::int32_t DragY = 0;
