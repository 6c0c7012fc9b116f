// The main window under a private settings key per test: folder boxes and registry at show, the
// busy state, view switches, the folder-tree panel, the picture buttons, the exception handler,
// the drag and a screenshot of the skinned window.
#include <windows.h>

#include <commctrl.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "FileUtils.h"
#include "Links.h"
#include "SorterTestSupport.h"
#include "TempDir.h"
#include "main.h"
#include "main_settings.h"
#include "main_state.h"
#include "opties.h"

namespace
{

// Each test stores its settings in Key, then calls Create, because the window reads them while it
// is being shown. TearDown deletes the window before the members, and with them the key and the
// folders, are destroyed.
class MainWindowTest : public ::testing::Test
{
  protected:
    // GoogleTest calls this once per suite, so it runs again for MainWindowSerial when one process
    // runs both suites.
    static void SetUpTestSuite() { SetUpSorterApplication(true); }

    void SetUp() override
    {
        // These are globals that outlive the window, so a value left by one test would otherwise
        // reach the next.
        AbortFlag = false;
        RefreshBusy = false;
        Dragging = false;
        BrowseTarget = 0;
    }

    void TearDown() override
    {
        // The pointer is cleared because the next test fills the same global. The options window
        // is shared by the tests, so it is hidden and not deleted.
        delete frmMain;
        frmMain = nullptr;
        frmOpties->Hide();
        Pump(0);
    }

    // Stores both folders as the temporary folders, so every refresh works on empty trees.
    void StoreFolders()
    {
        // Has to be called before Create. Later it would change the registry but not the boxes,
        // which are filled when the window shows.
        Key.SetText("Source", SourceDir.Path());
        Key.SetText("Destination", DestinationDir.Path());
    }

    TfrmMain& Create()
    {
        // CreateForm stores the window in the global frmMain, which TearDown deletes. A test must
        // not delete it or keep the reference beyond its end.
        Application->CreateForm(&frmMain);
        return *frmMain;
    }

    static std::vector<std::string> Lines(TMemo& memo)
    {
        std::vector<std::string> lines;
        for (int i = 0; i < memo.Lines.Count(); ++i)
            lines.push_back(memo.Lines[i]);
        return lines;
    }

    // Declared first and so destroyed last, after both temporary folders.
    PrivateSettingsKey Key;
    TempDir SourceDir;
    TempDir DestinationDir;
};

// Tests that move the mouse cursor, which every program on the display shares: they run alone.
class MainWindowSerial : public MainWindowTest
{
};

// The controls the busy state switches on and off.
std::vector<TControl*> BusyControls(TfrmMain& f)
{
    // btnVerplaats is missing on purpose: the end of the busy state enables it only when the plan
    // allows it, so the tests check it by itself.
    return {f.ListDoubles,     f.imgbrowseSource, f.imgBrowseDestination, f.edtSource,     f.edtDestination,
            f.btnNieuweWissen, f.btnSorteren,     f.btnViewDestination,   f.btnViewSource, f.Details};
}

// Controls the busy state must never touch: they stay usable during every long operation.
std::vector<TControl*> AlwaysUsable(TfrmMain& f)
{
    return {f.ListSource,  f.ListDestination, f.imgannuleren,  f.imgOpties,  f.imgExit,
            f.imgMinimize, f.Title,           f.ShellTreeView, f.ListNieuwe, f.Ok};
}

TEST_F(MainWindowTest, FirstStartFillsBoxesWithTheProgramFolderAndStoresThem)
{
    TfrmMain& f = Create();
    // Nothing is stored in this test, so both boxes fall back on the folder of the program, and
    // that folder is written to the registry at once.
    const std::string exeDir = ApplicationExeDir();
    EXPECT_EQ(f.edtSource->Text(), exeDir);
    EXPECT_EQ(f.edtDestination->Text(), exeDir);
    EXPECT_EQ(Key.Text("Source"), exeDir);
    EXPECT_EQ(Key.Text("Destination"), exeDir);
    EXPECT_EQ(f.lblActive->Caption(), "Source files");
    EXPECT_TRUE(f.Visible());
}

TEST_F(MainWindowTest, StoredFoldersFillTheBoxesAndStayStored)
{
    StoreFolders();
    // A value that the folder boxes do not use has to survive the start unchanged.
    Key.SetText("DoubleDir", "D:\\Doubles");
    TfrmMain& f = Create();
    EXPECT_EQ(f.edtSource->Text(), SourceDir.Path());
    EXPECT_EQ(f.edtDestination->Text(), DestinationDir.Path());
    EXPECT_EQ(Key.Text("Source"), SourceDir.Path());
    EXPECT_EQ(Key.Text("Destination"), DestinationDir.Path());
    EXPECT_EQ(Key.Text("DoubleDir"), "D:\\Doubles");
}

TEST_F(MainWindowTest, EmptyStoredFolderGivesAnEmptyBox)
{
    // A stored empty text differs from a missing value: it is kept as it is and not replaced by
    // the program folder.
    Key.SetText("Source", "");
    Key.SetText("Destination", "C:\\projects");
    TfrmMain& f = Create();
    EXPECT_EQ(f.edtSource->Text(), "");
    EXPECT_EQ(Key.Text("Source"), "");
    EXPECT_EQ(f.edtDestination->Text(), "C:\\projects");
}

TEST_F(MainWindowTest, StoredFolderEqualToTheLayoutTextIsNotWrittenAgain)
{
    // Stored as an expandable text, which reads like a plain one: a write would make it REG_SZ.
    Key.SetText("Source", SourceDir.Path());
    HKEY key;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, Key.SectionPath().c_str(), 0, KEY_ALL_ACCESS, &key),
              ERROR_SUCCESS);
    const char projects[] = "C:\\projects";
    // The size includes the terminating zero, as the registry expects for text: 11 characters and
    // the zero make 12 bytes.
    RegSetValueExA(key, "Destination", 0, REG_EXPAND_SZ, reinterpret_cast<const BYTE*>(projects),
                   sizeof projects);
    TfrmMain& f = Create();
    EXPECT_EQ(f.edtDestination->Text(), "C:\\projects");
    DWORD type = 0;
    EXPECT_EQ(RegQueryValueExA(key, "Destination", nullptr, &type, nullptr, nullptr), ERROR_SUCCESS);
    // The text would read the same after a needless write, so the type is the evidence: still
    // REG_EXPAND_SZ means that nobody wrote the value.
    EXPECT_EQ(type, static_cast<DWORD>(REG_EXPAND_SZ));
    EXPECT_EQ(RegQueryValueExA(key, "Source", nullptr, &type, nullptr, nullptr), ERROR_SUCCESS);
    EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
    RegCloseKey(key);
}

