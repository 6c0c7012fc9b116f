// The in-use test, the size routine and the copy routine on real temporary files, with the copy
// failing where real disks fail.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Convert.h"
#include "SorterTestSupport.h"
#include "Streams.h"
#include "TaggedMp3.h"
#include "TempDir.h"
#include "main_files.h"

namespace
{
std::wstring W(const std::string& path)
{
    return AnsiToWide(path);
}

// A file of the given size without writing its bytes (the file system keeps it sparse).
void MakeFileOfSize(const std::string& path, long long size)
{
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    LARGE_INTEGER position;
    position.QuadPart = size;
    EXPECT_TRUE(SetFilePointerEx(file, position, nullptr, FILE_BEGIN));
    EXPECT_TRUE(SetEndOfFile(file));
    CloseHandle(file);
}

// A path inside the folder that is exactly `length` characters long.
std::string PathOfLength(const TempDir& temp, size_t length)
{
    const std::string prefix = temp.Path() + "\\";
    return prefix + std::string(length - prefix.size() - 4, 'n') + ".mp3";
}
} // namespace

// A file is there as a path spells it only when its folder spells its name so; the system's own
// lookup finds it by any letter case.
TEST(FileExistsAsSpelled, OnlyTheNameAsTheFolderSpellsItCounts)
{
    TempDir temp;
    TempDir::WriteFile(temp / "Song.mp3", "music");
    ASSERT_TRUE(CreateDirectoryA((temp / "Folder.mp3").c_str(), nullptr));
    const struct {
        const char* name;
        bool exists;
    } cases[] = {
        {"Song.mp3", true},    {"song.mp3", false}, {"SONG.MP3", false},
        {"Folder.mp3", false}, {"Gone.mp3", false}, {"S?ng.mp3", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FileExistsAsSpelled(temp / c.name), c.exists);
    }
}

