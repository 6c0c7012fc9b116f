// The options window under a private settings key per test: what each showing loads and copies
// into memory, what each close stores (the start-with-Windows value too), the doubles rule, the
// percentage and size controls, the folder tree, refused writes and the drag by the title strip.
#include <windows.h>

#include <commctrl.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Convert.h"
#include "FileUtils.h"
#include "SorterTestSupport.h"
#include "TempDir.h"
#include "main.h"
#include "main_settings.h"
#include "opties.h"

namespace
{

// Drives real main and options windows by window messages and compares three places after each
// step: the controls, the global settings variables and the registry values under Key. A test
// first writes registry values, then calls Show, which loads them, acts on the controls, and calls
// ClickClose, which stores them. SetUp creates the main window before the options window, because
// a showing also writes to the main window's timer and folder boxes, and TearDown deletes them in
// the reverse order. Exceptions that reach the application's handler gather in Errors, so a test
// can tell a refused close from a quiet one.
class OptionsWindowTest : public ::testing::Test
{
  protected:
    // Runs once per suite, so it runs for OptionsWindowTest and again for the derived
    // OptionsWindowSerial when both are in one run.
    static void SetUpTestSuite() { SetUpSorterApplication(false); }

    void SetUp() override
    {
        Application->CreateForm(&frmMain);
        // Switched off so that it cannot fire while a test pumps messages.
        frmMain->startupTimer->SetEnabled(false);
        // What reaches the main window's exception handler; noted instead of refreshing the lists.
        frmMain->ApplicationEvents->OnException = [this](TObject*, const std::exception& e) {
            // The lambda holds the fixture's address, so the main window must be gone before the
            // fixture is; TearDown sees to that.
            Errors.push_back(e.what());
        };
        Application->CreateForm(&frmOpties);
        F = frmOpties;
        // This flag lives outside the window and would otherwise carry a drag left unfinished by
        // one test into the next.
        opties::Dragging = false;
    }

    void TearDown() override
    {
        // May already be null: the test of the program's end deletes the window itself and clears
        // the pointer, and deleting null does nothing.
        delete frmOpties;
        frmOpties = nullptr;
        delete frmMain;
        frmMain = nullptr;
        Pump(0);
    }

    // Loading happens inside the call, so the controls can be checked as soon as it returns. Each
    // call gives the same window, so a reference taken at an earlier showing remains usable after
    // a close and another Show.
    TfrmOpties& Show()
    {
        F->Show();
        return *F;
    }

    // A click where a picture of the window lies, as the mouse would give it.
    void ClickOnWindow(int x, int y)
    {
        // The coordinates are relative to Panel1, and the real cursor is not moved, so these
        // clicks do not disturb tests running at the same time. SendMessage returns only after the
        // message is handled, so the effect can be checked on the next line.
        SendMessageA(F->Panel1->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
        SendMessageA(F->Panel1->Handle(), WM_LBUTTONUP, 0, MAKELPARAM(x, y));
    }
    // The point lies on the close glyph of the skin. This is the path by which the tests store the
    // settings; hiding or deleting the window is a different one.
    void ClickClose() { ClickOnWindow(405, 10); }
    // BM_CLICK makes the box act as if the user had clicked it, so it toggles and notifies its
    // parent. The tests depend on that notice for the changes to the other controls.
    static void Click(TCheckBox& box) { SendMessageA(box.Handle(), BM_CLICK, 0, 0); }

    // Reads the registry afresh at each call and gives an empty string when there is no start
    // value.
    std::string RunValue() const { return ReadAutoStartValue(Key.RunKeyName()); }
    void SetRunValue(const std::string& text) const
    {
        HKEY run;
        ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, Key.RunKeyName().c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                                  nullptr, &run, nullptr),
                  ERROR_SUCCESS);
        RegSetValueExA(run, "Kadrelle", 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                       static_cast<DWORD>(text.size() + 1));
        RegCloseKey(run);
    }

    // Gives a fixed form such as "01:30:15" whatever time format the user has set, unlike
    // TimeToStr, which the tests use for the stored text.
    static std::string TimeOf(TDateTimePicker& picker)
    {
        int hour, minute, second, millisecond;
        DecodeTime(picker.Time(), hour, minute, second, millisecond);
        return Format("%02d:%02d:%02d", hour, minute, second);
    }