TEST_F(MainWindowTest, ShowingResetsTheRunState)
{
    StoreFolders();
    // Set to a value other than the expected 0, so that the reset at showing can be seen.
    BrowseTarget = 2;
    const TDateTime before = Now();
    TfrmMain& f = Create();
    EXPECT_EQ(BrowseTarget, 0);
    const TDateTime after = Now();
    // A TDateTime counts in days, so 1/86400 is one second. It allows for rounding when the stored
    // time is compared with the two clock readings.
    const TDateTime oneSecond = 1.0 / 86400;
    EXPECT_GE(LastAutoSort, before - oneSecond);
    EXPECT_LE(LastAutoSort, after + oneSecond);
    EXPECT_FALSE(Dragging);
    // The timer for automatic sorting waits for the startup tick.
    EXPECT_FALSE(f.AutoTimer->Enabled());
}

TEST_F(MainWindowTest, BeforeTheStartupTickOnlyPicturesAndHotSpotsWork)
{
    StoreFolders();
    TfrmMain& f = Create();
    // No messages have been pumped since Create, so the startup timer has not ticked yet. The
    // three controls skipped below are left unchecked.
    for (TControl* c : BusyControls(f)) {
        if (c == f.ListDoubles || c == f.Details || c == f.btnNieuweWissen)
            continue;
        EXPECT_FALSE(c->Enabled()) << c->Name;
    }
    EXPECT_FALSE(f.btnVerplaats->Enabled());
    // The casts give the braced list one common element type, since the pointers are to different
    // control classes.
    for (TControl* c : {static_cast<TControl*>(f.imgannuleren), static_cast<TControl*>(f.imgOpties),
                        static_cast<TControl*>(f.imgExit), static_cast<TControl*>(f.imgMinimize),
                        static_cast<TControl*>(f.Title)})
        EXPECT_TRUE(c->Enabled()) << c->Name;
}

TEST_F(MainWindowTest, StartupTickEnablesTheWorkingControlsOnce)
{
    StoreFolders();
    // Stored before Create, so that the window finds automatic sorting switched on when it starts.
    Key.SetText("chkAutoTime", "1");
    TfrmMain& f = Create();
    // An enabled btnSorteren marks the end of the startup work, so the checks below do not depend
    // on a fixed waiting time.
    ASSERT_TRUE(PumpUntil([&] { return f.btnSorteren->Enabled(); }));
    // The timer has switched itself off, so the startup work is not repeated.
    EXPECT_FALSE(f.startupTimer->Enabled());
    EXPECT_TRUE(f.AutoTimer->Enabled());
    EXPECT_TRUE(f.Visible());
    for (TControl* c : BusyControls(f))
        EXPECT_TRUE(c->Enabled()) << c->Name;
}

