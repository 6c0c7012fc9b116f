// The sort plan and the new-folder panel.
#include "main.h"

void TfrmMain::btnSorterenClick(TObject*) {}

void TfrmMain::btnNieuweWissenClick(TObject*) {}

void TfrmMain::OkClick(TObject*) {}

void TfrmMain::imgCloseNieuweClick(TObject*) {}

void TfrmMain::StatusPopUpPopup(TObject*) {}

void TfrmMain::Verwijderen1Click(TObject*) {}