    // As a member it is made before SetUp and destroyed after TearDown, so the private key is in
    // place for the whole life of both windows.
    PrivateSettingsKey Key;
    // Does not own the window; deletion goes through frmOpties.
    TfrmOpties* F = nullptr;
    std::vector<std::string> Errors;
};

// Tests that move the mouse cursor, which every program on the display shares: they run alone.
class OptionsWindowSerial : public OptionsWindowTest
{
};

TEST_F(OptionsWindowTest, FirstShowingWithNothingStored)
{
    // The four settings a showing does not copy keep what they held.
    DoubleDir = L"D:\\Earlier";
    autoStart = true;
    doDelFile = true;
    // Differs from the 512 that the window will show, so the check at the end can tell a kept
    // value from a copied one.
    delFileSize = 64;
    // Set against the default on purpose, together with the timer: the showing has to switch both
    // off.
    chkAutoTime = true;
    frmMain->AutoTimer->SetEnabled(true);
    // The main window stored its folders when it was shown; here they are gone again.
    HKEY section;
    // Opens without creating, so this also proves that the main window has already made the
    // section. A failure must end the test here, since the handle would have no value.
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, Key.SectionPath().c_str(), 0, KEY_ALL_ACCESS, &section),
              ERROR_SUCCESS);
    RegDeleteValueA(section, "Source");
    RegDeleteValueA(section, "Destination");
    RegCloseKey(section);

    TfrmOpties& f = Show();
    EXPECT_EQ(f.UpDownPerqEqual->Position(), 37);
    EXPECT_EQ(f.PercEqual->Position(), 37);
    EXPECT_EQ(f.lblPercentage->Caption(), "37 %");
    // The right edge is the one that stays put; the test of the arrows checks the same 216 after
    // the text has changed.
    EXPECT_EQ(f.lblPercentage->BoundsRect().right, 216);
    EXPECT_TRUE(f.chkMoveDoubles->Checked());
    EXPECT_FALSE(f.chkRemoveDoubles->Checked());
    EXPECT_TRUE(f.edtDoubleDir->Enabled());
    // With no folder stored, the program's own folder is the default.
    EXPECT_EQ(f.edtDoubleDir->Text(), ApplicationExeDir());
    EXPECT_EQ(TimeOf(*f.AutoTime), "00:10:00");
    EXPECT_FALSE(f.AutoTime->Enabled());
    EXPECT_FALSE(f.chkAutoTime->Checked());
    EXPECT_FALSE(f.chkAutoStart->Checked());
    EXPECT_FALSE(f.chkDelFile->Checked());
    EXPECT_EQ(f.edtFilesize->Text(), "512");
    EXPECT_EQ(f.UDFileSize->Position(), 512);

    EXPECT_FALSE(frmMain->AutoTimer->Enabled());
    // The fallback when no source folder is stored; the destination has the same one.
    EXPECT_EQ(frmMain->edtSource->Text(), "c:\\");
    EXPECT_EQ(frmMain->edtDestination->Text(), "c:\\");
    // The boxes store what they were given, as on every change.
    EXPECT_EQ(Key.Text("Source"), "c:\\");

    EXPECT_EQ(Percentage, 37);
    EXPECT_TRUE(MoveFile);
    EXPECT_FALSE(RemoveFile);
    EXPECT_NEAR(AutoTime, EncodeTime(0, 10, 0, 0), 1e-9);
    EXPECT_FALSE(chkAutoTime);
    EXPECT_EQ(DoubleDir, L"D:\\Earlier");
    EXPECT_TRUE(autoStart);
    EXPECT_TRUE(doDelFile);
    EXPECT_EQ(delFileSize, 64);
    // Showing stores nothing but the folder boxes.
    EXPECT_EQ(Key.Text("Percentage"), "<missing>");
    EXPECT_TRUE(Errors.empty());
}