TEST_F(MainWindowTest, AutoStartHidesTheWindowAndMinimisesAtTheStartupTick)
{
    StoreFolders();
    Key.SetText("autoStart", "1");
    TfrmMain& f = Create();
    // The window is shown first and goes away only at the startup tick, which is why the test
    // waits for it to become invisible.
    EXPECT_TRUE(f.Visible());
    ASSERT_TRUE(PumpUntil([&] { return !f.Visible(); }));
    EXPECT_TRUE(Application->Minimized());
    // chkAutoTime is not stored here, so the startup tick leaves this timer off.
    EXPECT_FALSE(f.AutoTimer->Enabled());
    EXPECT_TRUE(f.btnSorteren->Enabled());
    EXPECT_TRUE(f.Systray->IconShown());
    EXPECT_FALSE(IsWindowVisible(Application->Handle())) << "no task-bar button";

    // A double click on the icon brings the window back as the start-up refresh left it.
    f.lblActive->SetCaption("Destination folders");
    // The icon's message is sent straight to the tray window, with the mouse message in the last
    // parameter. SendMessageA returns after it has been handled, so the results can be checked
    // without waiting.
    SendMessageA(f.Systray->WindowHandle(), TSystray::WM_TRAYICON, 1, WM_LBUTTONDBLCLK);
    EXPECT_FALSE(Application->Minimized());
    EXPECT_FALSE(f.Systray->IconShown());
    EXPECT_TRUE(IsWindowVisible(Application->Handle()));
    EXPECT_TRUE(f.Visible());
    EXPECT_TRUE(IsWindowVisible(f.Handle()));
    // Showing the window afresh would set the caption to "Source files", as a first start does.
    // The text set above therefore survives only if the window is brought back without that.
    EXPECT_EQ(f.lblActive->Caption(), "Destination folders") << "no second showing";
    EXPECT_TRUE(f.btnViewSource->Enabled());
    EXPECT_TRUE(f.btnViewDestination->Enabled());
}

TEST_F(MainWindowTest, BusyStateSwitchesExactlyItsControls)
{
    StoreFolders();
    TfrmMain& f = Create();
    // The startup tick enables the controls by itself, so it is stopped here and in most tests
    // below; otherwise it could change the state in the middle of the checks.
    f.startupTimer->SetEnabled(false);

    f.disableButtons();
    for (TControl* c : BusyControls(f))
        EXPECT_FALSE(c->Enabled()) << c->Name;
    // Checked apart from the list: the busy state always disables it, but enableButtons need not
    // enable it again.
    EXPECT_FALSE(f.btnVerplaats->Enabled());
    EXPECT_EQ(f.ListDoubles->Cursor(), crHourGlass);
    EXPECT_EQ(f.Status->Cursor(), crHourGlass);
    EXPECT_EQ(f.Cursor(), crHourGlass);
    for (TControl* c : AlwaysUsable(f))
        EXPECT_TRUE(c->Enabled()) << c->Name;

    f.enableButtons();
    for (TControl* c : BusyControls(f))
        EXPECT_TRUE(c->Enabled()) << c->Name;
    EXPECT_EQ(f.ListDoubles->Cursor(), crDefault);
    EXPECT_EQ(f.Status->Cursor(), crDefault);
    EXPECT_EQ(f.Cursor(), crDefault);

    // The lists the busy state leaves alone keep a state set elsewhere.
    f.ListSource->SetEnabled(false);
    f.disableButtons();
    f.enableButtons();
    EXPECT_FALSE(f.ListSource->Enabled());
}

TEST_F(MainWindowTest, MoveFilesFollowsTheFirstPlanRow)
{
    StoreFolders();
    TfrmMain& f = Create();
    f.startupTimer->SetEnabled(false);
    // Only the first row counts, and it blocks the button only on an exact match. Another case of
    // letters or a trailing space makes it an ordinary row, and no rows at all leave the button
    // disabled.
    struct Case {
        std::vector<std::string> rows;
        bool enabled;
    } cases[] = {
        {{}, false},
        {{"No corresponding artists found"}, false},
        {{"No corresponding artists found", "C:\\In\\a.mp3"}, false},
        {{"no corresponding artists found"}, true},
        {{"No corresponding artists found "}, true},
        {{"C:\\In\\a.mp3", "No corresponding artists found"}, true},
    };
    for (const Case& c : cases) {
        f.Status->Clear();
        for (const std::string& row : c.rows)
            f.Status->Add(row);
        // enableButtons works the state out anew from the rows, so each case is independent of the
        // one before.
        f.enableButtons();
        EXPECT_EQ(f.btnVerplaats->Enabled(), c.enabled) << (c.rows.empty() ? "<empty>" : c.rows[0]);
    }
    // A plan made earlier keeps the button usable while the source list is on view.
    f.Status->Clear();
    f.Status->Add("C:\\In\\a.mp3");
    // Switching the view hides the plan but keeps its rows, so the button can still follow them.
    f.btnViewSourceClick(nullptr);
    EXPECT_TRUE(f.btnVerplaats->Enabled());
}

