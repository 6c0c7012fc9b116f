#include "main_state.h"

bool AbortFlag = false;
bool RefreshBusy = false;