// Each stored setting differs from its default, for example 80 against 37, so a value that was not
// read would show up. The last five checks are the settings that a showing copies into memory.
TEST_F(OptionsWindowTest, StoredSettingsLoadAndFiveReachMemory)
{
    TempDir source, destination;
    Key.SetText("Percentage", "80");
    Key.SetText("DoubleDir", "D:\\Doubles");
    Key.SetText("MoveFile", "0");
    Key.SetText("RemoveFile", "1");
    Key.SetText("AutoTime", TimeToStr(EncodeTime(1, 30, 15, 0)));
    Key.SetText("chkAutoTime", "1");
    // Registry value names ignore case, so this is the same value that other tests write as
    // "autoStart".
    Key.SetText("AUTOSTART", "1");
    Key.SetText("doDelFile", "1");
    Key.SetText("delFileSize", "2048");
    Key.SetText("Source", source.Path());
    Key.SetText("Destination", destination.Path());

    TfrmOpties& f = Show();
    EXPECT_EQ(f.lblPercentage->Caption(), "80 %");
    EXPECT_EQ(f.PercEqual->Position(), 80);
    EXPECT_FALSE(f.chkMoveDoubles->Checked());
    EXPECT_TRUE(f.chkRemoveDoubles->Checked());
    EXPECT_FALSE(f.edtDoubleDir->Enabled());
    EXPECT_EQ(f.edtDoubleDir->Text(), "D:\\Doubles");
    EXPECT_EQ(TimeOf(*f.AutoTime), "01:30:15");
    EXPECT_TRUE(f.chkAutoTime->Checked());
    EXPECT_TRUE(f.AutoTime->Enabled());
    EXPECT_TRUE(f.chkAutoStart->Checked());
    EXPECT_TRUE(f.chkDelFile->Checked());
    // The box shows a thousands separator although the registry text has none.
    EXPECT_EQ(f.edtFilesize->Text(), "2,048");

    EXPECT_TRUE(frmMain->AutoTimer->Enabled());
    EXPECT_EQ(frmMain->edtSource->Text(), source.Path());
    EXPECT_EQ(frmMain->edtDestination->Text(), destination.Path());
    EXPECT_EQ(Percentage, 80);
    EXPECT_FALSE(MoveFile);
    EXPECT_TRUE(RemoveFile);
    EXPECT_NEAR(AutoTime, EncodeTime(1, 30, 15, 0), 1e-9);
    EXPECT_TRUE(chkAutoTime);
}