TEST_F(MainWindowTest, ViewSwitchesShowOneListWithItsCaptionAndLine)
{
    StoreFolders();
    TfrmMain& f = Create();
    f.startupTimer->SetEnabled(false);
    // The plan is on view and the source list has a row, so each switch has something to hide or
    // empty.
    f.Status->Add("C:\\In\\a.mp3");
    f.Status->Show();
    f.ListSource->Add("C:\\In\\a.mp3");

    f.btnViewDestinationClick(nullptr);
    EXPECT_EQ(f.lblActive->Caption(), "Destination folders");
    EXPECT_EQ(Lines(*f.Details),
              std::vector<std::string>{
                  "In the view above you can see the destination folders named after a artist"});
    EXPECT_TRUE(f.ListDestination->Visible());
    EXPECT_FALSE(f.ListSource->Visible());
    EXPECT_FALSE(f.Status->Visible());
    EXPECT_FALSE(f.ListDoubles->Visible());
    // The switch to the destination folders also empties the source list, and the row added above
    // is gone.
    EXPECT_EQ(f.ListSource->Count(), 0);

    f.btnViewSourceClick(nullptr);
    EXPECT_EQ(f.lblActive->Caption(), "Source files");
    EXPECT_EQ(Lines(*f.Details),
              std::vector<std::string>{"In the view above you can see the source mp3 files"});
    EXPECT_TRUE(f.ListSource->Visible());
    EXPECT_FALSE(f.ListDestination->Visible());
    EXPECT_FALSE(f.Status->Visible());
    EXPECT_FALSE(f.ListDoubles->Visible());

    // A switch runs through the busy state, so the test makes sure that nothing stays disabled
    // after the second one.
    for (TControl* c : {static_cast<TControl*>(f.ListSource), static_cast<TControl*>(f.ListDestination),
                        static_cast<TControl*>(f.Status), static_cast<TControl*>(f.btnViewSource),
                        static_cast<TControl*>(f.btnViewDestination)})
        EXPECT_TRUE(c->Enabled()) << c->Name;
}

TEST_F(MainWindowTest, UnboundStatusHandlerShowsAnEmptyPlan)
{
    StoreFolders();
    TfrmMain& f = Create();
    f.startupTimer->SetEnabled(false);
    f.Status->Add("C:\\In\\a.mp3");
    // Enabled by hand first, so that the check at the end shows the handler disabling it together
    // with the emptied plan.
    f.btnVerplaats->SetEnabled(true);
    // Called directly, since no control is bound to this handler. It discards the plan row added
    // above.
    f.btnStatusClick(nullptr);
    EXPECT_EQ(f.lblActive->Caption(), "Status");
    EXPECT_TRUE(f.Status->Visible());
    EXPECT_EQ(f.Status->Count(), 0);
    EXPECT_FALSE(f.ListSource->Visible());
    EXPECT_FALSE(f.ListDestination->Visible());
    EXPECT_FALSE(f.btnVerplaats->Enabled());
    EXPECT_TRUE(f.btnViewSource->Enabled());
    EXPECT_TRUE(f.btnViewDestination->Enabled());
}

TEST_F(MainWindowTest, TypingInABoxStoresEveryChange)
{
    StoreFolders();
    TfrmMain& f = Create();
    f.startupTimer->SetEnabled(false);
    // The boxes must be enabled for typing and, further down, to receive the focus.
    f.enableButtons();
    // Each SetText counts as a change, so the unfinished "C:\Mus" is stored before the full path
    // replaces it.
    f.edtSource->SetText("C:\\Mus");
    EXPECT_EQ(Key.Text("Source"), "C:\\Mus");
    f.edtSource->SetText("C:\\Music");
    EXPECT_EQ(Key.Text("Source"), "C:\\Music");
    f.edtDestination->SetText("");
    EXPECT_EQ(Key.Text("Destination"), "");
    EXPECT_EQ(Key.Text("Source"), "C:\\Music");

    // Leaving a box stores it too, also after the value was changed elsewhere.
    Key.SetText("Source", "elsewhere");
    // The focus has to enter the box before it can leave it. The box still holds "C:\Music", which
    // then replaces the value written behind its back.
    f.edtSource->SetFocus();
    f.btnSorteren->SetFocus();
    Pump(0);
    EXPECT_EQ(Key.Text("Source"), "C:\\Music");
}

