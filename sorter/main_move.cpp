// Moving files along the plan, the source list's menu and the doubles search.
#include "main.h"

void TfrmMain::btnVerplaatsClick(TObject*) {}

void TfrmMain::SourcePopupMenuPopup(TObject*) {}

void TfrmMain::VerplaatsennaardubbelebestandenClick(TObject*) {}

void TfrmMain::VerwijderenClick(TObject*) {}

void TfrmMain::btnFindDoublesClick(TObject*) {}

void TfrmMain::btnMoveDoublesClick(TObject*) {}

void TfrmMain::DestPopupPopup(TObject*) {}

void TfrmMain::Delete1Click(TObject*) {}