TEST_F(OptionsWindowTest, NumbersOutsideTheirRangeStopAtItsEnds)
{
    // 40000 and 99999 are both above 32767, the largest signed 16-bit number. Cut to 16 bits,
    // 40000 would turn into -25536 and stop at 0 instead of at 32,000.
    const struct {
        const char* percentage;
        const char* size;
        int shownPercentage;
        const char* shownSize;
    } cases[] = {
        {"150", "40000", 100, "32,000"},
        {"300", "99999", 100, "32,000"},
        {"-5", "-1", 0, "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.percentage);
        Key.SetText("Percentage", c.percentage);
        Key.SetText("delFileSize", c.size);
        TfrmOpties& f = Show();
        EXPECT_EQ(f.UpDownPerqEqual->Position(), c.shownPercentage);
        EXPECT_EQ(f.lblPercentage->Caption(), IntToStr(c.shownPercentage) + " %");
        // Memory gets the limited value, not the stored one: "300" arrives as 100.
        EXPECT_EQ(Percentage, c.shownPercentage);
        EXPECT_EQ(f.edtFilesize->Text(), c.shownSize);
        // Without this the next round's Show would find the window already shown and reload
        // nothing.
        f.Hide();
    }
}

// Contradictory stored switches are settled while loading, in favour of Delete, and memory
// receives the settled pair rather than the stored one.
TEST_F(OptionsWindowTest, BothDoublesSwitchesStoredOnLeaveDeleteTicked)
{
    Key.SetText("MoveFile", "1");
    Key.SetText("RemoveFile", "1");
    TfrmOpties& f = Show();
    EXPECT_FALSE(f.chkMoveDoubles->Checked());
    EXPECT_TRUE(f.chkRemoveDoubles->Checked());
    EXPECT_FALSE(f.edtDoubleDir->Enabled());
    EXPECT_FALSE(MoveFile);
    EXPECT_TRUE(RemoveFile);
}

TEST_F(OptionsWindowTest, TheDoublesBoxTickedLastWins)
{
    TfrmOpties& f = Show();
    // The rows build on each other: each starts from the state the row before left, and the first
    // from the default, Move ticked and Delete unticked. Changing their order changes the expected
    // values.
    const struct {
        TCheckBox* clicked;
        bool move;
        bool remove;
        bool folderEnabled;
    } steps[] = {
        {f.chkRemoveDoubles, false, true, false},  // Delete ticked: Move unticked, folder box off
        {f.chkMoveDoubles, true, false, true},     // Move ticked again: Delete unticked, box on
        {f.chkMoveDoubles, false, false, false},   // Move unticked: both off, box off
        {f.chkRemoveDoubles, false, true, false},  // Delete ticked
        {f.chkRemoveDoubles, false, false, false}, // Delete unticked: nothing else changes
        {f.chkMoveDoubles, true, false, true},
    };
    int step = 0;
    for (const auto& s : steps) {
        SCOPED_TRACE(step++);
        Click(*s.clicked);
        EXPECT_EQ(f.chkMoveDoubles->Checked(), s.move);
        EXPECT_EQ(f.chkRemoveDoubles->Checked(), s.remove);
        EXPECT_EQ(f.edtDoubleDir->Enabled(), s.folderEnabled);
    }
}

TEST_F(OptionsWindowTest, ThePercentageArrowsMoveTheBarAndTheLabel)
{
    TfrmOpties& f = Show();
    RECT r;
    // The arrows are found from the control's real size: 4 pixels in from either end lies on an
    // arrow. The position runs 37, 38, 39 and back to 38. The 4L gives the last pair the same type
    // as the others, whose x comes from a LONG.
    GetClientRect(f.UpDownPerqEqual->Handle(), &r);
    // The right arrow of the horizontal up-down steps up, the left one down.
    for (const auto& [x, expected] :
         {std::pair{r.right - 4, 38}, std::pair{r.right - 4, 39}, std::pair{4L, 38}}) {
        SendMessageA(f.UpDownPerqEqual->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, r.bottom / 2));
        SendMessageA(f.UpDownPerqEqual->Handle(), WM_LBUTTONUP, 0, MAKELPARAM(x, r.bottom / 2));
        Pump(20);
        EXPECT_EQ(f.PercEqual->Position(), expected);
        EXPECT_EQ(f.lblPercentage->Caption(), IntToStr(expected) + " %");
        EXPECT_EQ(f.lblPercentage->BoundsRect().right, 216);
    }
    // Memory takes it at the next showing, not before.
    EXPECT_EQ(Percentage, 37);
}

TEST_F(OptionsWindowTest, ClosingStoresAllNineValuesAndTheStartValueQuoted)
{
    TempDir doubles;
    Key.SetText("DoubleDir", doubles.Path());
    Key.SetText("autoStart", "1");
    Key.SetText("AutoTime", TimeToStr(EncodeTime(0, 20, 0, 0)));
    TfrmOpties& f = Show();
    // Stale values show that each is written again although nothing changed.
    for (const char* name : {"Percentage", "DoubleDir", "MoveFile", "RemoveFile", "AutoTime", "chkAutoTime",
                             "autoStart", "doDelFile", "delFileSize"})
        Key.SetText(name, "stale");
    // The values were loaded at the showing, so the close writes from the controls and never sees
    // the stale text.
    ClickClose();
    EXPECT_FALSE(f.Visible());
    EXPECT_TRUE(Errors.empty());
    EXPECT_EQ(Key.Text("Percentage"), "37");
    EXPECT_EQ(Key.Text("DoubleDir"), doubles.Path());
    EXPECT_EQ(Key.Text("MoveFile"), "1");
    EXPECT_EQ(Key.Text("RemoveFile"), "0");
    EXPECT_EQ(Key.Text("AutoTime"), TimeToStr(EncodeTime(0, 20, 0, 0)));
    EXPECT_EQ(Key.Text("chkAutoTime"), "0");
    EXPECT_EQ(Key.Text("autoStart"), "1");
    EXPECT_EQ(Key.Text("doDelFile"), "0");
    // Stored as plain digits, without the separator that the box may show.
    EXPECT_EQ(Key.Text("delFileSize"), "512");
    // The start value is a command line, so the quotes keep a path with blanks in one piece.
    EXPECT_EQ(RunValue(), "\"" + ApplicationExeName() + "\"");
}