TEST_F(MainWindowTest, BrowsePicturesOpenThePanelForTheirBox)
{
    StoreFolders();
    TfrmMain& f = Create();
    f.startupTimer->SetEnabled(false);
    EXPECT_FALSE(f.pnlBrowse->Visible());
    // The panel's place before its first opening. Opening moves it to 328, 40, and closing does
    // not move it back.
    EXPECT_EQ(f.pnlBrowse->Left(), 348);
    EXPECT_EQ(f.pnlBrowse->Top(), 120);

    f.imgBrowseDestinationClick(nullptr);
    EXPECT_TRUE(f.pnlBrowse->Visible());
    EXPECT_EQ(f.pnlBrowse->Left(), 328);
    EXPECT_EQ(f.pnlBrowse->Top(), 40);
    EXPECT_TRUE(f.imgbrowseDir->Visible());
    EXPECT_FALSE(f.imgBrowseFile->Visible());
    EXPECT_EQ(BrowseTarget, 2);

    // Opening for the other box needs no closing first: the panel stays up and only its picture
    // and the target change.
    f.imgbrowseSourceClick(nullptr);
    EXPECT_TRUE(f.imgBrowseFile->Visible());
    EXPECT_FALSE(f.imgbrowseDir->Visible());
    EXPECT_EQ(BrowseTarget, 1);

    // Brings up the destination picture by hand, so that the reset done on closing becomes
    // visible.
    f.imgbrowseDir->Show();
    f.imgBrowserClick(nullptr);
    EXPECT_FALSE(f.pnlBrowse->Visible());
    EXPECT_TRUE(f.imgBrowseFile->Visible());
    EXPECT_FALSE(f.imgbrowseDir->Visible());
    EXPECT_EQ(f.pnlBrowse->Left(), 328);
    // Closing keeps the target, unlike showing the window, which sets it to 0.
    EXPECT_EQ(BrowseTarget, 1);
}

TEST_F(MainWindowSerial, TreeClickFillsTheBoxOfTheBrowseTarget)
{
    TempDir picked;
    StoreFolders();
    TfrmMain& f = Create();
    f.startupTimer->SetEnabled(false);
    f.imgbrowseSourceClick(nullptr);
    ASSERT_TRUE(f.ShellTreeView->SelectPath(picked.Path()));
    // The handle is kept and clicked again in each round, which also shows that a click on the
    // item already selected is acted on.
    const HTREEITEM item = TreeView_GetSelection(f.ShellTreeView->Handle());
    struct Case {
        std::uint8_t target;
        bool sourceChanges;
        // Target 0 stands for no box: the click leaves both texts as they are but still stores
        // them and refreshes.
        bool destinationChanges;
    } cases[] = {{0, false, false}, {1, true, false}, {2, false, true}};
    for (const Case& c : cases) {
        f.edtSource->SetText(SourceDir.Path());
        f.edtDestination->SetText(DestinationDir.Path());
        if (c.target == 2)
            f.imgBrowseDestinationClick(nullptr);
        // Set after the panel was opened, because opening it assigns a target of its own. This is
        // also how the value 0 is reached.
        BrowseTarget = c.target;
        // Disabled here so that an enabled btnSorteren after the click proves that the refresh has
        // run.
        f.disableButtons();
        // Stale values show that the click writes both boxes, changed or not.
        Key.SetText("Source", "stale");
        // The stale texts go in after both SetText calls above, since those store their own
        // values.
        Key.SetText("Destination", "stale");
        ClickTreeItem(*f.ShellTreeView, item);
        const std::string source = c.sourceChanges ? picked.Path() : SourceDir.Path();
        const std::string destination = c.destinationChanges ? picked.Path() : DestinationDir.Path();
        EXPECT_TRUE(PumpUntil([&] { return Key.Text("Destination") != "stale"; }, 2000)) << int(c.target);
        // Compared without case, because the tree may spell the path with other capitals than the
        // temporary folder does. The registry must match the box exactly.
        EXPECT_EQ(lstrcmpiA(f.edtSource->Text().c_str(), source.c_str()), 0) << f.edtSource->Text();
        EXPECT_EQ(lstrcmpiA(f.edtDestination->Text().c_str(), destination.c_str()), 0)
            << f.edtDestination->Text();
        EXPECT_EQ(Key.Text("Source"), f.edtSource->Text()) << int(c.target);
        EXPECT_EQ(Key.Text("Destination"), f.edtDestination->Text()) << int(c.target);
        // The refresh ran: it ends with the working controls enabled. The panel stays open.
        EXPECT_TRUE(f.btnSorteren->Enabled()) << int(c.target);
        EXPECT_TRUE(f.pnlBrowse->Visible());
    }
}

