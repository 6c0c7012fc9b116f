// The installation-folder dialog: a shell folder tree rooted at the Desktop whose clicks write the
// chosen folder into the setup window's folder box. Modeless; Ok and the close glyph hide it.
#pragma once

#include "ExtCtrls.h"
#include "Forms.h"
#include "ShellCtrls.h"
#include "StdCtrls.h"

class TDlgLocatie : public TForm
{
  public:
    using TForm::TForm;
    static const TLayout Layout;

    TPanel* Panel1 = nullptr;
    TImage* imgBackground = nullptr;
    TImage* Image1 = nullptr;
    TImage* Image2 = nullptr;
    TShellTreeView* ShellTreeView1 = nullptr;
    TLabel* Label1 = nullptr;
    TCheckBox* chkSubMap = nullptr;
    TButton* btnOk = nullptr;
    TTimer* mouseTimer = nullptr;

    void ShellTreeView1Click(TObject* Sender);
    void btnOkClick(TObject* Sender);
    void Image1Click(TObject* Sender);
    void Image2MouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void Image2MouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void mouseTimerTimer(TObject* Sender);
};

extern TDlgLocatie* DlgLocatie;