TEST_F(OptionsWindowTest, ChangesAreStoredAtOnceAndReachMemoryAtTheNextShowing)
{
    TfrmOpties& f = Show();
    // The box enables the picker at once, but the global chkAutoTime and the main window's timer
    // wait for the next showing.
    Click(*f.chkAutoTime);
    EXPECT_TRUE(f.AutoTime->Enabled());
    Click(*f.chkDelFile);
    Click(*f.chkAutoStart);
    EXPECT_TRUE(f.AutoTime->Enabled()) << "the other two boxes leave the picker as it is";
    f.AutoTime->SetTime(EncodeTime(0, 0, 5, 0));
    ClickClose();
    EXPECT_EQ(Key.Text("chkAutoTime"), "1");
    EXPECT_EQ(Key.Text("doDelFile"), "1");
    EXPECT_EQ(Key.Text("AutoTime"), TimeToStr(EncodeTime(0, 0, 5, 0)));
    // The close has written "1" to the registry, yet the timer is still off because only the
    // showing below applies it.
    EXPECT_FALSE(frmMain->AutoTimer->Enabled());
    EXPECT_FALSE(chkAutoTime);

    Show();
    EXPECT_TRUE(frmMain->AutoTimer->Enabled());
    EXPECT_TRUE(chkAutoTime);
    EXPECT_NEAR(AutoTime, EncodeTime(0, 0, 5, 0), 1e-9);

    // Unticked, the start value goes; with none there, the close deletes nothing and says nothing.
    Click(*f.chkAutoStart);
    ClickClose();
    // An empty string here means that the value was deleted.
    EXPECT_EQ(RunValue(), "");
    Show();
    ClickClose();
    EXPECT_FALSE(f.Visible());
    EXPECT_EQ(RunValue(), "");
    EXPECT_TRUE(Errors.empty());
}

