// The main window of Kadrelle: its controls (declared as data in main_layout.cpp) and its
// handlers. State shared between handlers lives in main_state.h and main_settings.h, never in
// fields of the form. The handlers are spread over files by task: main.cpp (start-up, view,
// folder boxes, pictures, drag), main_refresh.cpp (the lists), main_sort.cpp (sort plan and new
// folders), main_move.cpp (moving files and doubles), main_auto.cpp (the automatic sort).
#pragma once

#include "Application.h"
#include "ComCtrls.h"
#include "ExtCtrls.h"
#include "Forms.h"
#include "ImgList.h"
#include "Menus.h"
#include "ShellCtrls.h"
#include "StdCtrls.h"
#include "StringList.h"

#include "Systray.h"
#include "WebLabel.h"

#include <exception>
#include <memory>
#include <string>

class TfrmMain : public TForm
{
  public:
    using TForm::TForm;
    static const TLayout Layout;

    // Skin, title strip and picture buttons.
    TImage* imgBackground = nullptr;
    TImage* Title = nullptr;
    TImage* Image4 = nullptr;
    TImage* imgMinimize = nullptr;
    TImage* imgExit = nullptr;
    TImage* imgannuleren = nullptr;
    TLabel* Label6 = nullptr;
    TImage* imgOpties = nullptr;
    TLabel* Label4 = nullptr;
    TWebLabel* WebLabel1 = nullptr;

    // Folder boxes and buttons.
    TLabel* lblZoekMap = nullptr;
    TEdit* edtSource = nullptr;
    TImage* imgbrowseSource = nullptr;
    TLabel* lblDoelMap = nullptr;
    TEdit* edtDestination = nullptr;
    TImage* imgBrowseDestination = nullptr;
    TButton* btnViewSource = nullptr;
    TButton* btnViewDestination = nullptr;
    TButton* btnVerplaats = nullptr;
    TButton* btnSorteren = nullptr;

    // Lists and details.
    TLabel* lblActive = nullptr;
    TListView* ListDestination = nullptr;
    TListView* ListDoubles = nullptr;
    TListView* ListSource = nullptr;
    TListView* Status = nullptr;
    TMemo* Details = nullptr;

    // Folder-tree panel.
    TPanel* pnlBrowse = nullptr;
    TImage* imgBrowseFile = nullptr;
    TImage* imgbrowseDir = nullptr;
    TImage* imgBrowser = nullptr;
    TShellTreeView* ShellTreeView = nullptr;

    // New-folder panel.
    TPanel* pnlNieuwe = nullptr;
    TImage* imgNieuwe = nullptr;
    TImage* imgCloseNieuwe = nullptr;
    TListBox* ListNieuwe = nullptr;
    TButton* btnNieuweWissen = nullptr;
    TButton* Ok = nullptr;

    // Components without a window.
    TImageList* ImageList = nullptr;
    TTimer* startupTimer = nullptr;
    TTimer* mouseTimer = nullptr;
    TTimer* AutoTimer = nullptr;
    TSystray* Systray = nullptr;
    TPopupMenu* trayMenu = nullptr;
    TMenuItem* Afsluiten1 = nullptr;
    TPopupMenu* SourcePopupMenu = nullptr;
    TMenuItem* Verplaatsennaardubbelebestanden = nullptr;
    TMenuItem* Verwijderen = nullptr;
    TPopupMenu* DestPopup = nullptr;
    TMenuItem* Delete1 = nullptr;
    TPopupMenu* StatusPopUp = nullptr;
    TMenuItem* Verwijderen1 = nullptr;
    TApplicationEvents* ApplicationEvents = nullptr;

    // Busy state: every long operation starts with disableButtons and ends with enableButtons.
    void enableButtons();
    void disableButtons();
    // "Move files" is usable while the plan's first row is a plan row, not the no-match row.
    bool PlanCanMove();

    // Start-up, view and window (main.cpp).
    void FormCreate(TObject* Sender);
    void FormShow(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void startupTimerTimer(TObject* Sender);
    void btnViewSourceClick(TObject* Sender);
    void btnViewDestinationClick(TObject* Sender);
    void btnStatusClick(TObject* Sender);
    void RefreshTimerTimer(TObject* Sender);
    void edtSourceChange(TObject* Sender);
    void edtSourceExit(TObject* Sender);
    void edtDestinationChange(TObject* Sender);
    void edtDestinationExit(TObject* Sender);
    void imgbrowseSourceClick(TObject* Sender);
    void imgBrowseDestinationClick(TObject* Sender);
    void imgBrowserClick(TObject* Sender);
    void ShellTreeViewClick(TObject* Sender);
    void ShellTreeViewChange(TObject* Sender);
    void imgOptiesClick(TObject* Sender);
    void imgannulerenClick(TObject* Sender);
    void imgMinimizeClick(TObject* Sender);
    void imgExitClick(TObject* Sender);
    void Afsluiten1Click(TObject* Sender);
    void ApplicationEventsException(TObject* Sender, const std::exception& E);
    void ApplicationEventsRestore(TObject* Sender);
    void TitleMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void TitleMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void mouseTimerTimer(TObject* Sender);

    // The lists (main_refresh.cpp).
    void Refresh();

    // Sort plan and new folders (main_sort.cpp).
    void btnSorterenClick(TObject* Sender);
    // What the sort does after its refresh: the plan and the new-folder proposals from the lists as
    // they stand, the folders taken below root, ending with enableButtons.
    void BuildPlan(const std::wstring& root);
    void btnNieuweWissenClick(TObject* Sender);
    void OkClick(TObject* Sender);
    void imgCloseNieuweClick(TObject* Sender);
    void StatusPopUpPopup(TObject* Sender);
    void Verwijderen1Click(TObject* Sender);

    // Moving files and doubles (main_move.cpp).
    void btnVerplaatsClick(TObject* Sender);
    void SourcePopupMenuPopup(TObject* Sender);
    void VerplaatsennaardubbelebestandenClick(TObject* Sender);
    void VerwijderenClick(TObject* Sender);
    void btnFindDoublesClick(TObject* Sender);
    void btnMoveDoublesClick(TObject* Sender);
    void DestPopupPopup(TObject* Sender);
    void Delete1Click(TObject* Sender);

    // The automatic sort (main_auto.cpp).
    void AutoTimerTimer(TObject* Sender);

    // The folder walks, reporting into Details and keeping the window live (Abort, timers, drag)
    // while they run. Ext includes its dot (".mp3").
    std::unique_ptr<TStringList> GetFileList(const std::wstring& Path, const std::wstring& Ext);
    std::unique_ptr<TStringList> GetDirList(const std::wstring& Path);

  private:
    // Stores a folder box's text as the registry value of that name.
    void WriteFolderSetting(const char* name, const TEdit& box);
};

extern TfrmMain* frmMain;

// The one row the sort leaves in the plan when it planned nothing.
inline constexpr char NoMatchCaption[] = "No corresponding artists found";
