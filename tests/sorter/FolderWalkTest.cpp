// The two folder walks on real temporary trees, and the path helpers they rely on.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Convert.h"
#include "SorterTestSupport.h"
#include "TempDir.h"
#include "main_files.h"

namespace
{
using Lines = std::vector<std::string>;

// Plays the main window for a walk: records the details lines and, when asked, sets the abort
// flag at a given round of message processing.
class RecordingWindow
{
  public:
    // Details starts with a leftover line, so a walk that failed to clear the window first would
    // fail the comparisons with the whole of Details.
    RecordingWindow() : Details{"line left from before"} {}

    // The callbacks capture this, so the window must outlive the walk that uses the host. Counters
    // and lines are not reset between walks, except for what the walk's own clear callback does to
    // Details.
    WalkHost Host()
    {
        return WalkHost{[this] { Details.clear(); },
                        [this](const std::string& line) { Details.push_back(line); },
                        [this] {
                            // Counted before the test, so AbortAtRound = 15 raises the flag during
                            // the fifteenth round, not after it.
                            ++MessageRounds;
                            if (AbortAtRound > 0 && MessageRounds >= AbortAtRound)
                                Abort = true;
                        },
                        Abort};
    }

    Lines Details;
    bool Abort = false;
    int MessageRounds = 0;
    // Rounds count from 1. Zero means the window itself never raises the flag.
    int AbortAtRound = 0;
};

Lines Items(const TStringList& list)
{
    // Copied into a vector so that a failed comparison prints both lists in full and also checks
    // their order.
    return Lines(list.begin(), list.end());
}

void MakeFolder(const std::string& path)
{
    // Makes one level only, so a parent has to be created before its children. A failed ASSERT
    // leaves just this helper, and the calling test runs on.
    ASSERT_TRUE(CreateDirectoryA(path.c_str(), nullptr)) << path;
}

void MakeFile(const std::string& path)
{
    // All files get the same content, notes.txt included, so the tests can tell them apart by name
    // alone.
    TempDir::WriteFile(path, "ID3");
}

void AddAttribute(const std::string& path, DWORD attribute)
{
    // The new bit is added to the attributes already there, so that the folder or file keeps its
    // others.
    ASSERT_TRUE(SetFileAttributesA(path.c_str(), GetFileAttributesA(path.c_str()) | attribute)) << path;
}

// The tree of the worked example: In holds a.mp3, b.MP3, notes.txt, Pop\e.mp3, Rock\c.mp3 (held
// open by the test) and Rock\Live\d.mp3.
class ExampleTree : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        MakeFolder(In);
        MakeFile(In + "\\a.mp3");
        MakeFile(In + "\\b.MP3");
        MakeFile(In + "\\notes.txt");
        MakeFolder(In + "\\Pop");
        MakeFile(In + "\\Pop\\e.mp3");
        MakeFolder(In + "\\Rock");
        MakeFile(In + "\\Rock\\c.mp3");
        MakeFolder(In + "\\Rock\\Live");
        MakeFile(In + "\\Rock\\Live\\d.mp3");
    }

    // Temp must be declared before In, whose initialiser uses it.
    TempDir Temp;
    const std::string In = Temp / "In";
    RecordingWindow Window;
};
} // namespace

TEST_F(ExampleTree, FileListSkipsTheFileInUseAndEchoesWhatItFinds)
{
    // Held until the end of the test, so the file is still open while the walk reaches it.
    HeldFile player(In + "\\Rock\\c.mp3");
    const auto list = GetFileList(AnsiToWide(In), L".mp3", Window.Host());
    // The held c.mp3 is left out of the list, but the details below still name it, with " File in
    // use" after the path.
    EXPECT_EQ(Items(*list),
              (Lines{In + "\\a.mp3", In + "\\b.MP3", In + "\\Pop\\e.mp3", In + "\\Rock\\Live\\d.mp3"}));
    EXPECT_EQ(Window.Details, (Lines{In + "\\a.mp3", In + "\\b.MP3", In + "\\Pop\\e.mp3",
                                     In + "\\Rock\\c.mp3 File in use", In + "\\Rock\\Live\\d.mp3"}));
}

