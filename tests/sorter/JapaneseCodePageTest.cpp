// Paths under a Japanese system code page (932), where a two-byte character may end in 0x5C, the
// code of "\": such a byte is no separator for the path routines, the walks' search paths, the
// path below the root, the move's file names and the check of new folder names. ctest runs this
// program with LC_ALL=ja_JP.UTF-8, which gives Wine's process code page 932.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Convert.h"
#include "FileUtils.h"
#include "TempDir.h"
#include "main_filerules.h"
#include "main_files.h"
#include "main_plan.h"

namespace
{
// In code page 932: "表" (hyou), whose second byte is 0x5C, and "題" (dai).
const std::string Hyo = "\x95\x5C";
const std::string Dai = "\x91\xE8";

TEST(JapaneseCodePage, IsInForce)
{
    ASSERT_EQ(GetACP(), 932u) << "run with LC_ALL=ja_JP.UTF-8";
    ASSERT_TRUE(IsDBCSLeadByte(0x95));
    EXPECT_EQ(AnsiToWide(Hyo + Dai), L"\u8868\u984C");
}

TEST(JapanesePathParts, SecondBytesAreNoSeparators)
{
    const struct {
        std::string path;
        std::string filePath;
        std::string fileDir;
        std::string fileName;
        std::string fileExt;
    } cases[] = {
        {"C:\\In\\01 " + Hyo + Dai + ".mp3", "C:\\In\\", "C:\\In", "01 " + Hyo + Dai + ".mp3", ".mp3"},
        {"C:\\In\\" + Hyo + ".mp3", "C:\\In\\", "C:\\In", Hyo + ".mp3", ".mp3"},
        {"C:\\" + Hyo + "\\a.mp3", "C:\\" + Hyo + "\\", "C:\\" + Hyo, "a.mp3", ".mp3"},
        {"C:\\" + Hyo, "C:\\", "C:\\", Hyo, ""},
        {Hyo + "\\" + Hyo, Hyo + "\\", Hyo, Hyo, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(ExtractFilePath(c.path), c.filePath);
        EXPECT_EQ(ExtractFileDir(c.path), c.fileDir);
        EXPECT_EQ(ExtractFileName(c.path), c.fileName);
        EXPECT_EQ(ExtractFileExt(c.path), c.fileExt);
    }
    EXPECT_EQ(IncludeTrailingPathDelimiter("C:\\" + Hyo), "C:\\" + Hyo + "\\");
    EXPECT_EQ(ExcludeTrailingPathDelimiter("C:\\" + Hyo), "C:\\" + Hyo);
    EXPECT_EQ(ExcludeTrailingPathDelimiter("C:\\" + Hyo + "\\"), "C:\\" + Hyo);

    const std::string text = "a" + Hyo + "\\";
    EXPECT_EQ(ByteType(text, 0), TMbcsByteType::mbSingleByte);
    EXPECT_EQ(ByteType(text, 1), TMbcsByteType::mbLeadByte);
    EXPECT_EQ(ByteType(text, 2), TMbcsByteType::mbTrailByte);
    EXPECT_EQ(ByteType(text, 3), TMbcsByteType::mbSingleByte);
    EXPECT_FALSE(IsPathDelimiter(text, 2));
    EXPECT_TRUE(IsPathDelimiter(text, 3));
    EXPECT_EQ(LastDelimiter("\\", Hyo), std::string::npos);
}

TEST(JapaneseSearchPaths, FoldersEndingInSuchACharacterAreSearchedInside)
{
    const struct {
        std::string folder;
        bool isStart;
        std::string searchPath;
    } cases[] = {
        {"C:\\In\\" + Hyo, true, "C:\\In\\" + Hyo + "\\"},
        {"C:\\In\\" + Hyo, false, "C:\\In\\" + Hyo + "\\"},
        // A real doubled backslash after such a character is the one reduced.
        {"C:\\" + Hyo + "\\\\x", false, "C:\\" + Hyo + "\\x\\"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        EXPECT_EQ(FolderSearchPath(c.folder, c.isStart), c.searchPath);
    }
    EXPECT_EQ(PathBelowRoot("C:\\" + Hyo + "\\Mara", "C:\\" + Hyo), "Mara");
    EXPECT_EQ(PathBelowRoot("C:\\" + Hyo + "\\Mara", "C:\\" + Hyo + "\\"), "Mara");
    // "Create" takes such a name as it is.
    EXPECT_TRUE(IsValidFolderName(AnsiToWide(Hyo + Dai)));
}

class JapaneseTree : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        for (const std::string& folder : {Root / "In", Root / Hyo, Root / Hyo + "\\" + Dai})
            ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr)) << folder;
        TempDir::WriteFile(Song, "music");
        TempDir::WriteFile(Root / Hyo + "\\b.mp3", "b");
        TempDir::WriteFile(Root / Hyo + "\\" + Dai + "\\c.mp3", "c");
    }
    WalkHost Host()
    {
        return WalkHost{[] {}, [](const std::string&) {}, [] {}, Abort};
    }

    TempDir Root;
    const std::string Song = Root / "In\\01 " + Hyo + Dai + ".mp3";
    bool Abort = false;
};

TEST_F(JapaneseTree, WalksListWhatLiesBelowSuchFolders)
{
    const auto files = GetFileList(AnsiToWide(Root.Path()), L".mp3", Host());
    std::vector<std::string> listed(files->begin(), files->end());
    std::sort(listed.begin(), listed.end());
    std::vector<std::string> expected = {Root / "In\\01 " + Hyo + Dai + ".mp3", Root / Hyo + "\\b.mp3",
                                         Root / Hyo + "\\" + Dai + "\\c.mp3"};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(listed, expected);
    const auto folders = GetDirList(AnsiToWide(Root / Hyo), Host());
    EXPECT_EQ(std::vector<std::string>(folders->begin(), folders->end()),
              (std::vector<std::string>{Root / Hyo, Root / Hyo + "\\" + Dai}));
}

TEST_F(JapaneseTree, AMovedFileKeepsItsWholeName)
{
    TPlanMove move(std::vector<TPlanRow>{{Song, Root / Hyo}});
    EXPECT_EQ(move.MoveRow(0, TMoveRules{}), TMoveOutcome::Moved);
    EXPECT_EQ(TempDir::ReadFile(Root / Hyo + "\\01 " + Hyo + Dai + ".mp3"), "music");
    EXPECT_FALSE(TempDir::Exists(Song));
}
} // namespace