TEST_F(MainWindowSerial, TreeClickWithoutAFolderChangesNothing)
{
    StoreFolders();
    TfrmMain& f = Create();
    f.startupTimer->SetEnabled(false);
    f.imgbrowseSourceClick(nullptr);
    TempDir gone;
    ASSERT_TRUE(f.ShellTreeView->SelectPath(gone.Path()));
    // Removed after it was selected, so the tree still shows an item whose folder is gone.
    RemoveDirectoryA(gone.Path().c_str());
    // Any write by a handler would replace this text, even one that leaves the box unchanged.
    Key.SetText("Source", "stale");
    // A folder that no longer exists, nothing selected, and My Computer, which has no path.
    auto check = [&](const char* what) {
        EXPECT_EQ(f.edtSource->Text(), SourceDir.Path()) << what;
        EXPECT_EQ(Key.Text("Source"), "stale") << what;
        // The startup timer is off, so the button could only have been enabled by a refresh, which
        // must not run here.
        EXPECT_FALSE(f.btnSorteren->Enabled()) << what;
    };
    f.ShellTreeViewClick(nullptr);
    check("removed folder");
    f.ShellTreeView->ClearSelection();
    f.ShellTreeViewChange(nullptr);
    check("no selection");
    const HTREEITEM myComputer = TreeView_GetRoot(f.ShellTreeView->Handle());
    // Collapsing the root and scrolling to it brings the item into view, so that a real mouse
    // click can hit it.
    TreeView_Expand(f.ShellTreeView->Handle(), myComputer, TVE_COLLAPSE);
    TreeView_EnsureVisible(f.ShellTreeView->Handle(), myComputer);
    ClickTreeItem(*f.ShellTreeView, myComputer);
    Pump(100);
    // Confirms that the click reached the root. Without this the check below would also pass after
    // a click that missed.
    EXPECT_EQ(TreeView_GetSelection(f.ShellTreeView->Handle()), myComputer);
    check("My Computer");
}

TEST_F(MainWindowTest, AbortSetsTheStopFlagAndReleasesTheRefreshGuard)
{
    StoreFolders();
    TfrmMain& f = Create();
    f.startupTimer->SetEnabled(false);
    // Set as if a refresh were under way, so that the release of the guard can be seen.
    RefreshBusy = true;
    f.disableButtons();
    // The picture works while everything else is busy: clicked where it lies on the window.
    SendMessageA(f.Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(620, 50));
    SendMessageA(f.Handle(), WM_LBUTTONUP, 0, MAKELPARAM(620, 50));
    EXPECT_TRUE(AbortFlag);
    EXPECT_FALSE(RefreshBusy);
}

TEST_F(MainWindowTest, ClosingSetsTheStopFlag)
{
    StoreFolders();
    TfrmMain& f = Create();
    f.startupTimer->SetEnabled(false);
    f.imgExitClick(nullptr);
    EXPECT_TRUE(AbortFlag);
    // Closing hides the window without deleting it, so f stays valid for the second half and for
    // TearDown.
    EXPECT_FALSE(f.Visible());

    // Cleared, and the window shown again, so that the menu handler has to produce both effects
    // itself.
    AbortFlag = false;
    f.Show();
    f.Afsluiten1Click(nullptr);
    EXPECT_TRUE(AbortFlag);
    EXPECT_FALSE(f.Visible());
}

TEST_F(MainWindowTest, SettingsPictureShowsTheOptionsWindowWithoutWaiting)
{
    StoreFolders();
    TfrmMain& f = Create();
    f.startupTimer->SetEnabled(false);
    EXPECT_FALSE(frmOpties->Visible());
    f.imgOptiesClick(nullptr);
    // The call has returned while the options window is open, which a modal window would not
    // allow.
    EXPECT_TRUE(frmOpties->Visible());
    EXPECT_TRUE(f.Visible());
    frmOpties->imgCloseNieuweClick(nullptr);
    EXPECT_FALSE(frmOpties->Visible());
    EXPECT_TRUE(f.Visible());
}

TEST_F(MainWindowTest, MinimiseHotSpotPutsTheProgramIntoTheNotificationArea)
{
    StoreFolders();
    TfrmMain& f = Create();
    f.startupTimer->SetEnabled(false);
    TSystray& tray = *f.Systray;
    EXPECT_EQ(tray.Hint(), "Kadrelle");
    EXPECT_FALSE(tray.Icon().Empty());
    EXPECT_EQ(tray.PopupMenu(), f.trayMenu);
    f.imgMinimizeClick(nullptr);
    EXPECT_TRUE(Application->Minimized());
    EXPECT_TRUE(tray.IconShown());
    EXPECT_EQ(tray.GetIconHandle(), tray.Icon().Handle());
    EXPECT_TRUE(f.Visible()) << "out of sight with the application, not hidden by itself";
    // Visible() gives the form's own setting, which stays true, while IsWindowVisible tells what
    // Windows really shows. Minimising changes only the latter.
    EXPECT_FALSE(IsWindowVisible(f.Handle()));
    Application->Restore();
    EXPECT_FALSE(Application->Minimized());
    EXPECT_FALSE(tray.IconShown());
    EXPECT_TRUE(IsWindowVisible(f.Handle()));
}

