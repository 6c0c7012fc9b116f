// Refilling the two lists from the folder boxes.
#include "main.h"

void TfrmMain::Refresh()
{
    disableButtons();
    enableButtons();
}