TEST_F(ExampleTree, FileListWithTrailingBackslashListsTheSamePaths)
{
    // The folder ends in a backslash here, yet no path may contain a doubled one. The extension is
    // given in capitals and must still match a.mp3.
    const auto list = GetFileList(AnsiToWide(In + "\\"), L".MP3", Window.Host());
    EXPECT_EQ(Items(*list), (Lines{In + "\\a.mp3", In + "\\b.MP3", In + "\\Pop\\e.mp3", In + "\\Rock\\c.mp3",
                                   In + "\\Rock\\Live\\d.mp3"}));
}

TEST_F(ExampleTree, DirListStartsWithTheFolderAsPassed)
{
    // Both spellings of the start folder must give the same subfolder paths. Only the first item
    // differs, because it repeats the text that was passed.
    for (const std::string& start : {In, In + "\\"}) {
        SCOPED_TRACE(start);
        const auto list = GetDirList(AnsiToWide(start), Window.Host());
        const std::string prefix = FolderSearchPath(start, true);
        EXPECT_EQ(Items(*list), (Lines{start, prefix + "Pop", prefix + "Rock", prefix + "Rock\\Live"}));
        // The folder walk clears the leftover line but writes none of its own.
        EXPECT_TRUE(Window.Details.empty());
        Lines below;
        // Begins at 1 because item 0 is the start folder itself, for which PathBelowRoot has
        // nothing below the root to return.
        for (int i = 1; i < list->Count(); ++i)
            below.push_back(PathBelowRoot((*list)[i], start));
        EXPECT_EQ(below, (Lines{"Pop", "Rock", "Rock\\Live"}));
    }
}

TEST_F(ExampleTree, WalksAreBreadthFirst)
{
    // Deep lies under Pop, the folder that sorts first. A depth-first walk would finish Deep
    // before going to Rock, so the two orders give different details.
    MakeFolder(In + "\\Pop\\Deep");
    MakeFile(In + "\\Pop\\Deep\\f.mp3");
    // The returned list is sorted and cannot show the visiting order, so it is dropped and the
    // details lines are used instead.
    GetFileList(AnsiToWide(In), L".mp3", Window.Host());
    // Both folders of the second level come before either folder of the third.
    const auto position = [&](const std::string& line) {
        // A line that is absent gets the position after the last one.
        return std::find(Window.Details.begin(), Window.Details.end(), line) - Window.Details.begin();
    };
    EXPECT_LT(position(In + "\\Rock\\c.mp3"), position(In + "\\Pop\\Deep\\f.mp3"));
    EXPECT_LT(position(In + "\\Pop\\e.mp3"), position(In + "\\Rock\\Live\\d.mp3"));
}

TEST_F(ExampleTree, AbortStopsTheWalkWithWhatWasFoundSorted)
{
    // Twelve more files, z10.mp3 to z21.mp3, make the start folder large enough to be interrupted
    // in the middle.
    for (int number = 10; number < 22; ++number)
        MakeFile(In + "\\z" + std::to_string(number) + ".mp3");
    // Rounds: one before each folder, one before each entry. The start folder has 19 entries with
    // "." and "..", at least 8 of them MP3 files among its first 13, so round 15 falls inside it.
    Window.AbortAtRound = 15;
    const auto list = GetFileList(AnsiToWide(In), L".mp3", Window.Host());
    // Exactly 15 shows that the walk asks for no further round once the flag is up. Round 1
    // belongs to the folder and rounds 2 to 14 to thirteen entries, so the fourteenth entry is not
    // handled.
    EXPECT_EQ(Window.MessageRounds, 15);
    Lines found = Items(*list);
    // Of thirteen entries at most five are no MP3 file: ".", "..", notes.txt, Pop and Rock. That
    // leaves at least eight, whatever order the file system returns them in.
    EXPECT_GE(found.size(), 8u);
    EXPECT_TRUE(std::is_sorted(found.begin(), found.end(), [](const std::string& a, const std::string& b) {
        return AnsiCompareText(a, b) < 0;
    }));
    // The lines written before the abort stay, and every listed file has its line.
    Lines echoed = Window.Details;
    // The details are in the order of finding, so a copy is sorted by the same comparison before
    // the two are matched.
    std::sort(echoed.begin(), echoed.end(),
              [](const std::string& a, const std::string& b) { return AnsiCompareText(a, b) < 0; });
    EXPECT_EQ(found, echoed);
    EXPECT_LE(found.size(), 13u);
}

