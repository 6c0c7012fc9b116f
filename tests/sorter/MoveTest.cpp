// "Move files" on real temporary trees under a private settings key: small files, doubles by
// setting, the order of a file's rows, folders and files that are gone or held open, Abort, the
// busy flag, the closing refresh and sort; the source list's menu, the doubles search, and the
// automatic sort's ticks that run the sort and the move.
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Convert.h"
#include "FileUtils.h"
#include "SorterTestSupport.h"
#include "TaggedMp3.h"
#include "TempDir.h"
#include "main.h"
#include "main_schedule.h"
#include "main_settings.h"
#include "main_state.h"

namespace
{
const char* const kNoMatchRow = "No corresponding artists found";

std::string Content(const std::string& path)
{
    return TempDir::Exists(path) ? TempDir::ReadFile(path) : std::string("<missing>");
}

class MoveTest : public ::testing::Test
{
  protected:
    static void SetUpTestSuite() { SetUpSorterApplication(false); }

    void SetUp() override
    {
        for (const char* folder :
             {"Source", "Music", "Music\\Amra", "Music\\Mara", "Music\\Tides", "Doubles"})
            ASSERT_TRUE(CreateDirectoryA((Root / folder).c_str(), nullptr)) << folder;
        Key.SetText("Source", SourceDir());
        Key.SetText("Destination", Root / "Music");
        Key.SetText("DoubleDir", Root / "Doubles");
        AbortFlag = false;
        RefreshBusy = false;
        SortBusy = false;
        Application->CreateForm(&frmMain);
        // The test drives the window itself; no start-up refresh or automatic sort in between.
        frmMain->startupTimer->SetEnabled(false);
        frmMain->AutoTimer->SetEnabled(false);
        Percentage = 37;
        MoveFile = true;
        RemoveFile = false;
        doDelFile = false;
        delFileSize = 512;
    }

    void TearDown() override
    {
        delete frmMain;
        frmMain = nullptr;
        Application->HandleMessages();
    }

    std::string SourceDir() const { return Root / "Source"; }
    std::string Src(const std::string& name) const { return SourceDir() + "\\" + name; }
    std::string Music(const std::string& path) const { return Root / "Music" + "\\" + path; }
    std::string Doubles(const std::string& name) const { return Root / "Doubles" + "\\" + name; }

    // A source file tagged with the artist; returns its bytes.
    std::string PutSource(const std::string& name, const std::string& artist, size_t size = 4096)
    {
        const std::string bytes = TaggedMp3(artist, "Title of " + name, size);
        TempDir::WriteFile(Src(name), bytes);
        return bytes;
    }

    // Plan rows as the sort writes them: the file, the percentage, the folder.
    void Plan(const std::vector<std::pair<std::string, std::string>>& rows)
    {
        frmMain->Status->Clear();
        for (const auto& [file, folder] : rows)
            frmMain->Status->Add(file, {"100", folder}, 1);
    }

    void Move() { frmMain->btnVerplaatsClick(frmMain->btnVerplaats); }
    void Sort() { frmMain->btnSorterenClick(frmMain->btnSorteren); }

    static void RemoveTree(const std::string& folder)
    {
        WIN32_FIND_DATAA entry;
        HANDLE find = FindFirstFileA((folder + "\\*").c_str(), &entry);
        if (find != INVALID_HANDLE_VALUE) {
            do {
                DeleteFileA((folder + "\\" + entry.cFileName).c_str());
            } while (FindNextFileA(find, &entry));
            FindClose(find);
        }
        RemoveDirectoryA(folder.c_str());
    }

    using Rows = std::vector<std::pair<std::string, std::string>>;
    Rows PlanRows() const
    {
        std::vector<std::pair<std::string, std::string>> rows;
        for (int i = 0; i < frmMain->Status->Count(); ++i) {
            const TListItem& item = frmMain->Status->Item(i);
            rows.emplace_back(item.Caption, item.SubItems.size() > 1 ? item.SubItems[1] : "");
        }
        return rows;
    }

