#include "opties.h"

TfrmOpties* frmOpties = nullptr;

const TLayout TfrmOpties::Layout = {
    TFormDecl("Settings").Position(214, 160).ClientSize(418, 259).Border(bsNone).Icon("SETTINGSICON"), {}};