TEST(IsFileInUse, OnlyAnotherHandleOrNoReadAccessCounts)
{
    TempDir temp;
    const std::string file = temp / "song.mp3";
    EXPECT_FALSE(IsFileInUse(W(file)));
    TempDir::WriteFile(file, "music");
    EXPECT_FALSE(IsFileInUse(W(file)));
    {
        HeldFile reader(file, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
        EXPECT_TRUE(IsFileInUse(W(file)));
    }
    EXPECT_FALSE(IsFileInUse(W(file)));
    ASSERT_TRUE(SetFileAttributesA(file.c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_FALSE(IsFileInUse(W(file)));
    // A folder is no file.
    EXPECT_FALSE(IsFileInUse(W(temp.Path())));
}

TEST(GetFileSizeOf, SizeAndAttributesCleared)
{
    TempDir temp;
    const std::string file = temp / "song.mp3";
    TempDir::WriteFile(file, std::string(1234, 'x'));
    ASSERT_TRUE(SetFileAttributesA(file.c_str(),
                                   FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM));
    EXPECT_EQ(GetFileSizeOf(W(file)), 1234);
    EXPECT_EQ(GetFileAttributesA(file.c_str()), static_cast<DWORD>(FILE_ATTRIBUTE_ARCHIVE));

    TempDir::WriteFile(file, "");
    EXPECT_EQ(GetFileSizeOf(W(file)), 0);
    EXPECT_EQ(GetFileSizeOf(W(temp / "missing.mp3")), 0);
    EXPECT_EQ(GetFileSizeOf(W(temp.Path())), 0);
}

TEST(GetFileSizeOf, FileInUseGivesZeroAndKeepsItsAttributes)
{
    TempDir temp;
    const std::string file = temp / "song.mp3";
    TempDir::WriteFile(file, "music");
    ASSERT_TRUE(SetFileAttributesA(file.c_str(), FILE_ATTRIBUTE_READONLY));
    const DWORD attributes = GetFileAttributesA(file.c_str());
    HeldFile reader(file, GENERIC_READ, FILE_SHARE_READ);
    EXPECT_EQ(GetFileSizeOf(W(file)), 0);
    EXPECT_EQ(GetFileAttributesA(file.c_str()), attributes);
    EXPECT_TRUE(attributes & FILE_ATTRIBUTE_READONLY);
}

TEST(GetFileSizeOf, SizesBeyond32BitsAreReportedInFull)
{
    const long long sizes[] = {2147483647LL, 2147483648LL, 4294967295LL, 4294967296LL + 5, 5368709120LL};
    TempDir temp;
    for (const long long size : sizes) {
        SCOPED_TRACE(size);
        const std::string file = temp / "big.bin";
        MakeFileOfSize(file, size);
        EXPECT_EQ(GetFileSizeOf(W(file)), size);
        EXPECT_EQ(ReadFileSize(W(file)), size);
    }
    EXPECT_EQ(ReadFileSize(W(temp / "missing.bin")), std::nullopt);
}

TEST(CopyFileStream, CopiesIntoANewFile)
{
    TempDir temp;
    const std::string source = temp / "source.mp3";
    const std::string target = temp / "target.mp3";
    const std::string content("ID3\0\x01\x02 music", 13);
    TempDir::WriteFile(source, content);
    ASSERT_TRUE(SetFileAttributesA(source.c_str(), FILE_ATTRIBUTE_READONLY));

    EXPECT_TRUE(CopyFileStream(W(source), W(target)));
    EXPECT_EQ(TempDir::ReadFile(target), content);
    EXPECT_EQ(TempDir::ReadFile(source), content);
    // A new file: the source's attributes do not travel with it.
    EXPECT_FALSE(GetFileAttributesA(target.c_str()) & FILE_ATTRIBUTE_READONLY);
    EXPECT_EQ(TempDir::Entries(temp.Path()), (std::vector<std::string>{"source.mp3", "target.mp3"}));
}

// A file of the target's name, made before the copy or while it runs, is another program's (or an
// earlier double): it is never replaced, and the copy leaves nothing of its own behind.
TEST(CopyFileStream, NeverReplacesAFile)
{
    const struct {
        const char* what;
        bool before;
        bool folder;
    } cases[] = {
        {"a file there before", true, false},
        {"a folder of that name", true, true},
        {"a file made while the copy ran", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir temp;
        const std::string source = temp / "source.mp3";
        const std::string target = temp / "target.mp3";
        TempDir::WriteFile(source, "new bytes");
        auto makeTarget = [&] {
            if (c.folder)
                ASSERT_TRUE(CreateDirectoryA(target.c_str(), nullptr));
            else
                TempDir::WriteFile(target, "another program's file");
        };
        if (c.before)
            makeTarget();
        else
            CopyTestHooks.BeforeRename = makeTarget;
        EXPECT_FALSE(CopyFileStream(W(source), W(target)));
        CopyTestHooks = {};
        if (!c.folder) {
            EXPECT_EQ(TempDir::ReadFile(target), "another program's file");
        }
        EXPECT_EQ(TempDir::ReadFile(source), "new bytes");
        EXPECT_EQ(TempDir::Entries(temp.Path()), (std::vector<std::string>{"source.mp3", "target.mp3"}));
    }
}

// A target that stops taking bytes part way (a full disk, a share that drops): the error reaches
// the caller, no file of the target's name exists, and no temporary file is left.
TEST(CopyFileStream, AWriteFailingPartWayLeavesNoTarget)
{
    const std::string content = TaggedMp3("Mara", "Harbour", 200000);
    const std::int64_t capacities[] = {0, 1, 61440, 100000, static_cast<std::int64_t>(content.size()) - 1};
    for (const std::int64_t capacity : capacities) {
        SCOPED_TRACE(capacity);
        TempDir temp;
        TempDir::WriteFile(temp / "source.mp3", content);
        CreateDirectoryA((temp / "Mara").c_str(), nullptr);
        CopyTestHooks.TargetCapacity = capacity;
        EXPECT_THROW(CopyFileStream(W(temp / "source.mp3"), W(temp / "Mara\\source.mp3")), EWriteError);
        CopyTestHooks = {};
        EXPECT_EQ(TempDir::ReadFile(temp / "source.mp3"), content);
        EXPECT_EQ(TempDir::Entries(temp / "Mara"), std::vector<std::string>{});
    }
    // The whole file fits: the copy is made.
    TempDir temp;
    TempDir::WriteFile(temp / "source.mp3", content);
    CopyTestHooks.TargetCapacity = static_cast<std::int64_t>(content.size());
    EXPECT_TRUE(CopyFileStream(W(temp / "source.mp3"), W(temp / "copy.mp3")));
    CopyTestHooks = {};
    EXPECT_EQ(TempDir::ReadFile(temp / "copy.mp3"), content);
}

TEST(CopyFileStream, EmptySourceGivesEmptyTarget)
{
    TempDir temp;
    TempDir::WriteFile(temp / "empty.mp3", "");
    EXPECT_TRUE(CopyFileStream(W(temp / "empty.mp3"), W(temp / "copy.mp3")));
    ASSERT_TRUE(TempDir::Exists(temp / "copy.mp3"));
    EXPECT_EQ(TempDir::ReadFile(temp / "copy.mp3"), "");
}

TEST(CopyFileStream, PathsOf255CharactersAreRefused)
{
    TempDir temp;
    const std::string source = temp / "s.mp3";
    TempDir::WriteFile(source, "music");

    const std::string target254 = PathOfLength(temp, 254);
    ASSERT_EQ(target254.size(), 254u);
    EXPECT_TRUE(CopyFileStream(W(source), W(target254)));
    EXPECT_EQ(TempDir::ReadFile(target254), "music");

    const std::string target255 = PathOfLength(temp, 255);
    EXPECT_FALSE(CopyFileStream(W(source), W(target255)));
    EXPECT_FALSE(TempDir::Exists(target255));

    // A source of 255 characters is refused even though it exists.
    const std::string source255 = PathOfLength(temp, 255);
    TempDir::WriteFile(source255, "music");
    EXPECT_FALSE(CopyFileStream(W(source255), W(temp / "t.mp3")));
    EXPECT_FALSE(TempDir::Exists(temp / "t.mp3"));
}

// The copy's temporary file lies beside the target, so its name must fit wherever the target's
// does: in a folder of 252 characters only a name of one character makes a target of 254.
TEST(CopyFileStream, TargetsOf254CharactersAreCopiedWhateverTheLengthOfTheirFolder)
{
    for (const std::size_t folderLength : {240u, 248u, 250u, 252u}) {
        SCOPED_TRACE(folderLength);
        TempDir temp;
        TempDir::WriteFile(temp / "s.mp3", "music");
        const std::string folder = temp / std::string(folderLength - temp.Path().size() - 1, 'f');
        ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
        const std::string name(254 - folderLength - 1, 'n');
        EXPECT_TRUE(CopyFileStream(W(temp / "s.mp3"), W(folder + "\\" + name)));
        EXPECT_EQ(TempDir::Entries(folder), std::vector<std::string>{name});
        EXPECT_EQ(TempDir::ReadFile(folder + "\\" + name), "music");
    }
}

TEST(CopyFileStream, RefusedCasesCreateNothing)
{
    TempDir temp;
    const std::string source = temp / "s.mp3";
    const std::string target = temp / "t.mp3";
    EXPECT_FALSE(CopyFileStream(W(source), W(target)));
    TempDir::WriteFile(source, "music");
    EXPECT_FALSE(CopyFileStream(W(source), L""));
    EXPECT_FALSE(CopyFileStream(W(temp.Path()), W(target)));
    {
        HeldFile reader(source, GENERIC_READ, FILE_SHARE_READ);
        EXPECT_FALSE(CopyFileStream(W(source), W(target)));
    }
    EXPECT_FALSE(TempDir::Exists(target));
}

TEST(CopyFileStream, TargetEqualToSourceKeepsTheFile)
{
    TempDir temp;
    const std::string file = temp / "song.mp3";
    TempDir::WriteFile(file, "music");
    EXPECT_FALSE(CopyFileStream(W(file), W(file)));
    EXPECT_EQ(TempDir::ReadFile(file), "music");
    EXPECT_EQ(TempDir::Entries(temp.Path()), std::vector<std::string>{"song.mp3"});
}

TEST(CopyFileStream, TargetThatCannotBeCreatedRaises)
{
    TempDir temp;
    TempDir::WriteFile(temp / "s.mp3", "music");
    EXPECT_THROW(CopyFileStream(W(temp / "s.mp3"), W(temp / "missing\\t.mp3")), EFCreateError);
}