TEST_F(ExampleTree, AbortAlreadySetWalksNothing)
{
    Window.Abort = true;
    // The tree does hold MP3 files, so a count of zero comes from the flag.
    EXPECT_EQ(GetFileList(AnsiToWide(In), L".mp3", Window.Host())->Count(), 0);
    EXPECT_TRUE(Window.Details.empty());
    // The folder walk puts its start folder into the list whether or not the flag is set.
    EXPECT_EQ(Items(*GetDirList(AnsiToWide(In), Window.Host())), Lines{In});
    // No round at all: both walks look at the flag before they let messages be processed.
    EXPECT_EQ(Window.MessageRounds, 0);
}

TEST(FolderWalk, ExtensionsCompareWithoutCaseAndWhole)
{
    TempDir temp;
    // The near misses cover another last extension, a shorter one, no extension, a name without a
    // dot and a longer extension.
    for (const char* name : {"a.MP3", "b.Mp3", "x.mp3.bak", "x.mp", "x", "mp3", "y.mp3x"})
        MakeFile(temp / name);
    // A folder whose name ends in .mp3 is not listed as a file, but it is entered like any other
    // folder.
    MakeFolder(temp / "y.mp3");
    MakeFile(temp / "y.mp3\\inside.mp3");
    RecordingWindow window;
    const auto list = GetFileList(AnsiToWide(temp.Path()), L".mp3", window.Host());
    EXPECT_EQ(Items(*list), (Lines{temp / "a.MP3", temp / "b.Mp3", temp / "y.mp3\\inside.mp3"}));
}

TEST(FolderWalk, HiddenAndSystemEntries)
{
    TempDir temp;
    MakeFile(temp / "shown.mp3");
    MakeFile(temp / "hidden.mp3");
    AddAttribute(temp / "hidden.mp3", FILE_ATTRIBUTE_HIDDEN);
    MakeFolder(temp / "Secret");
    // Deeper carries no hidden attribute of its own. It stays out of the folder list because its
    // parent is not entered.
    MakeFolder(temp / "Secret\\Deeper");
    MakeFile(temp / "Secret\\Deeper\\s.mp3");
    AddAttribute(temp / "Secret", FILE_ATTRIBUTE_HIDDEN);
    MakeFolder(temp / "Sys");
    MakeFolder(temp / "Sys\\Inner");
    MakeFile(temp / "Sys\\t.mp3");
    AddAttribute(temp / "Sys", FILE_ATTRIBUTE_SYSTEM);
    MakeFolder(temp / "Open");
    RecordingWindow window;

    // The file walk sees everything.
    EXPECT_EQ(Items(*GetFileList(AnsiToWide(temp.Path()), L".mp3", window.Host())),
              (Lines{temp / "hidden.mp3", temp / "Secret\\Deeper\\s.mp3", temp / "shown.mp3",
                     temp / "Sys\\t.mp3"}));
    // The folder walk neither lists nor enters hidden or system folders.
    EXPECT_EQ(Items(*GetDirList(AnsiToWide(temp.Path()), window.Host())),
              (Lines{temp.Path(), temp / "Open"}));
}

// Entries whose 8-bit path names something else count as what that path names: a character the
// code page lacks comes back as "?", and a trailing dot is dropped from a path.
class EntriesOnlyWideNamesReach : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        MakeFile(Temp / "plain.mp3");
        MakeWideFile(Root + L"\\\u65e5.mp3");
        ASSERT_TRUE(CreateDirectoryW((Root + L"\\Live.").c_str(), nullptr));
        MakeWideFile(Root + L"\\Live.\\d.mp3");
    }
    static void MakeWideFile(const std::wstring& path)
    {
        // Opened without sharing, so the handle has to be closed before the walk or the file would
        // count as in use.
        HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        CloseHandle(file);
    }
    // The tree removal goes by 8-bit paths, which cannot reach these.
    void TearDown() override
    {
        // The file goes before its folder, since RemoveDirectoryW takes only an empty one. This
        // runs before Temp is destroyed.
        DeleteFileW((Root + L"\\\u65e5.mp3").c_str());
        DeleteFileW((Root + L"\\Live.\\d.mp3").c_str());
        RemoveDirectoryW((Root + L"\\Live.").c_str());
    }

    TempDir Temp;
    const std::wstring Root = L"\\\\?\\" + AnsiToWide(Temp.Path());
};

