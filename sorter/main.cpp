// The main window: start-up, busy state, view switches, folder boxes, folder-tree panel, picture
// buttons, the exception handler and the window drag.
#include "main.h"

#include "FileUtils.h"
#include "main_files.h"
#include "main_settings.h"
#include "main_state.h"
#include "opties.h"

TfrmMain* frmMain = nullptr;

namespace
{
// Every handler that opens or closes the folder-tree panel puts it here.
constexpr int BrowsePanelLeft = 328;
constexpr int BrowsePanelTop = 40;
} // namespace

void TfrmMain::FormCreate(TObject*)
{
    // The file-size routine opens its files read-only by itself; no process-wide mode to set.
    Dragging = false;
    Closing = false;
    ReadSorterSettings();
}

void TfrmMain::FormShow(TObject*)
{
    // A box whose text changes writes its value, so a first start stores both defaults at once.
    edtSource->SetText(WideToAnsi(Source));
    edtDestination->SetText(WideToAnsi(Destination));
    BrowseTarget = 0;
    lblActive->SetCaption("Source files");
    btnVerplaats->SetEnabled(false);
    btnViewSource->SetEnabled(false);
    btnViewDestination->SetEnabled(false);
    LastAutoSort = Now();
}

void TfrmMain::FormClose(TObject*, TCloseAction&)
{
    AbortFlag = true;
    Closing = true;
}

void TfrmMain::startupTimerTimer(TObject*)
{
    startupTimer->SetEnabled(false);
    if (autoStart) {
        Application->Minimize();
        Hide();
    }
    AutoTimer->SetEnabled(chkAutoTime);
    Refresh();
}

void TfrmMain::disableButtons()
{
    ListDoubles->SetCursor(crHourGlass);
    ListDoubles->SetEnabled(false);
    imgbrowseSource->SetEnabled(false);
    imgBrowseDestination->SetEnabled(false);
    edtSource->SetEnabled(false);
    edtDestination->SetEnabled(false);
    btnNieuweWissen->SetEnabled(false);
    btnSorteren->SetEnabled(false);
    btnViewDestination->SetEnabled(false);
    btnViewSource->SetEnabled(false);
    btnVerplaats->SetEnabled(false);
    Details->SetEnabled(false);
    Status->SetCursor(crHourGlass);
    SetCursor(crHourGlass);
}

void TfrmMain::enableButtons()
{
    ListDoubles->SetCursor(crDefault);
    ListDoubles->SetEnabled(true);
    imgbrowseSource->SetEnabled(true);
    imgBrowseDestination->SetEnabled(true);
    edtSource->SetEnabled(true);
    edtDestination->SetEnabled(true);
    btnNieuweWissen->SetEnabled(true);
    btnSorteren->SetEnabled(true);
    btnViewDestination->SetEnabled(true);
    btnViewSource->SetEnabled(true);
    // A plan made earlier keeps "Move files" usable whichever list is on view.
    btnVerplaats->SetEnabled(PlanCanMove());
    Details->SetEnabled(true);
    Status->SetCursor(crDefault);
    SetCursor(crDefault);
    Repaint();
}

bool TfrmMain::PlanCanMove()
{
    return Status->Count() > 0 && Status->Item(0).Caption != NoMatchCaption;
}

void TfrmMain::btnViewSourceClick(TObject*)
{
    disableButtons();
    lblActive->SetCaption("Source files");
    ListSource->Clear();
    ListSource->Show();
    ListDestination->Hide();
    ListDoubles->Hide();
    // The plan stays on top until the refresh has finished.
    Status->SetEnabled(false);
    ListSource->SetEnabled(false);
    ListDestination->SetEnabled(false);
    Refresh();
    Status->Hide();
    Status->SetEnabled(true);
    ListSource->SetEnabled(true);
    ListDestination->SetEnabled(true);
    Details->Lines.Clear();
    Details->Lines.Add("In the view above you can see the source mp3 files");
    enableButtons();
}

void TfrmMain::btnViewDestinationClick(TObject*)
{
    disableButtons();
    lblActive->SetCaption("Destination folders");
    ListSource->Clear();
    ListDoubles->Hide();
    Status->Hide();
    ListDestination->Show();
    // The emptied source list would cover the destination list while it fills.
    ListSource->Hide();
    Status->SetEnabled(false);
    ListDestination->SetEnabled(false);
    Refresh();
    ListSource->Hide();
    Status->SetEnabled(true);
    ListSource->SetEnabled(true);
    ListDestination->SetEnabled(true);
    Details->Lines.Clear();
    Details->Lines.Add("In the view above you can see the destination folders named after a artist");
    enableButtons();
}

void TfrmMain::btnStatusClick(TObject*)
{
    lblActive->SetCaption("Status");
    ListSource->Hide();
    ListDestination->Hide();
    Status->Clear();
    Status->Show();
    btnVerplaats->SetEnabled(false);
    btnViewSource->SetEnabled(true);
    btnViewDestination->SetEnabled(true);
}

void TfrmMain::RefreshTimerTimer(TObject*)
{
    Refresh();
}