// The order of the cases matters. "many", "40000", the empty text and "-1" are refused, so each
// stores the 1000 accepted before them. "32000" is the upper end and still accepted, "0" is the
// lower end, and "1,536" is read with its separator and stored as 1536.
TEST_F(OptionsWindowTest, TheSizeBoxStoresAWholeNumberInRangeOrTheLastValidOne)
{
    TfrmOpties& f = Show();
    const struct {
        const char* typed;
        const char* stored;
    } cases[] = {
        {"1000", "1000"}, {"many", "1000"},   {"40000", "1000"}, {"", "1000"},
        {"-1", "1000"},   {"32000", "32000"}, {"0", "0"},        {"1,536", "1536"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        f.edtFilesize->SetText(c.typed);
        ClickClose();
        EXPECT_EQ(Key.Text("delFileSize"), c.stored);
        // Opens the window again for the next case, which also loads the value just stored.
        Show();
    }
}

TEST_F(OptionsWindowTest, AShowingWhileShownReloadsNothing)
{
    TfrmOpties& f = Show();
    // The tick is not stored yet, so a reload would fall back to the default and clear it.
    Click(*f.chkDelFile);
    f.Show();
    EXPECT_TRUE(f.chkDelFile->Checked());
}

TEST_F(OptionsWindowTest, UnreadableValuesGiveTheirDefaultsAndTheRestStillLoads)
{
    Key.SetText("AutoTime", "soon");
    // 80 would be a valid percentage as text; stored as a number it counts as unreadable, and the
    // label below shows the default 37.
    Key.SetNumber("Percentage", 80);
    Key.Set("delFileSize", REG_BINARY, "\x01\x02", 2);
    Key.SetText("chkAutoTime", "1");
    Key.SetText("autoStart", "1");
    Key.SetText("doDelFile", "1");
    Key.SetText("RemoveFile", "1");
    Key.SetText("DoubleDir", "D:\\Doubles");
    TfrmOpties& f = Show();
    EXPECT_EQ(TimeOf(*f.AutoTime), "00:10:00");
    EXPECT_EQ(f.lblPercentage->Caption(), "37 %");
    EXPECT_EQ(f.edtFilesize->Text(), "512");
    // The bad interval does not stop the loading: the switches and the folder stored beside it
    // still arrive.
    EXPECT_TRUE(f.chkAutoTime->Checked());
    EXPECT_TRUE(f.AutoTime->Enabled());
    EXPECT_TRUE(f.chkAutoStart->Checked());
    EXPECT_TRUE(f.chkDelFile->Checked());
    EXPECT_TRUE(f.chkRemoveDoubles->Checked());
    EXPECT_EQ(f.edtDoubleDir->Text(), "D:\\Doubles");
    EXPECT_TRUE(f.Visible());
    EXPECT_TRUE(Errors.empty());
    // The close then stores the interval shown, in the user's format.
    ClickClose();
    EXPECT_EQ(Key.Text("AutoTime"), TimeToStr(EncodeTime(0, 10, 0, 0)));
    EXPECT_EQ(Key.Text("chkAutoTime"), "1");
}

// A key whose subkeys cannot be stored: a volatile key takes no lasting subkey.
class VolatileKey
{
  public:
    explicit VolatileKey(const std::string& name) : FName(name)
    {
        // An existing lasting key would merely be opened, with the volatile option ignored, so it
        // has to go first. Everything below the name goes with it.
        Remove();
        HKEY key;
        EXPECT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, name.c_str(), 0, nullptr, REG_OPTION_VOLATILE,
                                  KEY_ALL_ACCESS, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        // The key exists without an open handle; it stays until Remove deletes it.
        RegCloseKey(key);
    }
    // Removing the key at the end of the block lets an ordinary key be created under the same name
    // again, so later writes succeed.
    ~VolatileKey() { Remove(); }
    // A copy would delete the same key a second time, perhaps while the first object still relies
    // on it.
    VolatileKey(const VolatileKey&) = delete;
    VolatileKey& operator=(const VolatileKey&) = delete;
    // The result is not looked at, because the key need not exist yet when the constructor calls
    // this.
    void Remove() const { RegDeleteTreeA(HKEY_CURRENT_USER, FName.c_str()); }

  private:
    std::string FName;
};

TEST_F(OptionsWindowTest, ARefusedWriteKeepsTheWindowOpenAndClosingAgainRetries)
{
    TfrmOpties& f = Show();
    Click(*f.chkAutoStart);
    {
        // The settings cannot be stored: nothing is, not even the start value.
        const VolatileKey refused(Key.KeyName());
        // The settings tree was removed when the volatile key was made, so the section must be
        // created anew, and its parent refuses that.
        ClickClose();
        EXPECT_TRUE(f.Visible());
        // One refused close gives one exception: the first failure ends the storing.
        ASSERT_EQ(Errors.size(), 1u);
        EXPECT_EQ(Key.Text("Percentage"), "<missing>");
        EXPECT_EQ(RunValue(), "");
    }
    {
        // The settings can, the start value cannot: all nine are stored, the window stays open.
        Key.SetText("Percentage", "stale");
        // Lies below the private settings key, so only the start value's path is refused and the
        // settings section stays writable.
        const std::string runParent = Key.KeyName() + "\\Refused";
        const VolatileKey refused(runParent);
        const char* const runKeyName = AutoStartKeyName;
        const std::string refusedRun = runParent + "\\Run";
        // The global is a bare pointer into refusedRun, so it must be put back before that string
        // goes out of scope at the end of the block.
        AutoStartKeyName = refusedRun.c_str();
        ClickClose();
        AutoStartKeyName = runKeyName;
        EXPECT_TRUE(f.Visible());
        EXPECT_EQ(Errors.size(), 2u);
        // The settings are written before the start value, which is why "stale" has been replaced
        // although the close failed as a whole.
        EXPECT_EQ(Key.Text("Percentage"), "37");
        EXPECT_EQ(Key.Text("delFileSize"), "512");
    }
    // Both obstacles are gone and the tick is still in the window, so the same close now stores
    // everything without a further error.
    ClickClose();
    EXPECT_FALSE(f.Visible());
    EXPECT_EQ(Errors.size(), 2u);
    EXPECT_EQ(RunValue(), "\"" + ApplicationExeName() + "\"");
}

TEST_F(OptionsWindowTest, TheProgramsEndStoresNothing)
{
    TfrmOpties& f = Show();
    Click(*f.chkDelFile);
    // Deletes the window while it is shown, without the close click; the ticked box is a change
    // that would be lost or stored here.
    delete frmOpties;
    frmOpties = nullptr;
    // Key.Text gives "<missing>" for a value that does not exist, which sets it apart from an
    // empty one.
    EXPECT_EQ(Key.Text("doDelFile"), "<missing>");
    EXPECT_EQ(Key.Text("Percentage"), "<missing>");
}

TEST_F(OptionsWindowTest, TheFolderPanelOpensAtItsPlaceAndStaysOpenBetweenShowings)
{
    TfrmOpties& f = Show();
    EXPECT_FALSE(f.pnlBrowse->Visible());
    // The point lies on the browse picture, which opens the folder panel.
    ClickOnWindow(320, 150);
    EXPECT_TRUE(f.pnlBrowse->Visible());
    EXPECT_EQ(f.pnlBrowse->Left(), 77);
    EXPECT_EQ(f.pnlBrowse->Top(), 20);
    ClickClose();
    Show();
    EXPECT_TRUE(f.pnlBrowse->Visible());
    // The panel's own close glyph.
    SendMessageA(f.pnlBrowse->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(245, 10));
    // These coordinates count from the panel's own corner: with the panel at 77,20, the point
    // 245,10 is 322,30 in the window.
    SendMessageA(f.pnlBrowse->Handle(), WM_LBUTTONUP, 0, MAKELPARAM(245, 10));
    EXPECT_FALSE(f.pnlBrowse->Visible());
}

TEST_F(OptionsWindowSerial, AFolderPickedWhileTheBoxIsDisabledIsShownAndStored)
{
    TempDir picked;
    TfrmOpties& f = Show();
    // Unticking Move, which is on by default, switches the folder box off.
    Click(*f.chkMoveDoubles);
    ASSERT_FALSE(f.edtDoubleDir->Enabled());
    f.imgBrowseClick(nullptr);
    // Only selects the folder in the tree; the click on the selected item below is what carries it
    // to the box.
    ASSERT_TRUE(f.ShellTreeView->SelectPath(picked.Path()));
    ClickTreeItem(*f.ShellTreeView, TreeView_GetSelection(f.ShellTreeView->Handle()));
    // The box starts with the program's folder, so the wait ends at the first other text that is
    // not empty, or after two seconds.
    EXPECT_TRUE(PumpUntil(
        [&] { return !f.edtDoubleDir->Text().empty() && f.edtDoubleDir->Text() != ApplicationExeDir(); },
        2000));
    // Compared without regard to case, because the tree may spell the path differently from
    // TempDir. The stored value is therefore checked against the text shown, not against
    // picked.Path().
    EXPECT_EQ(lstrcmpiA(f.edtDoubleDir->Text().c_str(), picked.Path().c_str()), 0) << f.edtDoubleDir->Text();
    EXPECT_FALSE(f.edtDoubleDir->Enabled());
    EXPECT_TRUE(f.pnlBrowse->Visible());
    const std::string shown = f.edtDoubleDir->Text();
    ClickClose();
    EXPECT_EQ(Key.Text("DoubleDir"), shown);
    EXPECT_EQ(Key.Text("MoveFile"), "0");
}

TEST_F(OptionsWindowSerial, TitleStripDragsTheWindow)
{
    TfrmOpties& f = Show();
    for (auto [down, up] :
         {std::pair{WM_LBUTTONDOWN, WM_LBUTTONUP}, std::pair{WM_RBUTTONDOWN, WM_RBUTTONUP}}) {
        // Read again in each round, because the left-button round has already moved the window.
        const int left = f.Left(), top = f.Top();
        const POINT grab{150, 12};
        SendMessageA(f.Panel1->Handle(), down, down == WM_LBUTTONDOWN ? MK_LBUTTON : MK_RBUTTON,
                     MAKELPARAM(grab.x, grab.y));
        EXPECT_TRUE(opties::Dragging);
        EXPECT_EQ(opties::DragX, grab.x);
        EXPECT_EQ(opties::DragY, grab.y);
        // Screen coordinates: the window's corner, the grab point and a move of 23,17. From a
        // corner at 259,179 the cursor goes to 432,208, and taking off the grab point 150,12 puts
        // the window at 282,196.
        SetCursorPos(left + grab.x + 23, top + grab.y + 17);
        EXPECT_TRUE(PumpUntil([&] { return f.Left() == left + 23 && f.Top() == top + 17; }, 2000))
            << f.Left() << "," << f.Top();
        SendMessageA(f.Panel1->Handle(), up, 0, MAKELPARAM(grab.x, grab.y));
        EXPECT_FALSE(opties::Dragging);
        // Released: the cursor moves on, the window stays.
        SetCursorPos(left + 300, top + 200);
        // Leaves time for the window to follow the cursor if the drag had not ended; without it
        // the two checks below would prove little.
        Pump(30);
        EXPECT_EQ(f.Left(), left + 23);
        EXPECT_EQ(f.Top(), top + 17);
    }
}

// Blue must lead red by more than 30 and be above 60; green is not looked at. With red 20 and blue
// 61 the answer is true, with red 40 and blue 70 it is false, as 70 is not above 70. The bytes
// widen to int, so adding 30 cannot wrap.
bool Bluish(COLORREF c)
{
    return GetBValue(c) > GetRValue(c) + 30 && GetBValue(c) > 60;
}

TEST_F(OptionsWindowTest, ScreenshotShowsTheSkinTheControlsAndThePanel)
{
    TfrmOpties& f = Show();
    EXPECT_TRUE(GetWindowLongA(f.Handle(), GWL_EXSTYLE) & WS_EX_TOPMOST);
    RECT window;
    GetWindowRect(f.Handle(), &window);
    EXPECT_EQ(window.left, 259);
    EXPECT_EQ(window.top, 179);
    // Painting has to be finished before the pixels are read, so the window is repainted and its
    // messages are pumped first.
    f.Repaint();
    Pump(50);
    const auto capture = [&] {
        // Reads the window's client area, so the points below count from its corner and not from
        // the screen's. The device context is released before the picture is handed back.
        HDC dc = GetDC(f.Handle());
        Screenshot shot = CaptureFrom(dc, 0, 0, 418, 259);
        ReleaseDC(f.Handle(), dc);
        return shot;
    };
    const Screenshot shot = capture();
    // The picture is left beside the program, where it can be looked at when a colour check fails.
    shot.SaveBmp(ExtractFilePath(ApplicationExeName()) + "options_window.bmp");
    // The blue skin between the controls, the red close glyph, the white folder box (at its right
    // end, past the folder's text, whose length depends on where the tests run).
    EXPECT_TRUE(Bluish(shot.At(250, 12))) << std::hex << shot.At(250, 12);
    EXPECT_TRUE(Bluish(shot.At(300, 100))) << std::hex << shot.At(300, 100);
    EXPECT_GT(GetRValue(shot.At(397 + 3, 12)), 150) << std::hex << shot.At(400, 12);
    // Five pixels inside the right edge, so the point stays within the box if its width changes.
    const int boxEnd = f.edtDoubleDir->BoundsRect().right - 5;
    EXPECT_TRUE(Near(shot.At(boxEnd, 151), RGB(255, 255, 255), 8)) << std::hex << shot.At(boxEnd, 151);
    // The bar filled to 37 of 100.
    EXPECT_NE(shot.At(40, 55), shot.At(170, 55));

    f.imgBrowseClick(nullptr);
    f.Repaint();
    Pump(50);
    const Screenshot browse = capture();
    browse.SaveBmp(ExtractFilePath(ApplicationExeName()) + "options_window_browse.bmp");
    // The sums are the panel's place, 77,20, plus a point inside it, so a moved panel needs new
    // numbers here.
    EXPECT_TRUE(Near(browse.At(77 + 120, 20 + 150), RGB(255, 255, 255), 8))
        << std::hex << browse.At(77 + 120, 20 + 150);
    // The same point in both pictures: the panel's top strip must have covered the skin seen
    // before it opened.
    EXPECT_NE(browse.At(77 + 100, 20 + 12), shot.At(77 + 100, 20 + 12));
}

} // namespace