TEST_F(MainWindowTest, TrayMenuExitClosesTheWindow)
{
    StoreFolders();
    TfrmMain& f = Create();
    f.startupTimer->SetEnabled(false);
    f.imgMinimizeClick(nullptr);
    std::vector<std::string> offered;
    // The hook takes the place of the real menu, which would wait for the user. It notes the
    // captions and returns the first item as the one chosen.
    TPopupMenu::PopupHook = [&](TPopupMenu& menu) -> TMenuItem* {
        for (TMenuItem* item : menu.Items())
            offered.push_back(item->Caption);
        return menu.Items().front();
    };
    SendMessageA(f.Systray->WindowHandle(), TSystray::WM_TRAYICON, 1, WM_RBUTTONDOWN);
    // The hook is static and refers to a local variable, so it must be taken away before the test
    // ends.
    TPopupMenu::PopupHook = nullptr;
    EXPECT_EQ(offered, std::vector<std::string>{"&Exit"});
    EXPECT_TRUE(AbortFlag);
    EXPECT_FALSE(f.Visible());
    // The application outlives this window, so it must not stay minimised for the next test.
    Application->Restore();
}

TEST_F(MainWindowTest, LinkLabelOpensTheHomePage)
{
    StoreFolders();
    TfrmMain& f = Create();
    f.startupTimer->SetEnabled(false);
    TWebLabel& link = *f.WebLabel1;
    EXPECT_EQ(link.Caption(), "");
    const RECT place = link.BoundsRect();
    EXPECT_EQ(place.left, 544);
    EXPECT_EQ(place.top, 456);
    // With an empty caption the label is just 3 by 16 pixels. From 544, 456 it covers x 544 to 546
    // and y 456 to 471, so the click at 545, 463 below falls inside it.
    EXPECT_EQ(link.Width(), 3);
    EXPECT_EQ(link.Height(), 16);
    EXPECT_EQ(link.Font().Style, static_cast<TFontStyles>(fsUnderline));
    EXPECT_EQ(link.Font().Color, clBlue);
    EXPECT_EQ(link.Cursor(), crHandPoint);
    EXPECT_FALSE(link.Hover());
    std::vector<std::string> opened;
    TWebLabel::OpenHook = [&](const std::string& address) { opened.push_back(address); };
    // The busy state leaves the link usable.
    f.disableButtons();
    SendMessageA(f.Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(545, 463));
    SendMessageA(f.Handle(), WM_LBUTTONUP, 0, MAKELPARAM(545, 463));
    // Removed before the check because the static hook holds a reference to the local list.
    TWebLabel::OpenHook = nullptr;
    EXPECT_EQ(opened, std::vector<std::string>{std::string("http://") + MainWindowLink});
}

TEST_F(MainWindowTest, EscapedExceptionRefreshesAndEnablesTheControls)
{
    StoreFolders();
    TfrmMain& f = Create();
    f.startupTimer->SetEnabled(false);
    f.disableButtons();
    // A handler that lets an exception escape: the window layer hands it to the application.
    f.btnSorteren->OnClick = [](TObject*) { throw EInOutError("Cannot create folder", 123); };
    // Only the button that throws is enabled by hand. That the others are enabled afterwards is
    // therefore the work of the exception handler.
    f.btnSorteren->SetEnabled(true);
    SendMessageA(f.btnSorteren->Handle(), BM_CLICK, 0, 0);
    Pump(0);
    for (TControl* c : BusyControls(f))
        EXPECT_TRUE(c->Enabled()) << c->Name;
    EXPECT_TRUE(f.Visible());
}

TEST_F(MainWindowSerial, TitleStripDragsTheWindow)
{
    StoreFolders();
    TfrmMain& f = Create();
    f.startupTimer->SetEnabled(false);
    // The left and the right mouse button must both drag, so the same steps run once with each
    // pair of messages.
    for (auto [down, up] :
         {std::pair{WM_LBUTTONDOWN, WM_LBUTTONUP}, std::pair{WM_RBUTTONDOWN, WM_RBUTTONUP}}) {
        // Read anew in each round, since the first drag has already moved the window.
        const int left = f.Left(), top = f.Top();
        const POINT grab{100, 10};
        SendMessageA(f.Handle(), down, down == WM_LBUTTONDOWN ? MK_LBUTTON : MK_RBUTTON,
                     MAKELPARAM(grab.x, grab.y));
        EXPECT_TRUE(Dragging);
        EXPECT_EQ(DragX, grab.x);
        EXPECT_EQ(DragY, grab.y);
        // The cursor takes screen coordinates, so the window's corner is added to the grab point.
        // Moved 37 right and 21 down, the cursor must take the window along by the same amount,
        // which keeps the grab point under it.
        SetCursorPos(left + grab.x + 37, top + grab.y + 21);
        EXPECT_TRUE(PumpUntil([&] { return f.Left() == left + 37 && f.Top() == top + 21; }, 2000))
            << f.Left() << "," << f.Top();
        SendMessageA(f.Handle(), up, 0, MAKELPARAM(grab.x, grab.y));
        EXPECT_FALSE(Dragging);
        // Released: the cursor moves on, the window stays.
        SetCursorPos(left + 300, top + 200);
        // Leaves time for a drag that had not ended to move the window again before its place is
        // checked.
        Pump(30);
        EXPECT_EQ(f.Left(), left + 37);
        EXPECT_EQ(f.Top(), top + 21);
    }
}

