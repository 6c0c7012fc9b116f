// The options window's handlers: loading and storing the settings, the doubles rule, the
// percentage display, the folder tree for the doubles folder and the drag by the title strip.
#include "opties.h"

#include <windows.h>

#include "Convert.h"
#include "FileUtils.h"
#include "main.h"
#include "main_settings.h"

TfrmOpties* frmOpties = nullptr;

namespace opties
{
std::int32_t DragX = 0;
std::int32_t DragY = 0;
bool Dragging = false;
} // namespace opties

namespace
{
// Where the folder-tree panel goes when it opens.
constexpr int BrowsePanelLeft = 77;
constexpr int BrowsePanelTop = 20;
} // namespace

void TfrmOpties::FormShow(TObject*)
{
    // Every value is read before any control is set: one that cannot be read gives its default,
    // and every control after it still loads (the close writes them all back).
    const TOptionSettings stored = ReadOptionSettings(ApplicationExeDir());
    // A check box that changes runs its rule, as if clicked.
    UpDownPerqEqual->SetPosition(stored.Percentage);
    UpDownPerqEqualClick(UpDownPerqEqual);
    chkMoveDoubles->SetChecked(stored.MoveFile);
    chkRemoveDoubles->SetChecked(stored.RemoveFile);
    edtDoubleDir->SetText(stored.DoubleDir);
    AutoTime->SetTime(stored.AutoTime);
    chkAutoTime->SetChecked(stored.chkAutoTime);
    chkAutoStart->SetChecked(stored.autoStart);
    chkDelFile->SetChecked(stored.doDelFile);
    UDFileSize->SetPosition(stored.delFileSize);

    frmMain->AutoTimer->SetEnabled(chkAutoTime->Checked());
    frmMain->edtSource->SetText(ReadSettingText(SettingsKeyName, SettingsSection, SettingNames::Source,
                                                SettingDefaults::OptionsFolder));
    frmMain->edtDestination->SetText(ReadSettingText(
        SettingsKeyName, SettingsSection, SettingNames::Destination, SettingDefaults::OptionsFolder));

    Percentage = static_cast<std::uint8_t>(UpDownPerqEqual->Position());
    MoveFile = chkMoveDoubles->Checked();
    RemoveFile = chkRemoveDoubles->Checked();
    ::AutoTime = AutoTime->Time();
    ::chkAutoTime = stored.chkAutoTime;
}

void TfrmOpties::FormClose(TObject*, TCloseAction&)
{
    TOptionSettings shown;
    shown.Percentage = UpDownPerqEqual->Position();
    shown.DoubleDir = edtDoubleDir->Text();
    shown.MoveFile = chkMoveDoubles->Checked();
    shown.RemoveFile = chkRemoveDoubles->Checked();
    shown.AutoTime = AutoTime->Time();
    shown.chkAutoTime = chkAutoTime->Checked();
    shown.autoStart = chkAutoStart->Checked();
    shown.doDelFile = chkDelFile->Checked();
    shown.delFileSize = UDFileSize->Position();
    // A write the system refuses raises here: the window stays open and closing again retries.
    WriteOptionSettings(shown);
    WriteAutoStartValue(shown.autoStart, ApplicationExeName());
}

void TfrmOpties::imgCloseNieuweClick(TObject*)
{
    Close();
}

void TfrmOpties::btnSluitenClick(TObject*)
{
    frmMain->AutoTimer->SetEnabled(chkAutoTime->Checked());
    Close();
}

void TfrmOpties::UpDownPerqEqualClick(TObject*)
{
    const int percentage = UpDownPerqEqual->Position();
    PercEqual->SetPosition(percentage);
    lblPercentage->SetCaption(IntToStr(percentage) + " %");
}

// The doubles rule: the box ticked last wins, the two are never both ticked, and the folder box
// is enabled only while doubles are moved.
void TfrmOpties::chkMoveDoublesClick(TObject*)
{
    if (chkMoveDoubles->Checked())
        chkRemoveDoubles->SetChecked(false);
    edtDoubleDir->SetEnabled(chkMoveDoubles->Checked());
}

void TfrmOpties::chkRemoveDoublesClick(TObject*)
{
    if (!chkRemoveDoubles->Checked())
        return;
    chkMoveDoubles->SetChecked(false);
    edtDoubleDir->SetEnabled(false);
}

void TfrmOpties::chkAutoTimeClick(TObject*)
{
    AutoTime->SetEnabled(chkAutoTime->Checked());
}

void TfrmOpties::imgBrowseClick(TObject*)
{
    pnlBrowse->SetBounds(BrowsePanelLeft, BrowsePanelTop, pnlBrowse->Width(), pnlBrowse->Height());
    pnlBrowse->Show();
}

void TfrmOpties::imgCloseBrowserClick(TObject*)
{
    pnlBrowse->Hide();
}

void TfrmOpties::ShellTreeViewClick(TObject*)
{
    // Also while the box is disabled: the folder is stored at the close all the same.
    edtDoubleDir->SetText(ShellTreeView->SelectedPath());
}

void TfrmOpties::imgTitleMouseDown(TObject*, TMouseButton, TShiftState, int X, int Y)
{
    opties::DragX = X;
    opties::DragY = Y;
    opties::Dragging = true;
}

void TfrmOpties::imgTitleMouseUp(TObject*, TMouseButton, TShiftState, int, int)
{
    opties::Dragging = false;
}

void TfrmOpties::Timer1Timer(TObject*)
{
    if (!opties::Dragging)
        return;
    POINT cursor;
    GetCursorPos(&cursor);
    SetLeft(cursor.x - opties::DragX);
    SetTop(cursor.y - opties::DragY);
}