void TfrmMain::WriteFolderSetting(const char* name, const TEdit& box)
{
    WriteSettingText(SettingsKeyName, SettingsSection, name, box.Text());
}

void TfrmMain::edtSourceChange(TObject*)
{
    WriteFolderSetting(SettingNames::Source, *edtSource);
}

void TfrmMain::edtSourceExit(TObject*)
{
    WriteFolderSetting(SettingNames::Source, *edtSource);
}

void TfrmMain::edtDestinationChange(TObject*)
{
    WriteFolderSetting(SettingNames::Destination, *edtDestination);
}

void TfrmMain::edtDestinationExit(TObject*)
{
    WriteFolderSetting(SettingNames::Destination, *edtDestination);
}

void TfrmMain::imgbrowseSourceClick(TObject*)
{
    pnlBrowse->SetBounds(BrowsePanelLeft, BrowsePanelTop, pnlBrowse->Width(), pnlBrowse->Height());
    imgBrowseFile->Show();
    imgbrowseDir->Hide();
    pnlBrowse->Show();
    BrowseTarget = 1;
}

void TfrmMain::imgBrowseDestinationClick(TObject*)
{
    imgbrowseDir->Show();
    imgBrowseFile->Hide();
    pnlBrowse->SetBounds(BrowsePanelLeft, BrowsePanelTop, pnlBrowse->Width(), pnlBrowse->Height());
    pnlBrowse->Show();
    BrowseTarget = 2;
}

void TfrmMain::imgBrowserClick(TObject*)
{
    imgbrowseDir->Hide();
    imgBrowseFile->Show();
    pnlBrowse->SetBounds(BrowsePanelLeft, BrowsePanelTop, pnlBrowse->Width(), pnlBrowse->Height());
    pnlBrowse->Hide();
}

void TfrmMain::ShellTreeViewClick(TObject*)
{
    const std::string path = ShellTreeView->SelectedPath();
    // My Computer and virtual folders have no file-system path: nothing changes.
    if (path.empty() || !DirectoryExists(path))
        return;
    if (BrowseTarget == 1)
        edtSource->SetText(path);
    else if (BrowseTarget == 2)
        edtDestination->SetText(path);
    WriteFolderSetting(SettingNames::Source, *edtSource);
    WriteFolderSetting(SettingNames::Destination, *edtDestination);
    // A sort, move or refresh that runs keeps its lists; the next refresh shows the new folder.
    if (!SortBusy)
        Refresh();
}

void TfrmMain::ShellTreeViewChange(TObject* Sender)
{
    ShellTreeViewClick(Sender);
}

void TfrmMain::imgOptiesClick(TObject*)
{
    frmOpties->Show();
}

void TfrmMain::imgannulerenClick(TObject*)
{
    AbortFlag = true;
    RefreshBusy = false;
}

void TfrmMain::imgMinimizeClick(TObject*)
{
    Application->Minimize();
}

void TfrmMain::imgExitClick(TObject*)
{
    Close();
}

void TfrmMain::Afsluiten1Click(TObject*)
{
    Close();
}

void TfrmMain::ApplicationEventsException(TObject*, const std::exception&)
{
    // A handler that failed while a refresh, sort or move let pending messages run: that run goes
    // on and sets the lists and controls at its end.
    if (SortBusy)
        return;
    // The failed command is abandoned; the lists are refilled and the controls usable again. A
    // refresh that fails here too must still leave the controls usable; the window layer drops
    // its failure, so the program goes on.
    try {
        Refresh();
    } catch (...) {
        enableButtons();
        throw;
    }
    enableButtons();
}

void TfrmMain::ApplicationEventsRestore(TObject*)
{
    // After an automatic start the window went out of sight with the program; it comes back as
    // it was left, its lists and buttons as the start-up refresh made them.
    ShowAgain();
}

void TfrmMain::TitleMouseDown(TObject*, TMouseButton, TShiftState, int X, int Y)
{
    DragX = X;
    DragY = Y;
    Dragging = true;
}

void TfrmMain::TitleMouseUp(TObject*, TMouseButton, TShiftState, int, int)
{
    Dragging = false;
}

void TfrmMain::mouseTimerTimer(TObject*)
{
    if (!Dragging)
        return;
    POINT cursor;
    GetCursorPos(&cursor);
    SetLeft(cursor.x - DragX);
    GetCursorPos(&cursor);
    SetTop(cursor.y - DragY);
}

std::unique_ptr<TStringList> TfrmMain::GetFileList(const std::wstring& Path, const std::wstring& Ext)
{
    return ::GetFileList(Path, Ext,
                         WalkHost{[this] { Details->Lines.Clear(); },
                                  [this](const std::string& line) { Details->Lines.Add(line); },
                                  [] { Application->ProcessMessages(); }, AbortFlag});
}

std::unique_ptr<TStringList> TfrmMain::GetDirList(const std::wstring& Path)
{
    return ::GetDirList(Path, WalkHost{[this] { Details->Lines.Clear(); },
                                       [this](const std::string& line) { Details->Lines.Add(line); },
                                       [] { Application->ProcessMessages(); }, AbortFlag});
}