// The window's client area as it is drawn. Read through the window's own DC, so other test
// programs' windows over it on the shared display do not show.
Screenshot Capture(HWND hwnd)
{
    // A client rectangle starts at 0, 0, so right and bottom are its width and height.
    RECT client;
    GetClientRect(hwnd, &client);
    HDC dc = GetDC(hwnd);
    Screenshot shot = CaptureFrom(dc, 0, 0, client.right, client.bottom);
    ReleaseDC(hwnd, dc);
    return shot;
}

bool Bluish(COLORREF c)
{
    // Blue has to exceed red by more than 30, which rules out white and grey, and has to be above
    // 60, which rules out near black. Green is not looked at.
    return GetBValue(c) > GetRValue(c) + 30 && GetBValue(c) > 60;
}

TEST_F(MainWindowTest, ScreenshotAfterStartShowsTheSkinAndTheControls)
{
    StoreFolders();
    TfrmMain& f = Create();
    // Waits for the startup tick, so that the controls are drawn in their enabled colours.
    ASSERT_TRUE(PumpUntil([&] { return f.btnSorteren->Enabled(); }));
    SetWindowPos(f.Handle(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    f.Repaint();
    Pump(100);
    const Screenshot shot = Capture(f.Handle());
    // Saved before the checks, so the picture is there to look at when one of them fails.
    shot.SaveBmp(ExtractFilePath(ApplicationExeName()) + "main_window.bmp");
    // The points below are fixed to this size, so another size ends the test at once.
    ASSERT_EQ(shot.Width, 729);
    ASSERT_EQ(shot.Height, 471);

    // The skin: the blue title strip and the contact strip, outside every control.
    EXPECT_TRUE(Bluish(shot.At(300, 12))) << std::hex << shot.At(300, 12);
    EXPECT_TRUE(Bluish(shot.At(300, 462))) << std::hex << shot.At(300, 462);
    EXPECT_TRUE(Bluish(shot.At(470, 60))) << std::hex << shot.At(470, 60);
    // The controls in their places: the source list's white rows, the white details memo, the
    // enabled white folder box and a grey button face.
    EXPECT_TRUE(Near(shot.At(400, 300), RGB(255, 255, 255), 8)) << std::hex << shot.At(400, 300);
    EXPECT_TRUE(Near(shot.At(600, 430), RGB(255, 255, 255), 8)) << std::hex << shot.At(600, 430);
    EXPECT_TRUE(Near(shot.At(400, 42), RGB(255, 255, 255), 8)) << std::hex << shot.At(400, 42);
    // A point on a button's face. It must not be blue like the skin, and its green value above 180
    // makes it light.
    const COLORREF button = shot.At(12, 110);
    EXPECT_FALSE(Bluish(button)) << std::hex << button;
    EXPECT_GT(GetGValue(button), 180) << std::hex << button;
    // The Abort glyph is red round its white bar.
    const COLORREF abort = shot.At(625, 58);
    EXPECT_GT(GetRValue(abort), 150);
    EXPECT_LT(GetGValue(abort), 100);

    // The folder-tree panel opened for the destination: its own skin above the lists, the white
    // tree inside it.
    f.imgBrowseDestinationClick(nullptr);
    // The first picture shows the window without the panel, so it is drawn again before the second
    // capture.
    f.Repaint();
    Pump(100);
    const Screenshot browse = Capture(f.Handle());
    browse.SaveBmp(ExtractFilePath(ApplicationExeName()) + "main_window_browse.bmp");
    // Written as the panel's corner, 328, 40, plus a place inside the panel.
    EXPECT_TRUE(Bluish(browse.At(328 + 150, 40 + 12))) << std::hex << browse.At(328 + 150, 40 + 12);
    EXPECT_TRUE(Near(browse.At(328 + 200, 40 + 250), RGB(255, 255, 255), 8))
        << std::hex << browse.At(328 + 200, 40 + 250);
    // The window's own skin is blue in this area too, so a blue point alone would not prove that
    // the panel is there. The colour must also differ from the first picture.
    EXPECT_NE(browse.At(328 + 150, 40 + 12), shot.At(328 + 150, 40 + 12));
}

} // namespace
