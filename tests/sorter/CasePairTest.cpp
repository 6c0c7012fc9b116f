// The move in a folder that tells letter cases apart (a Linux folder under Wine, or a Windows
// folder with case sensitivity turned on), with two songs whose names differ in case alone. Wine
// finds a name case-blind once its exact file is gone, so after one of them is moved or deleted
// its name leads to the other. Each song must end in exactly one place with its bytes. The folders
// come from run-with-case-pairs.sh, which makes the pairs on the Linux side.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "HeldFile.h"
#include "TaggedMp3.h"
#include "TempDir.h"
#include "main_filerules.h"
#include "main_files.h"

void PrintTo(TMoveOutcome outcome, std::ostream* out)
{
    *out << static_cast<int>(outcome);
}

namespace
{
using O = TMoveOutcome;
using Names = std::vector<std::string>;

TEST(CasePair, EachSongEndsInOnePlaceWithItsBytes)
{
    const char* pairs = std::getenv("KADRELLE_CASE_PAIRS");
    ASSERT_NE(pairs, nullptr) << "runs through run-with-case-pairs.sh";
    const std::string upperSong = TaggedMp3("Mara", "Harbour", 150000);
    const std::string lowerSong = TaggedMp3("Amra", "Lanterns", 130000);
    const std::string earlierSong = TaggedMp3("Mara", "Harbour (demo)", 90000);

    std::unique_ptr<HeldFile> player;
    struct Case {
        const char* what;
        bool lowerPlanned;   // song.mp3 has rows of its own, for Amra and then Mara
        bool lowerReadOnly;  // song.mp3 is read-only
        bool upperIsADouble; // Mara holds an earlier Song.mp3 with other bytes; doubles are moved
        bool upperHeld;      // a player holds Song.mp3, sharing its deletion, while the move runs
        std::vector<O> outcomes;
        Names maraHolds, amraHolds, doublesHolds, sourceHolds;
        bool upperGoneFirst = false;   // Song.mp3 is deleted after the plan, before its rows
        bool deleteSmallFiles = false; // files below 1 MB are deleted instead of moved
    };
    const Case cases[] = {
        {"both planned",
         true,
         false,
         false,
         false,
         {O::Moved, O::NoFile, O::Moved, O::NoFile},
         {"Song.mp3"},
         {"song.mp3"},
         {},
         {}},
        {"the other one read-only and not planned",
         false,
         true,
         false,
         false,
         {O::Moved, O::NoFile},
         {"Song.mp3"},
         {},
         {},
         {"song.mp3"}},
        {"to the doubles folder",
         false,
         false,
         true,
         false,
         {O::ToDoublesFolder, O::NoFile},
         {"Song.mp3"},
         {},
         {"Song.mp3"},
         {"song.mp3"}},
        {"to the doubles folder, the other one read-only",
         false,
         true,
         true,
         false,
         {O::ToDoublesFolder, O::NoFile},
         {"Song.mp3"},
         {},
         {"Song.mp3"},
         {"song.mp3"}},
        {"held by a player that shares its deletion",
         false,
         false,
         false,
         true,
         {O::Moved, O::InUse},
         {"Song.mp3"},
         {},
         {},
         {"song.mp3"}},
        // Its name now leads to the other file alone, which no row planned: nothing happens to it.
        {"the planned one deleted before its rows",
         false,
         false,
         false,
         false,
         {O::NoFile, O::NoFile},
         {},
         {},
         {},
         {"song.mp3"},
         true},
        {"the planned one deleted before its rows, the other one read-only",
         false,
         true,
         false,
         false,
         {O::NoFile, O::NoFile},
         {},
         {},
         {},
         {"song.mp3"},
         true},
        {"the planned one deleted before its rows, small files deleted",
         false,
         false,
         false,
         false,
         {O::NoFile, O::NoFile},
         {},
         {},
         {},
         {"song.mp3"},
         true,
         true},
        {"the planned one deleted before its rows, small files deleted, the other one read-only",
         false,
         true,
         false,
         false,
         {O::NoFile, O::NoFile},
         {},
         {},
         {},
         {"song.mp3"},
         true,
         true},
    };
    int pair = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string root = std::string(pairs) + "\\pair" + std::to_string(++pair);
        const auto in = [&](const std::string& path) { return root + "\\" + path; };
        for (const char* folder : {"Music", "Music\\Mara", "Music\\Amra", "Doubles"})
            ASSERT_TRUE(CreateDirectoryA(in(folder).c_str(), nullptr)) << folder;
        ASSERT_EQ(TempDir::Entries(root), (Names{"Doubles", "Music", "Song.mp3", "song.mp3"}));
        // Both names exist, so each opens its own file.
        TempDir::WriteFile(in("Song.mp3"), upperSong);
        TempDir::WriteFile(in("song.mp3"), lowerSong);
        ASSERT_TRUE(TempDir::ReadFile(in("Song.mp3")) == upperSong);
        ASSERT_TRUE(TempDir::ReadFile(in("song.mp3")) == lowerSong);
        if (c.lowerReadOnly) {
            ASSERT_TRUE(SetFileAttributesA(in("song.mp3").c_str(), FILE_ATTRIBUTE_READONLY));
        }
        if (c.upperIsADouble)
            TempDir::WriteFile(in("Music\\Mara\\Song.mp3"), earlierSong);
        if (c.upperHeld) {
            CopyTestHooks.BeforeRename = [&] {
                if (!player)
                    player = std::make_unique<HeldFile>(
                        in("Song.mp3"), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
            };
        }

        if (c.upperGoneFirst) {
            ASSERT_TRUE(DeleteFileA(in("Song.mp3").c_str()));
            ASSERT_EQ(TempDir::Entries(root), (Names{"Doubles", "Music", "song.mp3"}));
        }
        std::vector<TPlanRow> rows = {{in("Song.mp3"), in("Music\\Mara")},
                                      {in("Song.mp3"), in("Music\\Amra")}};
        if (c.lowerPlanned) {
            rows.push_back({in("song.mp3"), in("Music\\Amra")});
            rows.push_back({in("song.mp3"), in("Music\\Mara")});
        }
        TMoveRules rules;
        rules.DeleteSmallFiles = c.deleteSmallFiles;
        rules.SmallFileLimit = 1 << 20;
        rules.MoveDoubles = c.upperIsADouble;
        rules.DoublesFolder = in("Doubles");
        TPlanMove move(rows);
        std::vector<O> outcomes;
        for (std::size_t row = 0; row < move.RowCount(); ++row)
            outcomes.push_back(move.MoveRow(row, rules));
        CopyTestHooks = {};
        player.reset();
        EXPECT_EQ(outcomes, c.outcomes);

        // Read only by names that exist: a missing one would lead to the other file.
        Names sourceHolds;
        for (const std::string& name : TempDir::Entries(root))
            if (name != "Music" && name != "Doubles")
                sourceHolds.push_back(name);
        EXPECT_EQ(sourceHolds, c.sourceHolds);
        EXPECT_EQ(TempDir::Entries(in("Music\\Mara")), c.maraHolds);
        EXPECT_EQ(TempDir::Entries(in("Music\\Amra")), c.amraHolds);
        EXPECT_EQ(TempDir::Entries(in("Doubles")), c.doublesHolds);
        if (!c.maraHolds.empty()) {
            EXPECT_TRUE(TempDir::ReadFile(in("Music\\Mara\\Song.mp3")) ==
                        (c.upperIsADouble ? earlierSong : upperSong));
        }
        if (!c.doublesHolds.empty()) {
            EXPECT_TRUE(TempDir::ReadFile(in("Doubles\\Song.mp3")) == upperSong);
        }
        if (!c.amraHolds.empty()) {
            EXPECT_TRUE(TempDir::ReadFile(in("Music\\Amra\\song.mp3")) == lowerSong);
        }
        if (!c.sourceHolds.empty()) {
            EXPECT_TRUE(TempDir::ReadFile(in("song.mp3")) == lowerSong) << "the other song keeps its bytes";
            EXPECT_EQ(GetFileAttributesA(in("song.mp3").c_str()) & FILE_ATTRIBUTE_READONLY,
                      c.lowerReadOnly ? DWORD(FILE_ATTRIBUTE_READONLY) : 0u);
        }
    }
}

// The source list's menu and the test that enables its "Delete" take a file as its row spells it:
// where that file is gone, the other one is neither moved nor deleted in its place.
TEST(CasePair, TheSourceMenuActsOnlyOnTheFileAsSpelled)
{
    const char* pairs = std::getenv("KADRELLE_CASE_PAIRS");
    ASSERT_NE(pairs, nullptr) << "runs through run-with-case-pairs.sh";
    const std::string upperSong = TaggedMp3("Mara", "Harbour", 150000);
    const std::string lowerSong = TaggedMp3("Amra", "Lanterns", 130000);
    struct Case {
        const char* what;
        bool upperGoneFirst;
        bool lowerReadOnly;
        bool deleteNotMove; // "Delete" rather than "Move file to double folder"
        bool upperExists;   // as spelled, before the menu acts
        O outcome;          // of the move to the doubles folder
        bool deleted;       // of "Delete"
    };
    const Case cases[] = {
        {"both there, to the doubles folder", false, false, false, true, O::ToDoublesFolder, false},
        {"both there, deleted", false, true, true, true, O::NoFile, true},
        {"gone, to the doubles folder", true, false, false, false, O::NoFile, false},
        {"gone, to the doubles folder, the other one read-only", true, true, false, false, O::NoFile, false},
        {"gone, deleted", true, false, true, false, O::NoFile, false},
    };
    int pair = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string root = std::string(pairs) + "\\pair" + std::to_string(++pair);
        const auto in = [&](const std::string& path) { return root + "\\" + path; };
        ASSERT_TRUE(CreateDirectoryA(in("Doubles").c_str(), nullptr));
        TempDir::WriteFile(in("Song.mp3"), upperSong);
        TempDir::WriteFile(in("song.mp3"), lowerSong);
        if (c.lowerReadOnly) {
            ASSERT_TRUE(SetFileAttributesA(in("song.mp3").c_str(), FILE_ATTRIBUTE_READONLY));
        }
        if (c.upperGoneFirst) {
            ASSERT_TRUE(DeleteFileA(in("Song.mp3").c_str()));
        }
        EXPECT_EQ(FileExistsAsSpelled(in("Song.mp3")), c.upperExists);
        EXPECT_TRUE(FileExistsAsSpelled(in("song.mp3")));
        if (c.deleteNotMove) {
            EXPECT_EQ(DeleteListedFile(in("Song.mp3")), c.deleted);
        } else {
            EXPECT_EQ(MoveToDoublesFolder(in("Song.mp3"), in("Doubles")), c.outcome);
        }

        EXPECT_EQ(TempDir::Entries(root), (Names{"Doubles", "song.mp3"}));
        EXPECT_EQ(TempDir::Entries(in("Doubles")),
                  c.outcome == O::ToDoublesFolder ? Names{"Song.mp3"} : Names{});
        if (c.outcome == O::ToDoublesFolder) {
            EXPECT_TRUE(TempDir::ReadFile(in("Doubles\\Song.mp3")) == upperSong);
        }
        EXPECT_TRUE(TempDir::ReadFile(in("song.mp3")) == lowerSong) << "the other song keeps its bytes";
        EXPECT_EQ(GetFileAttributesA(in("song.mp3").c_str()) & FILE_ATTRIBUTE_READONLY,
                  c.lowerReadOnly ? DWORD(FILE_ATTRIBUTE_READONLY) : 0u);
    }
}
} // namespace