TEST_F(EntriesOnlyWideNamesReach, CountAsWhatTheirPathNames)
{
    RecordingWindow window;
    EXPECT_EQ(Items(*GetFileList(AnsiToWide(Temp.Path()), L".mp3", window.Host())),
              Lines{Temp / "plain.mp3"});
    // The unreachable files leave no line either, not even one saying that they are in use.
    EXPECT_EQ(window.Details, Lines{Temp / "plain.mp3"});
    // "Live." is left out because its 8-bit path means "Live", which does not exist here.
    EXPECT_EQ(Items(*GetDirList(AnsiToWide(Temp.Path()), window.Host())), Lines{Temp.Path()});
}

TEST(FolderWalk, FolderListIsSortedWithoutRegardToCase)
{
    TempDir temp;
    // Alpha has to come before the two folders inside it, because one call creates one level.
    for (const char* name : {"beta", "Alpha", "gamma", "Alpha\\zeta", "Alpha\\Beta"})
        MakeFolder(temp / name);
    RecordingWindow window;
    EXPECT_EQ(Items(*GetDirList(AnsiToWide(temp.Path()), window.Host())),
              (Lines{temp.Path(), temp / "Alpha", temp / "Alpha\\Beta", temp / "Alpha\\zeta", temp / "beta",
                     temp / "gamma"}));
}

TEST(FolderWalk, MissingOrEmptyStartFolder)
{
    TempDir temp;
    RecordingWindow window;
    const std::string missing = temp / "missing";
    // A missing start folder is no error: the file list is empty, while the folder list still
    // holds the text that was passed.
    EXPECT_EQ(GetFileList(AnsiToWide(missing), L".mp3", window.Host())->Count(), 0);
    EXPECT_EQ(Items(*GetDirList(AnsiToWide(missing), window.Host())), Lines{missing});
    EXPECT_EQ(Items(*GetDirList(AnsiToWide(temp.Path()), window.Host())), Lines{temp.Path()});
    // An empty text names no folder; it must not walk the current drive.
    EXPECT_EQ(GetFileList(L"", L".mp3", window.Host())->Count(), 0);
    EXPECT_EQ(Items(*GetDirList(L"", window.Host())), Lines{""});
}

TEST(FolderSearchPath, Rules)
{
    // The result always ends in one backslash. Below the start folder the first doubled backslash
    // is reduced and a later one stays, so "C:\In\\Rock\\Live" gives "C:\In\Rock\\Live\". The pair
    // that opens a network path is kept.
    const struct {
        const char* folder;
        bool isStart;
        const char* expected;
    } cases[] = {
        {"C:\\In", true, "C:\\In\\"},
        {"C:\\", true, "C:\\"},
        {"D:\\Music\\", true, "D:\\Music\\"},
        {"C:\\In\\Rock", false, "C:\\In\\Rock\\"},
        {"C:\\In\\\\Rock", false, "C:\\In\\Rock\\"},
        {"C:\\In\\\\Rock\\\\Live", false, "C:\\In\\Rock\\\\Live\\"},
        {"\\\\srv\\share\\Music", true, "\\\\srv\\share\\Music\\"},
        {"\\\\srv\\share\\Music\\Rock", false, "\\\\srv\\share\\Music\\Rock\\"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FolderSearchPath(c.folder, c.isStart), c.expected) << c.folder;
}

TEST(PathBelowRoot, Rules)
{
    // The path comes back whole when nothing lies below the root, either because both are equal or
    // because the path is shorter. A root with or without its trailing backslash gives the same
    // rest.
    const struct {
        const char* path;
        const char* root;
        const char* expected;
    } cases[] = {
        {"C:\\In\\Rock\\Live", "C:\\In", "Rock\\Live"},
        {"C:\\Music", "C:\\", "Music"},
        {"D:\\Music\\Abba", "D:\\Music\\", "Abba"},
        {"C:\\In", "C:\\In", "C:\\In"},
        {"D:\\Music\\", "D:\\Music\\", "D:\\Music\\"},
        {"C:\\I", "C:\\In", "C:\\I"},
        {"\\\\srv\\share\\Music\\Rock", "\\\\srv\\share\\Music", "Rock"},
    };
    for (const auto& c : cases) {
        // The 8-bit and the wide overload must agree on every case.
        EXPECT_EQ(PathBelowRoot(std::string(c.path), c.root), c.expected) << c.path;
        EXPECT_EQ(PathBelowRoot(AnsiToWide(c.path), AnsiToWide(c.root)), AnsiToWide(c.expected)) << c.path;
    }
}
