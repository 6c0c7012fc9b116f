// The options window: the sorter's settings in controls. Created hidden at start and shown
// modeless by the main window's Settings picture; each showing loads the stored settings (and
// copies five into memory), each close stores them all and the start-with-Windows value. Its
// controls are declared as data in opties_layout.cpp.
#pragma once

#include "ComCtrls.h"
#include "ExtCtrls.h"
#include "Forms.h"
#include "ShellCtrls.h"
#include "StdCtrls.h"

#include <cstdint>

class TfrmOpties : public TForm
{
  public:
    using TForm::TForm;
    static const TLayout Layout;

    TPanel* Panel1 = nullptr;
    TImage* Image1 = nullptr;
    TImage* imgTitle = nullptr;
    TImage* imgCloseNieuwe = nullptr;
    TLabel* Label1 = nullptr;
    TProgressBar* PercEqual = nullptr;
    TUpDown* UpDownPerqEqual = nullptr;
    TLabel* lblPercentage = nullptr;
    TCheckBox* chkAutoStart = nullptr;
    TLabel* Label5 = nullptr;
    TCheckBox* chkRemoveDoubles = nullptr;
    TLabel* Label2 = nullptr;
    TCheckBox* chkMoveDoubles = nullptr;
    TLabel* Label3 = nullptr;
    TEdit* edtDoubleDir = nullptr;
    TImage* imgBrowse = nullptr;
    TCheckBox* chkAutoTime = nullptr;
    TLabel* Label4 = nullptr;
    TDateTimePicker* AutoTime = nullptr;
    TCheckBox* chkDelFile = nullptr;
    TLabel* Label6 = nullptr;
    TEdit* edtFilesize = nullptr;
    TUpDown* UDFileSize = nullptr;
    TLabel* Label10 = nullptr;
    TPanel* pnlBrowse = nullptr;
    TImage* Image2 = nullptr;
    TImage* imgCloseBrowser = nullptr;
    TShellTreeView* ShellTreeView = nullptr;
    TTimer* Timer1 = nullptr;

    void FormShow(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void imgCloseNieuweClick(TObject* Sender);
    void UpDownPerqEqualClick(TObject* Sender);
    void chkMoveDoublesClick(TObject* Sender);
    void chkRemoveDoublesClick(TObject* Sender);
    void chkAutoTimeClick(TObject* Sender);
    void imgBrowseClick(TObject* Sender);
    void imgCloseBrowserClick(TObject* Sender);
    void ShellTreeViewClick(TObject* Sender);
    void imgTitleMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void imgTitleMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void Timer1Timer(TObject* Sender);
    // Bound to no control: sets the automatic-sort timer from the check box and closes.
    void btnSluitenClick(TObject* Sender);
};

extern TfrmOpties* frmOpties;

// The options window's own drag state, apart from the main window's: on while a mouse button is
// down on the title strip, and the point grabbed there.
namespace opties
{
extern std::int32_t DragX;
extern std::int32_t DragY;
extern bool Dragging;
} // namespace opties
