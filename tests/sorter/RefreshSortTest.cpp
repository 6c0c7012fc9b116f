// The list refresh, the sort plan and the new-folder panel of the main window, on temporary trees
// and a settings key of its own, under Xvfb.
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "Convert.h"
#include "FileUtils.h"
#include "SorterTestSupport.h"
#include "TaggedMp3.h"
#include "TempDir.h"
#include "main.h"
#include "main_files.h"
#include "main_settings.h"
#include "main_state.h"
#include "opties.h"

namespace
{

// Drives the real main window through refresh, sort and folder creation by calling its handlers
// directly, and compares the lists, buttons and messages with expected values. Each test gets a
// new window on two temporary folders, filled with small tagged files and subfolders. A sort
// refreshes the lists by itself, so the sort tests do not call Refresh first. Work that overlaps,
// such as an abort, a nested refresh or closing the window, is set off from a hook that runs when
// a line reaches the Details memo. The global flags and the percentage outlive a window and are
// therefore reset before each test.
const char* const NoMatch = "No corresponding artists found";
const char* const LineMoveFiles =
    "You can now press \"move files\" to actualy move the files to these folders...";
const char* const LineNothingFound =
    "There are no mp3 files found or there are no folders matching the artists...";
const char* const LineNewFolders =
    "The list shown above are the artists found that do not yet have a folder...";

// A copy of one list row, so that a whole list can be compared with a literal in a single
// expectation.
struct Row {
    std::string caption;
    std::vector<std::string> cells;
    int image;
    bool operator==(const Row& other) const
    {
        return caption == other.caption && cells == other.cells && image == other.image;
    }
};

// GoogleTest finds this by its name and argument type and uses it in failure messages, which would
// otherwise show the raw bytes of the struct.
void PrintTo(const Row& row, std::ostream* os)
{
    *os << "{" << row.caption << " |";
    for (const auto& cell : row.cells)
        *os << " " << cell << " |";
    *os << " image " << row.image << "}";
}

// Copies the rows, so the result stays as it was when the list changes later.
std::vector<Row> Rows(TListView& list)
{
    std::vector<Row> rows;
    for (int i = 0; i < list.Count(); ++i) {
        const TListItem& item = list.Item(i);
        rows.push_back(Row{item.Caption, item.SubItems, item.ImageIndex});
    }
    return rows;
}

std::vector<std::string> Names(TListBox& box)
{
    std::vector<std::string> names;
    for (int i = 0; i < box.Items.Count(); ++i)
        names.push_back(box.Items[i]);
    return names;
}

class RefreshSortTest : public ::testing::Test
{
  protected:
    // Runs once before the first test of the suite, as the application has to exist before SetUp
    // can create a form.
    static void SetUpTestSuite() { SetUpSorterApplication(true); }

    void SetUp() override
    {
        // These are globals, and a test may leave one set: the one that fakes a running refresh
        // ends with RefreshBusy still true.
        AbortFlag = false;
        RefreshBusy = false;
        SortBusy = false;
        Application->CreateForm(&frmMain);
        F = frmMain;
        // The tests run each step themselves.
        F->startupTimer->SetEnabled(false);
        F->AutoTimer->SetEnabled(false);
        F->edtSource->SetText(Source.Path());
        F->edtDestination->SetText(Destination.Path());
        // Tests set this to 0 or 100, so it goes back to 37 here, after the window has been
        // created.
        Percentage = 37;
    }

    void TearDown() override
    {
        delete frmMain;
        frmMain = nullptr;
        // Runs the messages still pending once the window is gone, so that none are left for the
        // next test.
        Application->HandleMessages();
    }

    // CreateDirectoryA makes one level only, so a parent must be made first. A failed ASSERT
    // leaves just this helper; the calling test goes on.
    void Folder(const std::string& below)
    {
        ASSERT_TRUE(CreateDirectoryA((Destination / below).c_str(), nullptr));
    }
    // An empty artist makes the window take the key from the file name instead, which several
    // tests rely on.
    void Mp3(const std::string& name, const std::string& artist, const std::string& title = "")
    {
        TempDir::WriteFile(Source / name, TaggedMp3(artist, title));
    }
    std::string Dest(const std::string& below) const { return Destination / below; }
    std::string Src(const std::string& name) const { return Source / name; }
    // An empty memo gives an empty string, which avoids asking for line -1.
    std::string LastDetailsLine() const
    {
        const int count = F->Details->Lines.Count();
        return count == 0 ? std::string() : F->Details->Lines[count - 1];
    }