    TempDir Root;
    PrivateSettingsKey Key;
};

TEST_F(MoveTest, SmallFilesAreDeletedBelowTheLimitOnlyWhenAsked)
{
    struct Case {
        const char* what;
        size_t size;
        bool held;
        bool deleteSmall;
        int limitKB;
        enum { Deleted, Moved, Stays } outcome;
    };
    const Case cases[] = {
        {"one byte below 512 KB", 524287, false, true, 512, Case::Deleted},
        {"exactly 512 KB", 524288, false, true, 512, Case::Moved},
        {"small but held open", 1000, true, true, 512, Case::Stays},
        {"empty, deletion off", 0, false, false, 512, Case::Moved},
        {"small, limit 0", 1000, false, true, 0, Case::Moved},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string name = std::string("small") + std::to_string(c.size) + ".mp3";
        const std::string bytes(c.size, 'x');
        TempDir::WriteFile(Src(name), bytes);
        doDelFile = c.deleteSmall;
        delFileSize = c.limitKB;
        Plan({{Src(name), Music("Mara")}});
        {
            std::unique_ptr<HeldFile> hold(c.held ? new HeldFile(Src(name)) : nullptr);
            Move();
        }
        EXPECT_EQ(TempDir::Exists(Src(name)), c.outcome == Case::Stays);
        EXPECT_EQ(Content(Music("Mara\\" + name)), c.outcome == Case::Moved ? bytes : "<missing>");
        DeleteFileA(Src(name).c_str());
        DeleteFileA(Music("Mara\\" + name).c_str());
    }
}

TEST_F(MoveTest, DoublesFollowTheSettings)
{
    struct Case {
        const char* what;
        bool moveFile;
        bool removeFile;
        const char* alreadyInDoubles; // nullptr: none; "same": the same bytes; other: those bytes
        const char* endsIn;           // "Doubles", "B", "gone" or "Source"
        bool sameBytesInA = false;    // the file in A holds the source's bytes, not another song's
    };
    const Case cases[] = {
        {"to the doubles folder", true, false, nullptr, "Doubles"},
        {"deleted: the same bytes are in A", false, true, nullptr, "gone", true},
        // Another song of that name in A is no double to delete: the next row has its turn.
        {"not deleted: other bytes in A", false, true, nullptr, "B"},
        {"neither: the next row's folder takes it", false, false, nullptr, "B"},
        // An earlier double of that name is never overwritten: the next row has its turn.
        {"doubles folder holds another file of that name", true, false, "earlier double", "B"},
        {"doubles folder holds the same file", true, false, "same", "gone"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string bytes = PutSource("song.mp3", "Mara");
        const std::string inA = c.sameBytesInA ? bytes : "kept in A";
        TempDir::WriteFile(Music("Amra\\song.mp3"), inA);
        std::string inDoubles = "<missing>";
        if (c.alreadyInDoubles) {
            inDoubles = std::string(c.alreadyInDoubles) == "same" ? bytes : c.alreadyInDoubles;
            TempDir::WriteFile(Doubles("song.mp3"), inDoubles);
        }
        MoveFile = c.moveFile;
        RemoveFile = c.removeFile;
        Sort();
        ASSERT_EQ(PlanRows(), (Rows{{Src("song.mp3"), Music("Amra")}, {Src("song.mp3"), Music("Mara")}}));
        Move();

        const std::string endsIn = c.endsIn;
        EXPECT_EQ(Content(Music("Amra\\song.mp3")), inA);
        EXPECT_EQ(TempDir::Exists(Src("song.mp3")), endsIn == "Source");
        EXPECT_EQ(Content(Music("Mara\\song.mp3")), endsIn == "B" ? bytes : "<missing>");
        EXPECT_EQ(Content(Doubles("song.mp3")), endsIn == "Doubles" ? bytes : inDoubles);
        for (const std::string& path :
             {Src("song.mp3"), Music("Amra\\song.mp3"), Music("Mara\\song.mp3"), Doubles("song.mp3")})
            DeleteFileA(path.c_str());
    }
}

TEST_F(MoveTest, WithoutADoublesFolderADoubleStaysForItsNextRow)
{
    const std::string name = "kadrelle-double-" + std::to_string(GetCurrentProcessId()) + ".mp3";
    const std::string bytes = PutSource(name, "Mara");
    TempDir::WriteFile(Music("Amra\\" + name), "kept in A");
    DoubleDir.clear();
    Plan({{Src(name), Music("Amra")}, {Src(name), Music("Mara")}});
    Move();
    EXPECT_EQ(Content(Music("Mara\\" + name)), bytes);
    EXPECT_EQ(Content(Music("Amra\\" + name)), "kept in A");
    EXPECT_FALSE(TempDir::Exists("\\" + name)) << "nothing goes to the root of the drive";
    DeleteFileA(("\\" + name).c_str());
}

TEST_F(MoveTest, ALimitBeyondTheOptionsRangeCountsInFull)
{
    // 4,194,305 KB is past what 32 bits of bytes hold: the limit must not wrap round to 1 KB.
    const std::string bytes = PutSource("song.mp3", "Mara", 2048);
    doDelFile = true;
    delFileSize = 4194305;
    Plan({{Src("song.mp3"), Music("Mara")}});
    Move();
    EXPECT_FALSE(TempDir::Exists(Src("song.mp3")));
    EXPECT_FALSE(TempDir::Exists(Music("Mara\\song.mp3")));
}

TEST_F(MoveTest, TheFirstRowWhoseFolderExistsDecides)
{
    // MARA reaches Amra (61.25) and Mara (100): the sort plans both, Amra first.
    const std::string first = PutSource("first.mp3", "Mara");
    Sort();
    ASSERT_EQ(PlanRows(), (Rows{{Src("first.mp3"), Music("Amra")}, {Src("first.mp3"), Music("Mara")}}));
    Move();
    EXPECT_EQ(Content(Music("Amra\\first.mp3")), first);
    EXPECT_FALSE(TempDir::Exists(Music("Mara\\first.mp3")));
    EXPECT_FALSE(TempDir::Exists(Src("first.mp3")));

    // A planned folder removed before the move: its row is passed over and the next one decides.
    const std::string second = PutSource("second.mp3", "Mara");
    RemoveTree(Music("Amra"));
    Plan({{Src("second.mp3"), Music("Amra")}, {Src("second.mp3"), Music("Mara")}});
    Move();
    EXPECT_EQ(Content(Music("Mara\\second.mp3")), second);
    EXPECT_FALSE(TempDir::Exists(Music("Amra")));
    EXPECT_FALSE(TempDir::Exists(Src("second.mp3")));
}

TEST_F(MoveTest, AFileHeldOpenStaysAndKeepsItsRow)
{
    const std::string bytes = PutSource("playing.mp3", "Mara");
    PutSource("idle.mp3", "Mara");
    Plan({{Src("idle.mp3"), Music("Mara")}, {Src("playing.mp3"), Music("Mara")}});
    {
        HeldFile player(Src("playing.mp3"));
        Move();
    }
    EXPECT_EQ(Content(Src("playing.mp3")), bytes);
    EXPECT_FALSE(TempDir::Exists(Music("Mara\\playing.mp3")));
    EXPECT_TRUE(TempDir::Exists(Music("Mara\\idle.mp3")));
}

// A source tree inside the destination tree: a file already lying in its planned folder is no
// double of itself, whatever the settings say about doubles.
TEST_F(MoveTest, AFileAlreadyInItsFolderStaysThere)
{
    for (const bool moveFile : {true, false}) {
        SCOPED_TRACE(moveFile ? "doubles moved" : "doubles deleted");
        MoveFile = moveFile;
        RemoveFile = true;
        const std::string bytes = TaggedMp3("Mara", "Home", 4096);
        TempDir::WriteFile(Music("Mara\\home.mp3"), bytes);
        Plan({{Music("Mara\\home.mp3"), Music("Mara")}, {Music("Mara\\home.mp3"), Music("Amra")}});
        Move();
        EXPECT_EQ(Content(Music("Mara\\home.mp3")), bytes);
        EXPECT_FALSE(TempDir::Exists(Music("Amra\\home.mp3")));
        EXPECT_FALSE(TempDir::Exists(Doubles("home.mp3")));
    }
}

// A double bound for a doubles folder that does not exist ends the move at that row; the
// application's handler then refreshes and re-enables the window, and the next move works.
TEST_F(MoveTest, AMissingDoublesFolderStopsTheMoveAtThatRow)
{
    const std::string dup = PutSource("dup.mp3", "Mara");
    const std::string later = PutSource("later.mp3", "Mara");
    TempDir::WriteFile(Music("Mara\\dup.mp3"), "already here");
    DoubleDir = AnsiToWide(Root / "NoSuchFolder");
    Plan({{Src("dup.mp3"), Music("Mara")}, {Src("later.mp3"), Music("Mara")}});
    frmMain->btnVerplaats->SetEnabled(true);
    // Clicked as a user would, so the failure takes the window's own exception path.
    SendMessageA(frmMain->btnVerplaats->Handle(), BM_CLICK, 0, 0);
    Application->HandleMessages();

    EXPECT_EQ(Content(Src("dup.mp3")), dup);
    EXPECT_EQ(Content(Src("later.mp3")), later) << "rows after the failing one are not processed";
    EXPECT_EQ(Content(Music("Mara\\dup.mp3")), "already here");
    EXPECT_FALSE(SortBusy);
    EXPECT_TRUE(frmMain->btnSorteren->Enabled());

    DoubleDir = AnsiToWide(Root / "Doubles");
    Plan({{Src("dup.mp3"), Music("Mara")}, {Src("later.mp3"), Music("Mara")}});
    Move();
    EXPECT_EQ(Content(Doubles("dup.mp3")), dup);
    EXPECT_EQ(Content(Music("Mara\\later.mp3")), later);
}

TEST_F(MoveTest, AbortBeforeTheMoveLeavesEveryFileButRebuildsThePlan)
{
    const std::string bytes = PutSource("song.mp3", "Mara");
    Plan({{Src("song.mp3"), Music("Mara")}});
    AbortFlag = true;
    Move();
    EXPECT_EQ(Content(Src("song.mp3")), bytes);
    EXPECT_FALSE(TempDir::Exists(Music("Mara\\song.mp3")));
    // The closing refresh and sort ran: the plan is there again and the move may start.
    EXPECT_EQ(frmMain->Details->Lines.Count(), 0);
    EXPECT_EQ(PlanRows(), (Rows{{Src("song.mp3"), Music("Amra")}, {Src("song.mp3"), Music("Mara")}}));
    EXPECT_TRUE(frmMain->btnVerplaats->Enabled());
}

TEST_F(MoveTest, AbortClickedWhileTheMoveLetsMessagesThroughStopsIt)
{
    const std::string bytes = PutSource("song.mp3", "Mara");
    Plan({{Src("song.mp3"), Music("Mara")}});
    // The Abort picture is clicked while the move handles pending messages before its first row.
    const TNotifyEvent dragTimer = frmMain->mouseTimer->OnTimer;
    frmMain->mouseTimer->OnTimer = [](TObject*) {
        if (frmMain->Details->Lines.Count() > 0 &&
            frmMain->Details->Lines[0] == "The files are now being placed in their matching folder")
            frmMain->imgannulerenClick(nullptr);
    };
    // Past the message throttle, with the drag timer's tick waiting.
    Sleep(2 * TApplication::ProcessMessagesInterval + 10);
    Move();
    frmMain->mouseTimer->OnTimer = dragTimer;
    EXPECT_EQ(Content(Src("song.mp3")), bytes);
    EXPECT_FALSE(TempDir::Exists(Music("Mara\\song.mp3")));
    EXPECT_EQ(frmMain->Details->Lines.Count(), 0);
}

// Closing the window while the move runs: the move stops before its next row, and the refresh and
// sort that would show what is left do not run on the closing window.
TEST_F(MoveTest, ClosingTheWindowDuringTheMoveEndsItWithoutTheClosingSort)
{
    const std::string first = PutSource("first.mp3", "Mara");
    const std::string second = PutSource("second.mp3", "Mara");
    Plan({{Src("first.mp3"), Music("Mara")}, {Src("second.mp3"), Music("Mara")}});
    const TNotifyEvent dragTimer = frmMain->mouseTimer->OnTimer;
    frmMain->mouseTimer->OnTimer = [](TObject*) {
        if (frmMain->Details->Lines.Count() > 0 &&
            frmMain->Details->Lines[0] == "The files are now being placed in their matching folder")
            frmMain->imgExitClick(nullptr);
    };
    Sleep(2 * TApplication::ProcessMessagesInterval + 10);
    Move();
    frmMain->mouseTimer->OnTimer = dragTimer;
    EXPECT_TRUE(Closing);
    EXPECT_EQ(Content(Src("first.mp3")), first);
    EXPECT_EQ(Content(Src("second.mp3")), second);
    // The closing refresh would have cleared the stop and listed the sources; the closing sort
    // would have made a plan of its own.
    EXPECT_TRUE(AbortFlag);
    EXPECT_EQ(frmMain->ListSource->Count(), 0);
    EXPECT_EQ(PlanRows(), (Rows{{Src("first.mp3"), Music("Mara")}, {Src("second.mp3"), Music("Mara")}}));
    EXPECT_FALSE(SortBusy);
}

TEST_F(MoveTest, NothingHappensWhileASortOrMoveRuns)
{
    const std::string bytes = PutSource("song.mp3", "Mara");
    Plan({{Src("song.mp3"), Music("Mara")}});
    frmMain->Details->Lines.Clear();
    frmMain->Details->Lines.Add("a sort is running");
    SortBusy = true;
    Move();
    SortBusy = false;
    EXPECT_EQ(Content(Src("song.mp3")), bytes);
    EXPECT_EQ(frmMain->Details->Lines[0], "a sort is running");
    EXPECT_EQ(frmMain->Status->Count(), 1);
}

TEST_F(MoveTest, TheClosingSortShowsWhatIsLeft)
{
    PutSource("mara.mp3", "Mara");
    const std::string held = PutSource("held.mp3", "Tides");
    PutSource("nobody.mp3", "Qwxyz");
    Sort();
    ASSERT_EQ(PlanRows(), (Rows{{Src("held.mp3"), Music("Tides")},
                                {Src("mara.mp3"), Music("Amra")},
                                {Src("mara.mp3"), Music("Mara")}}));
    {
        HeldFile player(Src("held.mp3"));
        // The closing refresh leaves a file in use out of the source list, so the plan it builds
        // while the file is held names only what is left that can move.
        Move();
        EXPECT_EQ(frmMain->Status->Count(), 1);
        EXPECT_EQ(frmMain->Status->Item(0).Caption, kNoMatchRow);
        EXPECT_FALSE(frmMain->btnVerplaats->Enabled());
    }
    EXPECT_TRUE(TempDir::Exists(Music("Amra\\mara.mp3")));
    EXPECT_EQ(Content(Src("held.mp3")), held);
    EXPECT_TRUE(TempDir::Exists(Src("nobody.mp3")));
    EXPECT_EQ(frmMain->Details->Lines.Count(), 0);
    EXPECT_EQ(frmMain->lblActive->Caption(), "Status");
    EXPECT_FALSE(SortBusy);

    // Released, the held file is planned again by the next sort and moves with the next move.
    Sort();
    EXPECT_EQ(PlanRows(), (Rows{{Src("held.mp3"), Music("Tides")}}));
    Move();
    EXPECT_EQ(Content(Music("Tides\\held.mp3")), held);
}

class SourceMenuTest : public MoveTest
{
  protected:
    // Selects the source list's row of that file after a refresh; -1 clears the selection.
    void Select(const std::string& file)
    {
        frmMain->Refresh();
        int index = -1;
        for (int i = 0; i < frmMain->ListSource->Count(); ++i)
            if (frmMain->ListSource->Item(i).Caption == file)
                index = i;
        frmMain->ListSource->SetItemIndex(index);
    }
    void Popup() { frmMain->SourcePopupMenu->OnPopup(frmMain->SourcePopupMenu); }
    TMenuItem& ToDoubles() { return *frmMain->Verplaatsennaardubbelebestanden; }
    TMenuItem& Delete() { return *frmMain->Verwijderen; }
};

TEST_F(SourceMenuTest, ItemsAreEnabledByWhatExists)
{
    PutSource("song.mp3", "Mara");
    Select("");
    Popup();
    EXPECT_FALSE(ToDoubles().Enabled);
    EXPECT_FALSE(Delete().Enabled);
    // With nothing selected, the shortcut keys find their items disabled and do nothing.
    EXPECT_TRUE(frmMain->SourcePopupMenu->IsShortCut(ShortCut(VK_DELETE, 0)));
    EXPECT_TRUE(frmMain->SourcePopupMenu->IsShortCut(ShortCut(VK_DELETE, ssShift)));
    EXPECT_TRUE(TempDir::Exists(Src("song.mp3")));

    Select(Src("song.mp3"));
    Popup();
    EXPECT_TRUE(ToDoubles().Enabled);
    EXPECT_TRUE(Delete().Enabled);

    DoubleDir = AnsiToWide(Root / "NoSuchFolder");
    DeleteFileA(Src("song.mp3").c_str());
    Popup();
    EXPECT_FALSE(ToDoubles().Enabled);
    EXPECT_FALSE(Delete().Enabled);
}

TEST_F(SourceMenuTest, MoveToDoublesAndDelete)
{
    const std::string song = PutSource("song.mp3", "Mara");
    PutSource("other.mp3", "Mara");
    Select(Src("song.mp3"));
    ToDoubles().Click();
    EXPECT_EQ(Content(Doubles("song.mp3")), song);
    EXPECT_FALSE(TempDir::Exists(Src("song.mp3")));
    ASSERT_EQ(frmMain->ListSource->Count(), 1) << "the list is refreshed";

    Select(Src("other.mp3"));
    Delete().Click();
    EXPECT_FALSE(TempDir::Exists(Src("other.mp3")));
    EXPECT_EQ(frmMain->ListSource->Count(), 0);
}

// A selected file whose name changed since the list was made (its letter case alone, which a case-
// blind lookup of the old name still finds) is not there as its row spells it: the menu offers no
// "Delete", and neither item acts on the file.
TEST_F(SourceMenuTest, AFileRenamedSinceTheListIsLeftAlone)
{
    // In two steps: Wine keeps a name's letter case through a rename to the same name.
    const auto rename = [&](const std::string& from, const std::string& to) {
        ASSERT_TRUE(MoveFileA(Src(from).c_str(), Src("renaming").c_str()));
        ASSERT_TRUE(MoveFileA(Src("renaming").c_str(), Src(to).c_str()));
    };
    const std::string song = PutSource("song.mp3", "Mara");
    for (const bool toDoubles : {true, false}) {
        SCOPED_TRACE(toDoubles ? "Move file to double folder" : "Delete");
        Select(Src("song.mp3"));
        rename("song.mp3", "SONG.mp3");
        ASSERT_EQ(TempDir::Entries(SourceDir()), std::vector<std::string>{"SONG.mp3"});
        Popup();
        EXPECT_TRUE(ToDoubles().Enabled);
        EXPECT_FALSE(Delete().Enabled);
        // The handlers themselves, as a shortcut key would reach them.
        if (toDoubles)
            frmMain->VerplaatsennaardubbelebestandenClick(&ToDoubles());
        else
            frmMain->VerwijderenClick(&Delete());
        EXPECT_EQ(TempDir::Entries(SourceDir()), std::vector<std::string>{"SONG.mp3"});
        EXPECT_EQ(Content(Src("SONG.mp3")), song);
        EXPECT_EQ(TempDir::Entries(Root / "Doubles"), std::vector<std::string>{});
        rename("SONG.mp3", "song.mp3");
    }
}

TEST_F(SourceMenuTest, AnEarlierDoubleIsNotOverwritten)
{
    const std::string song = PutSource("song.mp3", "Mara");
    TempDir::WriteFile(Doubles("song.mp3"), "earlier double");
    Select(Src("song.mp3"));
    ToDoubles().Click();
    EXPECT_EQ(Content(Doubles("song.mp3")), "earlier double");
    EXPECT_EQ(Content(Src("song.mp3")), song);
}

TEST_F(MoveTest, TheDoublesSearchListsPairsOfAlikeFilesBothWays)
{
    TempDir::WriteFile(Music("Mara\\one.mp3"), TaggedMp3("Mara", "Harbour lights"));
    TempDir::WriteFile(Music("Amra\\two.mp3"), TaggedMp3("Mara", "Harbour lights"));
    TempDir::WriteFile(Music("Tides\\three.mp3"), TaggedMp3("Tides", "Harbour lights"));
    frmMain->btnFindDoublesClick(nullptr);
    ASSERT_EQ(frmMain->ListDoubles->Count(), 2);
    EXPECT_EQ(frmMain->ListDoubles->Item(0).Caption, Music("Amra\\two.mp3"));
    EXPECT_EQ(frmMain->ListDoubles->Item(0).SubItems,
              (std::vector<std::string>{"Mara", "Harbour lights", Music("Mara\\one.mp3"), "Mara",
                                        "Harbour lights"}));
    EXPECT_EQ(frmMain->ListDoubles->Item(1).Caption, Music("Mara\\one.mp3"));
    EXPECT_EQ(frmMain->lblActive->Caption(), "Searching doubles");
    EXPECT_TRUE(frmMain->ListDoubles->Visible());
    EXPECT_EQ(frmMain->Details->Lines[0],
              "In the view above are the files which are double if there are any you "
              "can move them by pressing move doubles");
}

// ---- The automatic sort: AutoTimer's ticks on the window's own sort and move.

class AutoSortTest : public MoveTest
{
  protected:
    void SetUp() override
    {
        MoveTest::SetUp();
        AutoTime = EncodeTime(0, 10, 0, 0);
    }
    void Tick() { frmMain->AutoTimerTimer(frmMain->AutoTimer); }
    // The last automatic run ended an interval and a second ago.
    void Due() { LastAutoSort = Now() - AutoTime - OneSecond; }
    static constexpr TDateTime OneSecond = 1.0 / 86400;
};

TEST_F(AutoSortTest, ADueTickSortsMovesAndNotesTheTime)
{
    const std::string bytes = PutSource("song.mp3", "Tides");
    frmMain->Refresh();
    LastAutoSort = Now() - AutoTime + 30 * OneSecond;
    const TDateTime notDue = LastAutoSort;
    Tick();
    EXPECT_TRUE(TempDir::Exists(Src("song.mp3"))) << "not due yet";
    EXPECT_EQ(LastAutoSort, notDue);

    Due();
    const TDateTime before = Now();
    Tick();
    EXPECT_EQ(Content(Music("Tides\\song.mp3")), bytes);
    EXPECT_FALSE(TempDir::Exists(Src("song.mp3")));
    EXPECT_GE(LastAutoSort, before);
    EXPECT_LE(LastAutoSort, Now());
    // What is left: nothing to move, an empty source list.
    EXPECT_EQ(PlanRows(), (Rows{{kNoMatchRow, ""}}));
    EXPECT_EQ(frmMain->ListSource->Count(), 0);
}

TEST_F(AutoSortTest, ATickDuringASortOrAMoveStartsNothing)
{
    const struct {
        const char* lineDuringRun;
        bool moving;
    } cases[] = {{"Now searching for folders", false}, {"The files are now being placed", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lineDuringRun);
        PutSource("song.mp3", "Tides");
        frmMain->Refresh();
        if (c.moving)
            Sort();
        Due();
        const TDateTime lastRun = LastAutoSort;
        int ticks = 0;
        {
            MemoLineRecorder details(*frmMain->Details);
            details.OnLine = [&](const std::string& line) {
                if (line.rfind(c.lineDuringRun, 0) == 0) {
                    Tick();
                    ++ticks;
                }
            };
            if (c.moving)
                Move();
            else
                Sort();
        }
        EXPECT_GE(ticks, 1);
        EXPECT_EQ(LastAutoSort, lastRun) << "a tick that ran would have noted its time";
        DeleteFileA(Music("Tides\\song.mp3").c_str());
        DeleteFileA(Src("song.mp3").c_str());
    }
}

// Abort while the automatic sort matches: with no plan row made yet the run ends there; with one
// made ("Move files" enabled by it) the move of the same tick still runs but, the stop holding,
// moves nothing, and its closing refresh and sort plan the file again. The time is noted both ways.
TEST_F(AutoSortTest, AbortDuringTheAutomaticSortEndsTheRunAndNotesTheTime)
{
    const struct {
        const char* what;
        bool rowMadeBeforeAbort;
    } cases[] = {{"no plan row yet", false}, {"a plan row made", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string bytes = PutSource("song.mp3", "Tides");
        frmMain->Refresh();
        Due();
        const TDateTime before = Now();
        bool aborted = false;
        MemoLineRecorder details(*frmMain->Details);
        details.OnLine = [&](const std::string& line) {
            if (aborted || line.rfind("Now searching for folders", 0) != 0)
                return;
            aborted = true;
            // The row the matching would make first, then the Abort picture.
            if (c.rowMadeBeforeAbort)
                frmMain->Status->Add(Src("song.mp3"), {"100", Music("Tides")}, 1);
            frmMain->imgannulerenClick(nullptr);
        };
        Tick();
        EXPECT_EQ(Content(Src("song.mp3")), bytes);
        EXPECT_FALSE(TempDir::Exists(Music("Tides\\song.mp3")));
        EXPECT_GE(LastAutoSort, before);
        if (c.rowMadeBeforeAbort) {
            EXPECT_FALSE(AbortFlag) << "the move's closing refresh and sort ran";
            EXPECT_EQ(frmMain->Details->Lines.Count(), 0) << "as the move leaves it";
            EXPECT_EQ(PlanRows(), (Rows{{Src("song.mp3"), Music("Tides")}}));
        } else {
            EXPECT_TRUE(AbortFlag);
            EXPECT_EQ(PlanRows(), (Rows{{kNoMatchRow, ""}}));
        }
        DeleteFileA(Src("song.mp3").c_str());
    }
}

TEST_F(AutoSortTest, WithAnEmptySourceListOnlyAnEarlierPlanIsCarriedOut)
{
    frmMain->Refresh();
    // A file that arrives after the last refresh is not seen by the automatic sort.
    const std::string late = PutSource("late.mp3", "Tides");
    Due();
    Tick();
    EXPECT_EQ(Content(Src("late.mp3")), late);
    EXPECT_EQ(frmMain->Status->Count(), 0) << "no sort ran";
    EXPECT_FALSE(AutoSortDue(Now(), LastAutoSort, AutoTime)) << "the time is noted all the same";

    // A plan left from an earlier sort keeps "Move files" enabled: the tick carries it out.
    Plan({{Src("late.mp3"), Music("Tides")}});
    frmMain->enableButtons();
    ASSERT_TRUE(frmMain->btnVerplaats->Enabled());
    Due();
    Tick();
    EXPECT_EQ(Content(Music("Tides\\late.mp3")), late);
    EXPECT_FALSE(TempDir::Exists(Src("late.mp3")));
    EXPECT_FALSE(AutoSortDue(Now(), LastAutoSort, AutoTime));
}
} // namespace
