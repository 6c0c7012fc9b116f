// The move's rules on real temporary trees, without a window: doubles by setting and by content,
// small files, and the faults that once lost or misplaced files (a copy failing part way, a file
// locked, renamed or made meanwhile, a read-only source, a file already in its folder).
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "FileUtils.h"
#include "SorterTestSupport.h"
#include "TaggedMp3.h"
#include "TempDir.h"
#include "main_filerules.h"
#include "main_files.h"

// Readable outcomes in failure messages.
void PrintTo(TMoveOutcome outcome, std::ostream* out)
{
    static const char* const names[] = {"NoFile",           "SmallDeleted",    "SmallKept",     "InUse",
                                        "InItsFolder",      "NoFolder",        "Moved",         "NotCopied",
                                        "SourceKept",       "ToDoublesFolder", "DoubleDeleted", "DoubleStays",
                                        "SourceAndCopyKept"};
    *out << names[static_cast<int>(outcome)];
}

namespace
{
using Outcomes = std::vector<TMoveOutcome>;

class FileRulesTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        for (const char* folder : {"Source", "Music", "Music\\Amra", "Music\\Mara", "Doubles"})
            ASSERT_TRUE(CreateDirectoryA((Root / folder).c_str(), nullptr)) << folder;
        Rules.MoveDoubles = true;
        Rules.DoublesFolder = Root / "Doubles";
    }
    void TearDown() override
    {
        CopyTestHooks = {};
        MoveTestHooks = {};
        DeletionTestHooks = {};
    }

    std::string Src(const std::string& name = "song.mp3") const { return Root / "Source" + "\\" + name; }
    std::string Music(const std::string& path) const { return Root / "Music" + "\\" + path; }
    std::string Doubles(const std::string& name = "song.mp3") const { return Root / "Doubles" + "\\" + name; }

    static std::string Content(const std::string& path)
    {
        return TempDir::Exists(path) ? TempDir::ReadFile(path) : std::string("<missing>");
    }

    // The song in Source, the rules as they start, and what a case adds to them.
    void StartWith(const std::function<void()>& setUp)
    {
        Rules = TMoveRules();
        Rules.DoublesFolder = Root / "Doubles";
        TempDir::WriteFile(Src(), Song);
        setUp();
    }

    // Every row of the plan in order, with the rules as they stand.
    Outcomes MoveAll(const std::vector<TPlanRow>& rows)
    {
        TPlanMove move(rows);
        Outcomes outcomes;
        for (std::size_t row = 0; row < move.RowCount(); ++row)
            outcomes.push_back(move.MoveRow(row, Rules));
        return outcomes;
    }

    TempDir Root;
    TMoveRules Rules;
    const std::string Song = TaggedMp3("Mara", "Harbour", 150000);
};

