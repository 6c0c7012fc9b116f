// The options window. For now only its skin and its close glyph; the Settings picture of the
// main window shows it, and it is created hidden at start.
#pragma once

#include "ExtCtrls.h"
#include "Forms.h"

class TfrmOpties : public TForm
{
  public:
    using TForm::TForm;
    static const TLayout Layout;

    TImage* Image1 = nullptr;
    TImage* imgCloseNieuwe = nullptr;

    void imgCloseNieuweClick(TObject* Sender);
};

extern TfrmOpties* frmOpties;
