// The automatic sort.
#include "main.h"

void TfrmMain::AutoTimerTimer(TObject*) {}