    // These members are constructed before SetUp and destroyed after TearDown, so the window lives
    // entirely within the private settings key and the temporary folders.
    PrivateSettingsKey Key;
    TempDir Source;
    TempDir Destination;
    TfrmMain* F = nullptr;
};

// ---- Refresh

TEST_F(RefreshSortTest, RefreshListsFoldersAndFilesWithKeysAndTitles)
{
    Folder("Lena Vorn");
    Folder("Mara");
    // The files cover the ways a key is made. A tagged artist loses its "feat." part and becomes
    // upper case. Without an artist the key is the file name up to " - ", or the whole name with
    // its extension when there is no such separator. Titles keep their case, and the text file
    // must not be listed.
    Mp3("track01.mp3", "Lena Vorn feat. Tobi Ask", "Rain");
    Mp3("Mara - Sea.mp3", "");
    Mp3("Mara.mp3", "");
    Mp3("Ode.MP3", "Ode Ensemble", "sea Of LIGHTS");
    TempDir::WriteFile(Source / "notes.txt", "not music");

    F->Refresh();

    EXPECT_EQ(Rows(*F->ListDestination),
              (std::vector<Row>{{Dest("Lena Vorn"), {"Lena Vorn"}, 0}, {Dest("Mara"), {"Mara"}, 0}}));
    // "Mara - Sea.mp3" comes before "Mara.mp3" because a blank sorts before a dot.
    EXPECT_EQ(Rows(*F->ListSource), (std::vector<Row>{{Src("Mara - Sea.mp3"), {"MARA", ""}, 1},
                                                      {Src("Mara.mp3"), {"MARA.MP3", ""}, 1},
                                                      {Src("Ode.MP3"), {"ODE ENSEMBLE", "sea Of LIGHTS"}, 1},
                                                      {Src("track01.mp3"), {"LENA VORN", "Rain"}, 1}}));
    EXPECT_EQ(F->Details->Lines.Count(), 0);
    EXPECT_FALSE(RefreshBusy);
    // A refresh makes no plan, so there is nothing to move yet.
    EXPECT_FALSE(F->btnVerplaats->Enabled());
    EXPECT_TRUE(F->btnSorteren->Enabled());
    EXPECT_TRUE(F->btnViewSource->Enabled());
    EXPECT_TRUE(F->btnViewDestination->Enabled());
    EXPECT_EQ(F->ListSource->Cursor(), crDefault);
    EXPECT_EQ(F->ListDestination->Cursor(), crDefault);
}

// The progress lines that reached Details, in order, each alone in the memo. Details takes a line
// only when it can be seen (when pending messages run, and when its loop ends), so some rows'
// lines are skipped; the last one of each loop always shows.
TEST_F(RefreshSortTest, RefreshReportsOneProgressLineAtATime)
{
    Folder("A");
    Folder("B");
    Folder("C");
    for (const char* name : {"1.mp3", "2.mp3", "3.mp3", "4.mp3", "5.mp3"})
        Mp3(name, "Some Artist");
    MemoLineRecorder details(*F->Details);
    // Holds the number of lines in the memo at the moment each progress line shows.
    std::vector<int> linesInMemo;
    details.OnLine = [&](const std::string& line) {
        if (line.compare(0, 6, "Files:") == 0 || line.compare(0, 8, "Folders:") == 0)
            linesInMemo.push_back(F->Details->Lines.Count());
    };

    F->Refresh();

    // Accepts lines that were skipped but not lines out of order. Seen 0/5, 3/5, 4/5 passes: next
    // goes to 1, then 4, then 5, and the last line equals the last expected one. Seen 3/5, 1/5
    // fails, because the search for 1/5 starts behind 3/5 and runs off the end.
    const auto inOrderEndingWith = [](const std::vector<std::string>& seen,
                                      const std::vector<std::string>& all) {
        size_t next = 0;
        for (const std::string& line : seen) {
            while (next < all.size() && all[next] != line)
                ++next;
            if (next == all.size())
                return false;
            // Steps past the line just found, so a line reported twice fails as well.
            ++next;
        }
        return !seen.empty() && seen.back() == all.back();
    };
    // The counts start at 0, so the last line is 2/4 for three folders, whose total is shown as
    // one more than their number, and 4/5 for five files.
    EXPECT_TRUE(
        inOrderEndingWith(details.Starting("Folders: "), {"Folders: 0/4", "Folders: 1/4", "Folders: 2/4"}));
    EXPECT_TRUE(inOrderEndingWith(details.Starting("Files: "),
                                  {"Files: 0/5", "Files: 1/5", "Files: 2/5", "Files: 3/5", "Files: 4/5"}));
    // Expects a 1 for every recorded line: each progress line replaces the one before it.
    EXPECT_EQ(linesInMemo, std::vector<int>(linesInMemo.size(), 1));
    EXPECT_EQ(F->Details->Lines.Count(), 0);
}

TEST_F(RefreshSortTest, DestinationWithoutFoldersGivesNoRowsAndNoFolderLine)
{
    MemoLineRecorder details(*F->Details);
    F->Refresh();
    EXPECT_EQ(F->ListDestination->Count(), 0);
    // The recorder sees lines that are removed again later, so this covers the whole refresh and
    // not just its end.
    EXPECT_TRUE(details.Starting("Folders: ").empty());
}

TEST_F(RefreshSortTest, MissingFoldersLeaveTheirListsEmpty)
{
    Folder("Mara");
    Mp3("a.mp3", "Mara");
    // Fills the lists first, so that finding them empty later shows that a missing folder clears
    // the old rows.
    F->Refresh();
    ASSERT_EQ(F->ListSource->Count(), 1);
    F->edtSource->SetText(Source / "gone");
    F->edtDestination->SetText(Destination / "gone");
    F->Refresh();
    EXPECT_EQ(F->ListSource->Count(), 0);
    EXPECT_EQ(F->ListDestination->Count(), 0);
    EXPECT_FALSE(RefreshBusy);
}

TEST_F(RefreshSortTest, DamagedTagGivesAFileNameRowAndTheRefreshGoesOn)
{
    using namespace tagged_mp3;
    // A frame marked compressed whose body is no zlib data: reading the tag raises.
    const std::string body = "not zlib";
    // The title frame is intact and comes before the damaged one. The explicit length 2 keeps the
    // zero byte in the flags, which would otherwise end the string at once.
    const std::string frames = TextFrame("TIT2", "Broken Song") + std::string("TPE1") +
                               SyncSafe(static_cast<std::uint32_t>(body.size())) +
                               std::string("\x00\x08", 2) + body;
    // The tag header also contains zero bytes, hence the length 6. The size that follows covers
    // the frames only, not the padding of 2000 zeros.
    TempDir::WriteFile(Source / "Kestrel - Damaged.mp3",
                       std::string("ID3\x04\x00\x00", 6) +
                           SyncSafe(static_cast<std::uint32_t>(frames.size())) + frames +
                           std::string(2000, '\0'));
    Mp3("Later.mp3", "Mara", "Sea");

    F->Refresh();

    // The title "Broken Song" is not used although its frame could be read: once the tag fails,
    // the key comes from the file name and the title stays empty.
    EXPECT_EQ(Rows(*F->ListSource), (std::vector<Row>{{Src("Kestrel - Damaged.mp3"), {"KESTREL", ""}, 1},
                                                      {Src("Later.mp3"), {"MARA", "Sea"}, 1}}));
    EXPECT_FALSE(RefreshBusy);
    EXPECT_TRUE(F->btnSorteren->Enabled());
    // Its engine is gone and the file closed: the next walk lists it again.
    EXPECT_FALSE(IsFileInUse(AnsiToWide(Src("Kestrel - Damaged.mp3"))));
    F->Refresh();
    EXPECT_EQ(F->ListSource->Count(), 2);
}

TEST_F(RefreshSortTest, AbortDuringTheFolderRowsKeepsThemAndSkipsTheFiles)
{
    for (const char* name : {"A", "B", "C", "D", "E"})
        Folder(name);
    Mp3("a.mp3", "Mara");
    MemoLineRecorder details(*F->Details);
    // Abort as soon as a progress line shows, that is when the window can react to a click.
    int rowsAtAbort = -1;
    details.OnLine = [&](const std::string& line) {
        if (line.compare(0, 8, "Folders:") == 0 && rowsAtAbort < 0) {
            // Read before the click, so that rows added after the abort would show up as a
            // difference.
            rowsAtAbort = F->ListDestination->Count();
            F->imgannulerenClick(nullptr);
        }
    };

    F->Refresh();

    ASSERT_GE(rowsAtAbort, 0);
    EXPECT_EQ(F->ListDestination->Count(), rowsAtAbort) << "the rows made so far stay, no more follow";
    EXPECT_EQ(F->ListSource->Count(), 0);
    EXPECT_FALSE(RefreshBusy);
    EXPECT_TRUE(AbortFlag);
    EXPECT_EQ(F->Details->Lines.Count(), 0);

    details.OnLine = nullptr;
    // A refresh that really starts clears the abort flag itself, so nobody has to reset it after
    // an abort.
    F->Refresh();
    EXPECT_FALSE(AbortFlag);
    EXPECT_EQ(F->ListDestination->Count(), 5);
    EXPECT_EQ(F->ListSource->Count(), 1);
}

TEST_F(RefreshSortTest, RefreshInsideARunningOneOnlySwitchesTheButtons)
{
    Mp3("a.mp3", "Mara");
    F->Refresh();
    // Only the busy flag is set by hand here; no refresh is actually running. The call then turns
    // the buttons on and returns, without listing b.mp3 and without clearing a flag it did not
    // set. In the next test, where a refresh does run, the buttons have to stay off.
    RefreshBusy = true;
    F->btnSorteren->SetEnabled(false);
    Mp3("b.mp3", "Tides");
    F->Refresh();
    EXPECT_EQ(F->ListSource->Count(), 1);
    EXPECT_TRUE(F->btnSorteren->Enabled());
    EXPECT_TRUE(RefreshBusy);
}

// Handlers that run while a refresh lets pending messages through (a folder-tree click, "Start
// sort", a failure elsewhere) leave its lists and controls alone: the running refresh fills the
// lists once and sets the controls at its end.
TEST_F(RefreshSortTest, RefreshNestedInARunningOneChangesNothing)
{
    // Enough files that the loop lets messages through before its end.
    std::vector<std::string> files;
    // Three digits for each number, 100 to 399, make the order by name the same as the order by
    // number.
    for (int i = 100; i < 400; ++i)
        files.push_back("track" + std::to_string(i) + ".mp3");
    for (const std::string& name : files)
        Mp3(name, "Some Artist");
    Folder("Mara");
    MemoLineRecorder details(*F->Details);
    // The state of the window at one moment, with a label that tells which nested call came just
    // before.
    struct Seen {
        std::string what;
        bool sortEnabled, viewEnabled, boxEnabled;
        int rows;
    };
    std::vector<Seen> seen;
    bool nested = false;
    details.OnLine = [&](const std::string& line) {
        if (line.compare(0, 6, "Files:") != 0 || nested)
            return;
        // Set before the nested calls, so that lines arriving during or after them do not start
        // the sequence again.
        nested = true;
        auto look = [&](const char* what) {
            seen.push_back({what, F->btnSorteren->Enabled(), F->btnViewSource->Enabled(),
                            F->edtSource->Enabled(), F->ListSource->Count()});
        };
        look("before");
        F->Refresh();
        look("after a nested refresh");
        F->btnSorterenClick(nullptr);
        look("after Start sort");
        // The exception handler is called as the application would call it. It must not turn the
        // controls on while the outer refresh is still filling the lists.
        F->ApplicationEventsException(nullptr, std::runtime_error("a handler failed"));
        look("after the exception handler");
    };

    F->Refresh();

    ASSERT_EQ(seen.size(), 4u);
    for (const Seen& s : seen) {
        SCOPED_TRACE(s.what);
        EXPECT_FALSE(s.sortEnabled);
        EXPECT_FALSE(s.viewEnabled);
        EXPECT_FALSE(s.boxEnabled);
        // Compared with the count from before the nested calls: a nested refresh that cleared or
        // filled the list would change it.
        EXPECT_EQ(s.rows, seen[0].rows) << "the rows are the running refresh's";
    }
    EXPECT_FALSE(F->Status->Visible()) << "no sort started";
    std::vector<std::string> captions;
    for (const Row& row : Rows(*F->ListSource))
        captions.push_back(row.caption);
    std::vector<std::string> expected;
    for (const std::string& name : files)
        expected.push_back(Src(name));
    // Comparing all the captions catches rows that are doubled as well as rows that are missing.
    EXPECT_EQ(captions, expected);
    EXPECT_EQ(F->ListDestination->Count(), 1);
    EXPECT_TRUE(F->btnSorteren->Enabled());
    EXPECT_TRUE(F->btnViewSource->Enabled());
    EXPECT_FALSE(RefreshBusy);
    EXPECT_FALSE(RefreshRunning);
    EXPECT_FALSE(SortBusy);
}

// Abort, then a folder-tree click before the running refresh looks: the running refresh stops with
// the rows it has, and the click's refresh does not run inside it.
TEST_F(RefreshSortTest, RefreshNestedInAnAbortedOneLeavesTheRowsSoFar)
{
    std::vector<std::string> files;
    for (int i = 100; i < 400; ++i)
        files.push_back("track" + std::to_string(i) + ".mp3");
    for (const std::string& name : files)
        Mp3(name, "Some Artist");
    MemoLineRecorder details(*F->Details);
    // Serves as the remembered row count and also as the mark that the hook has already acted.
    int outerRowsBefore = -1;
    details.OnLine = [&](const std::string& line) {
        if (line.compare(0, 6, "Files:") != 0 || outerRowsBefore >= 0)
            return;
        outerRowsBefore = F->ListSource->Count();
        // The order matters: the abort comes first, so the nested refresh meets a running one that
        // has not yet noticed the flag.
        F->imgannulerenClick(nullptr);
        F->Refresh();
    };

    F->Refresh();

    ASSERT_GE(outerRowsBefore, 0);
    EXPECT_EQ(F->ListSource->Count(), outerRowsBefore);
    EXPECT_FALSE(RefreshBusy);
    // A nested refresh that cleared the flag, as a fresh one does, would let the outer one carry
    // on.
    EXPECT_TRUE(AbortFlag);
    EXPECT_TRUE(F->btnSorteren->Enabled());

    // The next refresh fills the list again.
    details.OnLine = nullptr;
    F->Refresh();
    EXPECT_EQ(F->ListSource->Count(), static_cast<int>(files.size()));
}

// ---- Sort

TEST_F(RefreshSortTest, SortPlanRowsWithTheirPercentages)
{
    Folder("Amra");
    Folder("Harbor");
    Folder("Mara");
    Mp3("abc.mp3", "ABC");
    Mp3("harbour.mp3", "Harbour");
    Mp3("mara.mp3", "Mara");

    F->btnSorterenClick(nullptr);

    // The rows go by file and then by folder, so mara.mp3 appears twice, with 61.25 for Amra and
    // 100 for Mara, both at least 37. The key ABC has three characters and gets no row.
    EXPECT_EQ(Rows(*F->Status),
              (std::vector<Row>{{Src("harbour.mp3"), {"66.6666666666667", Dest("Harbor")}, 1},
                                {Src("mara.mp3"), {"61.25", Dest("Amra")}, 1},
                                {Src("mara.mp3"), {"100", Dest("Mara")}, 1}}));
    EXPECT_EQ(F->ListNieuwe->Items.Count(), 0);
    EXPECT_FALSE(F->pnlNieuwe->Visible());
    EXPECT_EQ(F->Details->Lines.Count(), 1);
    // The memo holds this line alone, so the progress lines of the refresh and the matching are
    // gone by then.
    EXPECT_EQ(LastDetailsLine(), LineMoveFiles);
    EXPECT_EQ(F->lblActive->Caption(), "Status");
    EXPECT_TRUE(F->Status->Visible());
    EXPECT_FALSE(F->ListSource->Visible());
    EXPECT_FALSE(F->ListDestination->Visible());
    EXPECT_TRUE(F->btnVerplaats->Enabled());
    EXPECT_TRUE(F->btnViewSource->Enabled());
    EXPECT_TRUE(F->btnViewDestination->Enabled());
    EXPECT_EQ(F->Status->Cursor(), crDefault);
    EXPECT_FALSE(SortBusy);
}

TEST_F(RefreshSortTest, PercentageZeroPlansEveryFolderAndProposesNothing)
{
    Folder("Amra");
    Folder("Tides");
    Mp3("k.mp3", "Kestrel");
    Percentage = 0;
    F->btnSorterenClick(nullptr);
    // A score of 0 still reaches a setting of 0, so even folders with nothing in common with the
    // key are planned.
    EXPECT_EQ(Rows(*F->Status), (std::vector<Row>{{Src("k.mp3"), {"0", Dest("Amra")}, 1},
                                                  {Src("k.mp3"), {"0", Dest("Tides")}, 1}}));
    EXPECT_EQ(F->ListNieuwe->Items.Count(), 0);
}

TEST_F(RefreshSortTest, PercentageHundredPlansTheEqualFolderAndStillProposes)
{
    Folder("Mara");
    Folder("Tides");
    Mp3("m.mp3", "Mara");
    Percentage = 100;

    F->btnSorterenClick(nullptr);

    EXPECT_EQ(Rows(*F->Status), (std::vector<Row>{{Src("m.mp3"), {"100", Dest("Mara")}, 1}}));
    // The plan takes scores equal to the setting, while a proposal is held back only by a score
    // above it. With 100 against 100 both happen.
    EXPECT_EQ(Names(*F->ListNieuwe), std::vector<std::string>{"MARA"});
    EXPECT_TRUE(F->pnlNieuwe->Visible());
    EXPECT_EQ(F->Details->Lines.Count(), 1);
    EXPECT_EQ(LastDetailsLine(), LineNewFolders);

    // "Create" skips the folder that exists and closes the panel.
    F->OkClick(nullptr);
    EXPECT_FALSE(F->pnlNieuwe->Visible());
    EXPECT_EQ(Names(*F->ListNieuwe), std::vector<std::string>{"MARA"});
}

TEST_F(RefreshSortTest, WithoutFoldersEveryKeyIsProposedOnce)
{
    // The first two files give the same key, KESTREL, because "& co" is cut off, and it must be
    // listed once. ABC is too short. MARA.MP3 is accepted here only because there are no folders.
    Mp3("a.mp3", "Kestrel");
    Mp3("b.mp3", "kestrel & co");
    Mp3("Mara.mp3", "");
    Mp3("x.mp3", "ABC");
    // Upper-casing leaves letters beyond ASCII alone; the list's lookup still takes these as one.
    Mp3("y1.mp3", "Bj\xF6rk");
    Mp3("y2.mp3", "BJ\xD6RK");

    F->btnSorterenClick(nullptr);

    // The row that says nothing was found appears even though names are proposed: it speaks of the
    // plan, which is empty.
    EXPECT_EQ(Rows(*F->Status), (std::vector<Row>{{NoMatch, {}, 2}}));
    // The spelling met first is the one kept, here from y1.mp3. The lookup below finds it at index
    // 2 with the other case.
    EXPECT_EQ(Names(*F->ListNieuwe), (std::vector<std::string>{"KESTREL", "MARA.MP3", "BJ\xF6RK"}));
    EXPECT_EQ(F->ListNieuwe->Items.IndexOf("BJ\xD6RK"), 2);
    EXPECT_TRUE(F->pnlNieuwe->Visible());
    EXPECT_EQ(F->Details->Lines.Count(), 1);
    EXPECT_EQ(LastDetailsLine(), LineNewFolders);
    EXPECT_FALSE(F->btnVerplaats->Enabled());
}

TEST_F(RefreshSortTest, WithFoldersOnlyArtistsThatFitNoneAreProposed)
{
    Folder("Harbor");
    Folder("Tides");
    Mp3("a.mp3", "Kestrel");
    Mp3("b.mp3", "Harbour");
    Mp3("Mara.mp3", "");

    F->btnSorterenClick(nullptr);

    // HARBOUR has a folder above the setting; MARA.MP3 names a file, not an artist.
    EXPECT_EQ(Names(*F->ListNieuwe), std::vector<std::string>{"KESTREL"});
    EXPECT_EQ(Rows(*F->Status), (std::vector<Row>{{Src("b.mp3"), {"66.6666666666667", Dest("Harbor")}, 1}}));
    EXPECT_EQ(LastDetailsLine(), LineNewFolders);
    EXPECT_TRUE(F->btnVerplaats->Enabled());
}

TEST_F(RefreshSortTest, NoSourceFilesGivesTheNoMatchRowAndNoPanel)
{
    Folder("Mara");
    F->btnSorterenClick(nullptr);
    EXPECT_EQ(Rows(*F->Status), (std::vector<Row>{{NoMatch, {}, 2}}));
    EXPECT_FALSE(F->pnlNieuwe->Visible());
    EXPECT_EQ(F->Details->Lines.Count(), 1);
    EXPECT_EQ(LastDetailsLine(), LineNothingFound);
    EXPECT_FALSE(F->btnVerplaats->Enabled());

    // Short keys take no part either.
    Mp3("x.mp3", "ABC");
    // Sorts again in the same window: still one row, so the previous result was cleared and not
    // added to.
    F->btnSorterenClick(nullptr);
    EXPECT_EQ(Rows(*F->Status), (std::vector<Row>{{NoMatch, {}, 2}}));
    EXPECT_EQ(LastDetailsLine(), LineNothingFound);
}

TEST_F(RefreshSortTest, AbortDuringTheMatchingKeepsTheFlagAndEndsTheSort)
{
    Folder("Mara");
    Mp3("m.mp3", "Mara");
    MemoLineRecorder details(*F->Details);
    // Waits for the matching phase, as an abort during the refresh would test something else. The
    // prefix compared is 14 characters long, blank included.
    details.OnLine = [this](const std::string& line) {
        if (line.compare(0, 14, "Now searching ") == 0)
            F->imgannulerenClick(nullptr);
    };
    F->btnSorterenClick(nullptr);
    EXPECT_TRUE(AbortFlag);
    // The abort comes before any folder is matched, so the sort ends as if nothing had been found,
    // with its controls usable again.
    EXPECT_EQ(Rows(*F->Status), (std::vector<Row>{{NoMatch, {}, 2}}));
    EXPECT_EQ(LastDetailsLine(), LineNothingFound);
    EXPECT_TRUE(F->btnSorteren->Enabled());
    EXPECT_FALSE(SortBusy);
}

// The destination box changed while the sort matches (its refresh enables the box again): the
// plan is made below the root the sort started with.
TEST_F(RefreshSortTest, SortKeepsTheRootItStartedWith)
{
    Folder("Mara");
    Folder("Tides");
    Mp3("m.mp3", "Mara");
    Percentage = 100;
    MemoLineRecorder details(*F->Details);
    details.OnLine = [this](const std::string& line) {
        // Points the box at the parent folder. Below that root the path would be the temporary
        // folder's name followed by Mara, which cannot score 100, so the expected row depends on
        // the old root.
        if (line.compare(0, 14, "Now searching ") == 0)
            F->edtDestination->SetText(ExtractFileDir(Destination.Path()));
    };
    F->btnSorterenClick(nullptr);
    EXPECT_EQ(Rows(*F->Status), (std::vector<Row>{{Src("m.mp3"), {"100", Dest("Mara")}, 1}}));
    EXPECT_EQ(Names(*F->ListNieuwe), std::vector<std::string>{"MARA"});
}

// Closing the window during a sort: the matching stops and nothing more is read.
TEST_F(RefreshSortTest, ClosingDuringTheSortEndsIt)
{
    Folder("Mara");
    Mp3("m.mp3", "Mara");
    MemoLineRecorder details(*F->Details);
    details.OnLine = [this](const std::string& line) {
        if (line.compare(0, 14, "Now searching ") == 0)
            F->imgExitClick(nullptr);
    };
    F->btnSorterenClick(nullptr);
    EXPECT_TRUE(Closing);
    EXPECT_TRUE(AbortFlag);
    EXPECT_EQ(Rows(*F->Status), (std::vector<Row>{{NoMatch, {}, 2}}));
    details.OnLine = nullptr;
    // Nothing starts any more.
    F->Refresh();
    F->btnSorterenClick(nullptr);
    // A refresh that started would have cleared this flag, so its being set shows that neither
    // call got that far.
    EXPECT_TRUE(AbortFlag);
    EXPECT_EQ(Rows(*F->Status), (std::vector<Row>{{NoMatch, {}, 2}}));
}

TEST_F(RefreshSortTest, SortDoesNothingWhileASortOrMoveRuns)
{
    Folder("Mara");
    Mp3("m.mp3", "Mara");
    // A row that was not made by this sort: it must survive, since a sort that started would clear
    // the list.
    F->Status->Add("C:\\In\\earlier.mp3", {"100", "C:\\Out\\Mara"}, 1);
    SortBusy = true;
    F->btnSorterenClick(nullptr);
    EXPECT_EQ(F->Status->Count(), 1);
    // No file was listed, so the sort stopped before its refresh and not just before the matching.
    EXPECT_EQ(F->ListSource->Count(), 0);
    SortBusy = false;
}

TEST_F(RefreshSortTest, PlanPopupNeverRemovesTheFirstRow)
{
    for (const char* file : {"C:\\In\\a.mp3", "C:\\In\\b.mp3", "C:\\In\\c.mp3"})
        F->Status->Add(file, {"100", "C:\\Out\\A"}, 1);
    F->btnVerplaats->SetEnabled(true);

    F->Status->SetItemIndex(0);
    F->StatusPopUpPopup(nullptr);
    EXPECT_FALSE(F->Verwijderen1->Enabled);
    // Called directly although the menu item is disabled, because the handler has to refuse the
    // first row by itself.
    F->Verwijderen1Click(nullptr);
    EXPECT_EQ(F->Status->Count(), 3);

    // No row is selected, so there is nothing to remove.
    F->Status->SetItemIndex(-1);
    F->StatusPopUpPopup(nullptr);
    EXPECT_FALSE(F->Verwijderen1->Enabled);

    F->Status->SetItemIndex(2);
    SortBusy = true;
    F->StatusPopUpPopup(nullptr);
    EXPECT_FALSE(F->Verwijderen1->Enabled) << "no row goes while the plan is filled or walked";
    // With SortBusy set, the handler refuses a row that it would otherwise remove, as the same row
    // 2 does go further down.
    F->Verwijderen1Click(nullptr);
    EXPECT_EQ(F->Status->Count(), 3);
    SortBusy = false;

    F->StatusPopUpPopup(nullptr);
    EXPECT_TRUE(F->Verwijderen1->Enabled);
    F->Verwijderen1Click(nullptr);
    // Only the selected third row went; the second is still in its place.
    EXPECT_EQ(Rows(*F->Status)[1].caption, "C:\\In\\b.mp3");
    EXPECT_EQ(F->Status->Count(), 2);
    // The plan still has rows, so it can still be moved.
    EXPECT_TRUE(F->btnVerplaats->Enabled());
}

// ---- New folders

TEST_F(RefreshSortTest, CreateMakesMissingFoldersAndSkipsExistingOnes)
{
    Folder("Mara");
    // The existing folder stands between two new names, so that skipping it must not end the loop.
    for (const char* name : {"KESTREL", "Mara", "LENA VORN"})
        F->ListNieuwe->Items.Add(name);
    F->pnlNieuwe->Show();

    F->OkClick(nullptr);

    EXPECT_TRUE(DirectoryExists(Dest("KESTREL")));
    EXPECT_TRUE(DirectoryExists(Dest("LENA VORN")));
    EXPECT_FALSE(F->pnlNieuwe->Visible());
    // Creating folders leaves the names in the list; only the panel closes.
    EXPECT_EQ(F->ListNieuwe->Items.Count(), 3);
}

TEST_F(RefreshSortTest, CreateStopsAtAFolderThatCannotBeMade)
{
    // The destination is gone: the first name fails and the loop ends there.
    F->edtDestination->SetText(Destination / "gone");
    F->ListNieuwe->Items.Add("KESTREL");
    F->pnlNieuwe->Show();
    // The error leaves the handler before it hides the panel, so the names stay in view. The
    // missing destination is not created along the way.
    EXPECT_THROW(F->OkClick(nullptr), EInOutError);
    EXPECT_TRUE(F->pnlNieuwe->Visible());
    EXPECT_FALSE(DirectoryExists(Destination / "gone"));
}

TEST_F(RefreshSortTest, CreateRefusesNamesThatAreNoPlainFolderName)
{
    // The destination lies one level deeper here, so that a name starting with "..\\" would end up
    // inside the temporary folder, where the check at the end can see it.
    ASSERT_TRUE(CreateDirectoryA((Destination / "inner").c_str(), nullptr));
    F->edtDestination->SetText(Destination / "inner");
    const char* unsafe[] = {"..\\ESCAPE", "SUB\\DIR", "CON",    "NUL.MP3",
                            "WHAT?",      "TRAIL.",   "TRAIL ", "C:ROOT"};
    for (const char* name : unsafe) {
        SCOPED_TRACE(name);
        F->ListNieuwe->Items.Clear();
        // The names are handled in order: BEFORE is made, the bad name raises, and AFTER is not
        // reached. From the second round on BEFORE already exists and is skipped.
        F->ListNieuwe->Items.Add("BEFORE");
        F->ListNieuwe->Items.Add(name);
        F->ListNieuwe->Items.Add("AFTER");
        F->pnlNieuwe->Show();
        EXPECT_THROW(F->OkClick(nullptr), EInOutError);
        EXPECT_TRUE(F->pnlNieuwe->Visible());
        EXPECT_TRUE(DirectoryExists(Destination / "inner\\BEFORE"));
        EXPECT_FALSE(DirectoryExists(Destination / "inner\\AFTER"));
    }
    EXPECT_FALSE(DirectoryExists(Destination / "ESCAPE"));
    // For "SUB\\DIR" not even the first part may be made.
    EXPECT_FALSE(DirectoryExists(Destination / "inner\\SUB"));
}

TEST_F(RefreshSortTest, DeleteAndCloseOfTheNewFolderPanel)
{
    for (const char* name : {"KESTREL", "MARA"})
        F->ListNieuwe->Items.Add(name);
    // Without a selected name the button does nothing.
    F->btnNieuweWissenClick(nullptr);
    EXPECT_EQ(F->ListNieuwe->Items.Count(), 2) << "nothing selected";
    F->ListNieuwe->SetItemIndex(0);
    F->btnNieuweWissenClick(nullptr);
    EXPECT_EQ(Names(*F->ListNieuwe), std::vector<std::string>{"MARA"});

    F->pnlNieuwe->Show();
    F->imgCloseNieuweClick(nullptr);
    EXPECT_FALSE(F->pnlNieuwe->Visible());
}

} // namespace