// A file whose name is taken in its first folder: the settings say what becomes of it, and a
// double is deleted only when its bytes equal those of the file there. In every case the song's
// bytes survive somewhere.
TEST_F(FileRulesTest, DoublesFollowTheSettingsAndTheirBytes)
{
    enum Holds { None, Same, Other, CutOff };
    struct Case {
        const char* what;
        Holds inMara;
        bool moveDoubles;
        bool removeDoubles;
        Holds inDoubles;
        bool doublesFolderNamed;
        Outcomes outcomes;
        const char* songEndsIn; // "Source", "Amra", "Doubles" or "Mara" (only its double is left)
    };
    using O = TMoveOutcome;
    const Case cases[] = {
        {"cut-off earlier copy, doubles moved",
         CutOff,
         true,
         false,
         None,
         true,
         {O::ToDoublesFolder, O::NoFile},
         "Doubles"},
        {"cut-off earlier copy, doubles deleted",
         CutOff,
         false,
         true,
         None,
         true,
         {O::DoubleStays, O::Moved},
         "Amra"},
        {"cut-off earlier copy, doubles stay",
         CutOff,
         false,
         false,
         None,
         true,
         {O::DoubleStays, O::Moved},
         "Amra"},
        {"same bytes, doubles deleted", Same, false, true, None, true, {O::DoubleDeleted, O::NoFile}, "Mara"},
        {"same bytes, doubles moved",
         Same,
         true,
         false,
         None,
         true,
         {O::ToDoublesFolder, O::NoFile},
         "Doubles"},
        {"another song of that name, doubles deleted",
         Other,
         false,
         true,
         None,
         true,
         {O::DoubleStays, O::Moved},
         "Amra"},
        {"doubles folder holds another song of that name",
         Other,
         true,
         false,
         Other,
         true,
         {O::DoubleStays, O::Moved},
         "Amra"},
        {"doubles folder holds the same bytes",
         Other,
         true,
         false,
         Same,
         true,
         {O::DoubleDeleted, O::NoFile},
         "Doubles"},
        {"no doubles folder named", Other, true, false, None, false, {O::DoubleStays, O::Moved}, "Amra"},
    };
    auto bytesOf = [&](Holds holds) {
        switch (holds) {
        case Same:
            return Song;
        case Other:
            return TaggedMp3("Someone Else", "Intro", 90000);
        case CutOff:
            return Song.substr(0, Song.size() / 2);
        default:
            return std::string();
        }
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir::WriteFile(Src(), Song);
        TempDir::WriteFile(Music("Mara\\song.mp3"), bytesOf(c.inMara));
        if (c.inDoubles != None)
            TempDir::WriteFile(Doubles(), bytesOf(c.inDoubles));
        Rules.MoveDoubles = c.moveDoubles;
        Rules.RemoveDoubles = c.removeDoubles;
        Rules.DoublesFolder = c.doublesFolderNamed ? Root / "Doubles" : "";

        EXPECT_EQ(MoveAll({{Src(), Music("Mara")}, {Src(), Music("Amra")}}), c.outcomes);

        const std::string endsIn = c.songEndsIn;
        EXPECT_EQ(Content(Src()), endsIn == "Source" ? Song : "<missing>");
        EXPECT_EQ(Content(Music("Mara\\song.mp3")), bytesOf(c.inMara)) << "the file there is never touched";
        EXPECT_EQ(Content(Music("Amra\\song.mp3")), endsIn == "Amra" ? Song : "<missing>");
        EXPECT_EQ(Content(Doubles()), endsIn == "Doubles"   ? Song
                                      : c.inDoubles != None ? bytesOf(c.inDoubles)
                                                            : "<missing>");
        for (const char* folder : {"Source", "Music\\Mara", "Music\\Amra", "Doubles"})
            for (const std::string& name : TempDir::Entries(Root / folder))
                EXPECT_EQ(name, "song.mp3") << "left in " << folder;
        for (const std::string& path : {Src(), Music("Mara\\song.mp3"), Music("Amra\\song.mp3"), Doubles()})
            DeleteFileA(path.c_str());
    }
}

// Things that happen to a file between the plan and its row, or while its row runs.
TEST_F(FileRulesTest, FaultsAndChangesMeanwhileLoseNothing)
{
    using O = TMoveOutcome;
    std::unique_ptr<HeldFile> holder;
    struct Case {
        const char* what;
        std::function<void()> before;     // runs once the plan is made
        std::function<void()> beforeName; // runs when the copy is complete, before it takes its name
        Outcomes outcomes;
        const char* songEndsIn;              // "Source", "Mara" or "Amra"
        const char* maraHolds;               // what else Music\Mara\song.mp3 holds afterwards, or nullptr
        const char* sourceName = "song.mp3"; // the song's name in Source afterwards
        bool copyStaysInMara = false;        // the song is in Mara too (besides Source)
        const std::string* writtenMeanwhile = nullptr; // what another program wrote into the source
    };
    // Another program writes to the source between its copy and its deletion, which the move then
    // asks of the file as it was copied.
    const auto writtenBeforeDeletion = [](const std::string& bytes) {
        return [bytes] {
            MoveTestHooks.DeleteSource = [bytes](const std::string& path) {
                const auto copied = IdentityOf(path);
                TempDir::WriteFile(path, bytes);
                return copied && DeleteIdentifiedFile(path, *copied);
            };
        };
    };
    const std::string grown = Song + "a tag grown by a tagger";
    std::string rewrittenInPlace = Song;
    rewrittenInPlace[rewrittenInPlace.size() / 2] ^= 0x55;
    const Case cases[] = {
        {"nothing happens", nullptr, nullptr, {O::Moved, O::NoFile}, "Mara", nullptr},
        {"read-only source",
         [&] { ASSERT_TRUE(SetFileAttributesA(Src().c_str(), FILE_ATTRIBUTE_READONLY)); },
         nullptr,
         {O::Moved, O::NoFile},
         "Mara",
         nullptr},
        {"held open by a player",
         [&] { holder = std::make_unique<HeldFile>(Src()); },
         nullptr,
         {O::InUse, O::InUse},
         "Source",
         nullptr},
        {"renamed after the plan",
         [&] { ASSERT_TRUE(MoveFileA(Src().c_str(), Src("renamed.mp3").c_str())); },
         nullptr,
         {O::NoFile, O::NoFile},
         "Source",
         nullptr,
         "renamed.mp3"},
        {"first folder removed after the plan",
         [&] { ASSERT_TRUE(RemoveDirectoryA(Music("Mara").c_str())); },
         nullptr,
         {O::NoFolder, O::Moved},
         "Amra",
         nullptr},
        // Locked by another program once copied: the source cannot go, so its copy goes again.
        {"locked while it is copied",
         nullptr,
         [&] {
             holder = std::make_unique<HeldFile>(Src(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE);
         },
         {O::SourceKept, O::SourceKept},
         "Source",
         nullptr},
        // Deletions that report success and leave the file (Wine on a read-only mount, some network
        // redirectors): the source stays, so its copy goes again.
        {"its deletion reports success and leaves it",
         [&] { MoveTestHooks.DeleteSource = [](const std::string&) { return true; }; },
         nullptr,
         {O::SourceKept, O::SourceKept},
         "Source",
         nullptr},
        {"read-only, its deletion reports success and leaves it",
         [&] {
             ASSERT_TRUE(SetFileAttributesA(Src().c_str(), FILE_ATTRIBUTE_READONLY));
             MoveTestHooks.DeleteSource = [](const std::string&) { return true; };
         },
         nullptr,
         {O::SourceKept, O::SourceKept},
         "Source",
         nullptr},
        // A program that lets others delete the file: the deletion waits for it to let go, and then
        // the file is only at its copy.
        {"held sharing its deletion while it is copied",
         nullptr,
         [&] {
             holder = std::make_unique<HeldFile>(Src(), GENERIC_READ,
                                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
         },
         {O::Moved, O::InUse},
         "Mara",
         nullptr},
        {"target made by another program while it is copied",
         nullptr,
         [&] { TempDir::WriteFile(Music("Mara\\song.mp3"), "another program's file"); },
         {O::NotCopied, O::Moved},
         "Amra",
         "another program's file"},
        // The source that stays is the changed one; the copy of its earlier bytes goes.
        {"written to after it is copied",
         writtenBeforeDeletion(grown),
         nullptr,
         {O::SourceKept, O::SourceKept},
         "Source",
         nullptr,
         "song.mp3",
         false,
         &grown},
        {"rewritten in place after it is copied",
         writtenBeforeDeletion(rewrittenInPlace),
         nullptr,
         {O::SourceKept, O::SourceKept},
         "Source",
         nullptr,
         "song.mp3",
         false,
         &rewrittenInPlace},
        // A program that opens the new copy at once without sharing its deletion (a virus scanner, an
        // indexer) while the source cannot go: the file is in both places, and the row says so.
        {"locked while it is copied, its copy held too",
         [&] {
             MoveTestHooks.DeleteSource = [&](const std::string&) {
                 if (!holder)
                     holder = std::make_unique<HeldFile>(Music("Mara\\song.mp3"));
                 return false;
             };
         },
         nullptr,
         {O::SourceAndCopyKept, O::SourceAndCopyKept},
         "Source",
         nullptr,
         "song.mp3",
         true},
        // A copy that cannot tell what it is could not be removed for certain: the source stays.
        {"its copy cannot tell what it is",
         [&] { CopyTestHooks.CopyIdentityUnknown = true; },
         nullptr,
         {O::SourceAndCopyKept, O::SourceAndCopyKept},
         "Source",
         nullptr,
         "song.mp3",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CreateDirectoryA(Music("Mara").c_str(), nullptr);
        TempDir::WriteFile(Src(), Song);
        const std::vector<TPlanRow> plan = {{Src(), Music("Mara")}, {Src(), Music("Amra")}};
        if (c.before)
            c.before();
        if (c.beforeName)
            CopyTestHooks.BeforeRename = c.beforeName;
        EXPECT_EQ(MoveAll(plan), c.outcomes);
        CopyTestHooks = {};
        MoveTestHooks = {};
        holder.reset();

        const std::string endsIn = c.songEndsIn;
        const std::string sourceName = c.sourceName;
        const std::string song = c.writtenMeanwhile ? *c.writtenMeanwhile : Song;
        EXPECT_TRUE(Content(Src(sourceName)) == (endsIn == "Source" ? song : "<missing>"));
        EXPECT_EQ(Content(Music("Mara\\song.mp3")), endsIn == "Mara" || c.copyStaysInMara ? Song
                                                    : c.maraHolds                         ? c.maraHolds
                                                                                          : "<missing>");
        EXPECT_EQ(Content(Music("Amra\\song.mp3")), endsIn == "Amra" ? Song : "<missing>");
        EXPECT_EQ(TempDir::Entries(Root / "Doubles"), std::vector<std::string>{});
        for (const char* folder : {"Mara", "Amra"})
            for (const std::string& name : TempDir::Entries(Music(folder)))
                EXPECT_EQ(name, "song.mp3") << "left in " << folder;
        for (const std::string& path : {Src(sourceName), Music("Mara\\song.mp3"), Music("Amra\\song.mp3")}) {
            SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
            DeleteFileA(path.c_str());
        }
    }
}

// Once a file is gone, a case-blind lookup of its name finds another file whose name differs in
// case alone (a folder that tells letter cases apart, as Linux folders under Wine do). The move
// knows its file by what it is: it takes the other file neither for the one it moved nor for one
// to move, and touches it in no way.
TEST_F(FileRulesTest, AnotherFileAtTheNameOfAFileGoneIsLeftAlone)
{
    using O = TMoveOutcome;
    const std::string other = TaggedMp3("Lena Vorn", "Tides", 120000);
    enum Appears { AsItIsDeleted, BeforeTheNextRow };
    struct Case {
        const char* what;
        Appears appears;
        bool otherReadOnly;
        std::function<void()> setUp; // rules and what the folders hold besides the song
        Outcomes outcomes;
        const char* songEndsIn; // "Mara", "Doubles" or "nowhere" (deleted on purpose)
    };
    const auto toItsFolder = [] {};
    const auto asADouble = [&] {
        TempDir::WriteFile(Music("Mara\\song.mp3"), "an earlier song");
        Rules.MoveDoubles = true;
    };
    const Case cases[] = {
        {"moved", AsItIsDeleted, false, toItsFolder, {O::Moved, O::NoFile}, "Mara"},
        {"moved, the other file read-only", AsItIsDeleted, true, toItsFolder, {O::Moved, O::NoFile}, "Mara"},
        {"to the doubles folder",
         AsItIsDeleted,
         false,
         asADouble,
         {O::ToDoublesFolder, O::NoFile},
         "Doubles"},
        {"to the doubles folder, the other file read-only",
         AsItIsDeleted,
         true,
         asADouble,
         {O::ToDoublesFolder, O::NoFile},
         "Doubles"},
        {"moved, the other file there before its next row",
         BeforeTheNextRow,
         false,
         toItsFolder,
         {O::Moved, O::NoFile},
         "Mara"},
        {"deleted as a small file",
         BeforeTheNextRow,
         false,
         [&] {
             Rules.DeleteSmallFiles = true;
             Rules.SmallFileLimit = 1 << 20;
         },
         {O::SmallDeleted, O::NoFile},
         "nowhere"},
        {"deleted as a double of the same bytes",
         BeforeTheNextRow,
         false,
         [&] {
             TempDir::WriteFile(Music("Mara\\song.mp3"), Song);
             Rules.MoveDoubles = false;
             Rules.RemoveDoubles = true;
         },
         {O::DoubleDeleted, O::NoFile},
         "Mara"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StartWith(c.setUp);
        const std::string maraHeld = Content(Music("Mara\\song.mp3"));
        const auto otherAppears = [&] {
            TempDir::WriteFile(Src(), other);
            if (c.otherReadOnly)
                SetFileAttributesA(Src().c_str(), FILE_ATTRIBUTE_READONLY);
        };
        if (c.appears == AsItIsDeleted) {
            // The first deletion takes the song; what the name leads to afterwards is the other
            // file, which a deletion by name would take too.
            MoveTestHooks.DeleteSource = [&, first = true](const std::string& path) mutable {
                if (!first)
                    return DeleteFileA(path.c_str()) != FALSE;
                first = false;
                const bool deleted = DeleteFileA(path.c_str()) != FALSE;
                otherAppears();
                return deleted;
            };
        }
        TPlanMove move(std::vector<TPlanRow>{{Src(), Music("Mara")}, {Src(), Music("Amra")}});
        Outcomes outcomes = {move.MoveRow(0, Rules)};
        if (c.appears == BeforeTheNextRow)
            otherAppears();
        outcomes.push_back(move.MoveRow(1, Rules));
        MoveTestHooks = {};
        EXPECT_EQ(outcomes, c.outcomes);

        const std::string endsIn = c.songEndsIn;
        EXPECT_TRUE(Content(Src()) == other) << "the other file keeps its bytes";
        EXPECT_EQ(GetFileAttributesA(Src().c_str()) & FILE_ATTRIBUTE_READONLY,
                  c.otherReadOnly ? DWORD(FILE_ATTRIBUTE_READONLY) : 0u);
        EXPECT_TRUE(Content(Music("Mara\\song.mp3")) == (endsIn == "Mara" ? Song : maraHeld));
        EXPECT_TRUE(Content(Doubles()) == (endsIn == "Doubles" ? Song : "<missing>"));
        EXPECT_EQ(TempDir::Entries(Music("Amra")), std::vector<std::string>{})
            << "the other file is not moved";
        for (const std::string& path : {Src(), Music("Mara\\song.mp3"), Doubles()}) {
            SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
            DeleteFileA(path.c_str());
        }
    }
}

// Deletions that the system accepts and does not carry out, as Wine does on a read-only mount: the
// file stays where it was, and its row says so.
TEST_F(FileRulesTest, ADeletionAcceptedAndNotCarriedOutLeavesTheFileAndSaysSo)
{
    using O = TMoveOutcome;
    struct Case {
        const char* what;
        std::function<void()> setUp; // rules and what the folders hold besides the song
        O outcome;
    };
    const Case cases[] = {
        {"a small file",
         [&] {
             Rules.DeleteSmallFiles = true;
             Rules.SmallFileLimit = 1 << 20;
         },
         O::SmallKept},
        {"a double of the same bytes",
         [&] {
             TempDir::WriteFile(Music("Mara\\song.mp3"), Song);
             Rules.RemoveDoubles = true;
         },
         O::DoubleStays},
        {"a double whose bytes the doubles folder holds",
         [&] {
             TempDir::WriteFile(Music("Mara\\song.mp3"), "an earlier song");
             TempDir::WriteFile(Doubles(), Song);
             Rules.MoveDoubles = true;
         },
         O::DoubleStays},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StartWith(c.setUp);
        const std::string maraHeld = Content(Music("Mara\\song.mp3"));
        const std::string doublesHeld = Content(Doubles());
        DeletionTestHooks.AcceptWithoutDeleting = true;
        EXPECT_EQ(TPlanMove(std::vector<TPlanRow>{{Src(), Music("Mara")}}).MoveRow(0, Rules), c.outcome);
        DeletionTestHooks = {};

        EXPECT_TRUE(Content(Src()) == Song);
        EXPECT_TRUE(Content(Music("Mara\\song.mp3")) == maraHeld);
        EXPECT_TRUE(Content(Doubles()) == doublesHeld);
        for (const std::string& path : {Src(), Music("Mara\\song.mp3"), Doubles()})
            DeleteFileA(path.c_str());
    }
}

// A copy that fails part way, to an artist folder or to the doubles folder: the failure reaches
// the caller (the move stops there), and the file is whole where it was with no partial copy left.
TEST_F(FileRulesTest, ACopyFailingPartWayLeavesTheFileWhereItWas)
{
    const struct {
        const char* what;
        bool isDouble;
        std::int64_t capacity;
    } cases[] = {
        {"into its folder, nothing written", false, 0},
        {"into its folder, half written", false, 75000},
        {"into its folder, all but one byte", false, 149999},
        {"into the doubles folder, half written", true, 75000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir::WriteFile(Src(), Song);
        if (c.isDouble)
            TempDir::WriteFile(Music("Mara\\song.mp3"), "an earlier song");
        CopyTestHooks.TargetCapacity = c.capacity;
        TPlanMove move(std::vector<TPlanRow>{{Src(), Music("Mara")}});
        EXPECT_THROW(move.MoveRow(0, Rules), EWriteError);
        CopyTestHooks = {};
        EXPECT_EQ(Content(Src()), Song);
        EXPECT_EQ(TempDir::Entries(Music("Mara")),
                  c.isDouble ? std::vector<std::string>{"song.mp3"} : std::vector<std::string>{});
        EXPECT_EQ(TempDir::Entries(Root / "Doubles"), std::vector<std::string>{});

        // The next move, with room enough, carries it out.
        EXPECT_EQ(TPlanMove(std::vector<TPlanRow>{{Src(), Music("Mara")}}).MoveRow(0, Rules),
                  c.isDouble ? TMoveOutcome::ToDoublesFolder : TMoveOutcome::Moved);
        EXPECT_EQ(Content(c.isDouble ? Doubles() : Music("Mara\\song.mp3")), Song);
        DeleteFileA(Music("Mara\\song.mp3").c_str());
        DeleteFileA(Doubles().c_str());
    }
}

// An artist folder of 248 characters takes a file whose path there is 254 characters long, as
// artist folder and as doubles folder; the copy's temporary file needs a name that fits beside it.
// Whatever happens to the copy, nothing but the song is left in either folder.
TEST_F(FileRulesTest, ALongFolderTakesEveryPathBelow255CharactersAndLeavesNoStrayFile)
{
    const std::string longName(248 - Music("").size(), 'L');
    const std::string longFolder = Music(longName);
    ASSERT_EQ(longFolder.size(), 248u);
    ASSERT_TRUE(CreateDirectoryA(longFolder.c_str(), nullptr));
    using O = TMoveOutcome;
    const auto deletionStays = [] { MoveTestHooks.DeleteSource = [](const std::string&) { return true; }; };
    struct Case {
        const char* what;
        const char* song; // its name, "a.mp3" for a path of 254 characters in the long folder
        bool asDouble;    // planned for Mara, which holds another song of its name
        std::function<void()> before;
        std::int64_t capacity; // as CopyTestHooks.TargetCapacity
        std::function<void()> beforeName;
        std::optional<O> outcome; // none: the copy raises EWriteError
        bool songStaysInSource;
        std::vector<std::string> longFolderHolds;
    };
    const std::string otherProgramsFile = "another program's file";
    const Case cases[] = {
        {"a path of 254 characters", "a.mp3", false, nullptr, -1, nullptr, O::Moved, false, {"a.mp3"}},
        {"a path of 255 characters", "ab.mp3", false, nullptr, -1, nullptr, O::NotCopied, true, {}},
        {"to the doubles folder", "a.mp3", true, nullptr, -1, nullptr, O::ToDoublesFolder, false, {"a.mp3"}},
        {"a write failing part way", "a.mp3", false, nullptr, 1000, nullptr, std::nullopt, true, {}},
        {"a write failing part way, to the doubles folder",
         "a.mp3",
         true,
         nullptr,
         1000,
         nullptr,
         std::nullopt,
         true,
         {}},
        {"a file of its name made meanwhile",
         "a.mp3",
         false,
         nullptr,
         -1,
         [&] { TempDir::WriteFile(longFolder + "\\a.mp3", otherProgramsFile); },
         O::NotCopied,
         true,
         {"a.mp3"}},
        {"a deletion that reports success and leaves the source",
         "a.mp3",
         false,
         deletionStays,
         -1,
         nullptr,
         O::SourceKept,
         true,
         {}},
        {"the same, to the doubles folder",
         "a.mp3",
         true,
         deletionStays,
         -1,
         nullptr,
         O::SourceKept,
         true,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string song = Src(c.song);
        TempDir::WriteFile(song, Song);
        if (c.asDouble)
            TempDir::WriteFile(Music(std::string("Mara\\") + c.song), "an earlier song");
        Rules.DoublesFolder = longFolder;
        if (c.before)
            c.before();
        CopyTestHooks.TargetCapacity = c.capacity;
        CopyTestHooks.BeforeRename = c.beforeName;
        TPlanMove move(std::vector<TPlanRow>{{song, c.asDouble ? Music("Mara") : longFolder}});
        if (c.outcome) {
            EXPECT_EQ(move.MoveRow(0, Rules), *c.outcome);
        } else {
            EXPECT_THROW(move.MoveRow(0, Rules), EWriteError);
        }
        CopyTestHooks = {};
        MoveTestHooks = {};

        EXPECT_EQ(Content(song), c.songStaysInSource ? Song : "<missing>");
        EXPECT_EQ(TempDir::Entries(longFolder), c.longFolderHolds);
        for (const std::string& name : c.longFolderHolds)
            EXPECT_EQ(Content(longFolder + "\\" + name), c.beforeName ? otherProgramsFile : Song);
        EXPECT_EQ(TempDir::Entries(Root / "Source"),
                  c.songStaysInSource ? std::vector<std::string>{c.song} : std::vector<std::string>{});
        EXPECT_EQ(TempDir::Entries(Music("Mara")),
                  c.asDouble ? std::vector<std::string>{c.song} : std::vector<std::string>{});
        EXPECT_EQ(TempDir::Entries(Root / "Music"), (std::vector<std::string>{"Amra", longName, "Mara"}));
        for (const std::string& folder : {Root / "Source", longFolder, Music("Mara")})
            for (const std::string& name : TempDir::Entries(folder))
                DeleteFileA((folder + "\\" + name).c_str());
    }
}

TEST_F(FileRulesTest, AMissingDoublesFolderRaisesAndKeepsTheFile)
{
    TempDir::WriteFile(Src(), Song);
    TempDir::WriteFile(Music("Mara\\song.mp3"), "an earlier song");
    Rules.DoublesFolder = Root / "NoSuchFolder";
    TPlanMove move(std::vector<TPlanRow>{{Src(), Music("Mara")}});
    EXPECT_THROW(move.MoveRow(0, Rules), EFCreateError);
    EXPECT_EQ(Content(Src()), Song);
}

// A source tree inside the destination tree: a file already in one of its planned folders stays
// there, also when another of its folders comes first in the plan.
TEST_F(FileRulesTest, AFileInOneOfItsFoldersStaysThere)
{
    for (const bool ownFolderFirst : {true, false}) {
        SCOPED_TRACE(ownFolderFirst ? "its own folder first" : "the other folder first");
        TempDir::WriteFile(Music("Mara\\song.mp3"), Song);
        std::vector<TPlanRow> plan = {{Music("Mara\\song.mp3"), Music("Amra")},
                                      {Music("Mara\\song.mp3"), Music("Mara")}};
        if (ownFolderFirst)
            std::swap(plan[0], plan[1]);
        Rules.RemoveDoubles = true;
        EXPECT_EQ(MoveAll(plan), (Outcomes{TMoveOutcome::InItsFolder, TMoveOutcome::InItsFolder}));
        EXPECT_EQ(Content(Music("Mara\\song.mp3")), Song);
        EXPECT_EQ(TempDir::Entries(Music("Amra")), std::vector<std::string>{});
        EXPECT_EQ(TempDir::Entries(Root / "Doubles"), std::vector<std::string>{});
    }
}

// Small files by size in 64 bits: a file of several GiB is never small under a limit that it passes.
TEST_F(FileRulesTest, SmallFilesAreDeletedOnlyBelowTheLimit)
{
    using O = TMoveOutcome;
    const struct {
        const char* what;
        long long size;
        bool deleteSmall;
        std::int64_t limit;
        bool held;
        O outcome;
    } cases[] = {
        {"one byte below 512 KB", 524287, true, 524288, false, O::SmallDeleted},
        {"exactly 512 KB", 524288, true, 524288, false, O::NoFolder},
        {"small but held open", 1000, true, 524288, true, O::SmallKept},
        {"empty, deletion off", 0, false, 524288, false, O::NoFolder},
        {"limit 0", 1000, true, 0, false, O::NoFolder},
        {"held open, limit 0", 1000, true, 0, true, O::InUse},
        {"5 GiB under a 4 GiB limit", 5368709120LL, true, 4194305LL * 1024, false, O::NoFolder},
        {"3 GiB under a 4 GiB limit", 3221225472LL, true, 4194305LL * 1024, false, O::SmallDeleted},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        {
            // Sparse: the size without the bytes.
            HANDLE file = CreateFileA(Src().c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
            ASSERT_NE(file, INVALID_HANDLE_VALUE);
            LARGE_INTEGER size;
            size.QuadPart = c.size;
            SetFilePointerEx(file, size, nullptr, FILE_BEGIN);
            SetEndOfFile(file);
            CloseHandle(file);
        }
        Rules.DeleteSmallFiles = c.deleteSmall;
        Rules.SmallFileLimit = c.limit;
        std::unique_ptr<HeldFile> player(c.held ? new HeldFile(Src()) : nullptr);
        // The planned folder does not exist, so a file that is not small goes no further.
        TPlanMove move(std::vector<TPlanRow>{{Src(), Music("Nobody")}});
        EXPECT_EQ(move.MoveRow(0, Rules), c.outcome);
        player.reset();
        EXPECT_EQ(TempDir::Exists(Src()), c.outcome != O::SmallDeleted);
        DeleteFileA(Src().c_str());
    }
}

// The no-match row names no file and no folder.
TEST_F(FileRulesTest, TheNoMatchRowMovesNothing)
{
    TPlanMove move(std::vector<TPlanRow>{{"No corresponding artists found", ""}});
    Rules.DeleteSmallFiles = true;
    Rules.SmallFileLimit = 1 << 30;
    EXPECT_EQ(move.MoveRow(0, Rules), TMoveOutcome::NoFolder);
}
} // namespace

namespace
{
// "Create" makes the proposed folders below the destination folder and nowhere else.
TEST_F(FileRulesTest, CreateMakesFoldersOnlyBelowAnExistingDestination)
{
    const std::string unique = "KADRELLE-" + std::to_string(GetCurrentProcessId());
    const struct {
        const char* what;
        std::string root;
        std::vector<std::string> names;
        bool raises;
        std::vector<std::string> musicHolds; // what Music holds afterwards
    } cases[] = {
        {"new and existing names",
         Root / "Music",
         {"KESTREL", "Mara", "LENA VORN"},
         false,
         {"Amra", "KESTREL", "LENA VORN", "Mara"}},
        {"destination given with its backslash",
         Root / "Music\\",
         {"KESTREL"},
         false,
         {"Amra", "KESTREL", "Mara"}},
        {"empty destination box", "", {unique}, true, {"Amra", "Mara"}},
        {"destination that does not exist", Root / "Gone", {"KESTREL"}, true, {"Amra", "Mara"}},
        {"a name that is no plain folder name stops there",
         Root / "Music",
         {"KESTREL", "..\\UP", "LATER"},
         true,
         {"Amra", "KESTREL", "Mara"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.raises) {
            EXPECT_THROW(CreateArtistFolders(c.root, c.names), EInOutError);
        } else {
            EXPECT_NO_THROW(CreateArtistFolders(c.root, c.names));
        }
        EXPECT_EQ(TempDir::Entries(Root / "Music"), c.musicHolds);
        EXPECT_FALSE(DirectoryExists("\\" + unique)) << "nothing in the root of the drive";
        RemoveDirectoryA(("\\" + unique).c_str());
        EXPECT_FALSE(DirectoryExists(Root / "UP"));
        for (const char* made : {"KESTREL", "LENA VORN"})
            RemoveDirectoryA(Music(made).c_str());
    }
}
} // namespace
