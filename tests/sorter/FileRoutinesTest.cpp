// The in-use test, the size routine and the copy routine on real temporary files.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "Convert.h"
#include "SorterTestSupport.h"
#include "Streams.h"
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

TEST(GetFileSizeOf, SizesBeyondTheResultReportTheLargest)
{
    const struct {
        long long size;
        std::int32_t expected;
    } cases[] = {
        {2147483647LL, 2147483647},
        {2147483648LL, 2147483647},
        {4294967296LL + 5, 2147483647},
        {4294967295LL, 2147483647},
    };
    TempDir temp;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        const std::string file = temp / "big.bin";
        MakeFileOfSize(file, c.size);
        EXPECT_EQ(GetFileSizeOf(W(file)), c.expected);
    }
}

TEST(CopyFileStream, CopiesAndReplaces)
{
    TempDir temp;
    const std::string source = temp / "source.mp3";
    const std::string target = temp / "target.mp3";
    const std::string content("ID3\0\x01\x02 music", 13);
    TempDir::WriteFile(source, content);
    TempDir::WriteFile(target, "an older and longer content that must go");
    ASSERT_TRUE(SetFileAttributesA(source.c_str(), FILE_ATTRIBUTE_READONLY));

    EXPECT_TRUE(CopyFileStream(W(source), W(target)));
    EXPECT_EQ(TempDir::ReadFile(target), content);
    EXPECT_EQ(TempDir::ReadFile(source), content);
    // A new file: the source's attributes do not travel with it.
    EXPECT_FALSE(GetFileAttributesA(target.c_str()) & FILE_ATTRIBUTE_READONLY);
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

TEST(CopyFileStream, TargetEqualToSourceRaisesAndKeepsTheFile)
{
    TempDir temp;
    const std::string file = temp / "song.mp3";
    TempDir::WriteFile(file, "music");
    EXPECT_THROW(CopyFileStream(W(file), W(file)), EFCreateError);
    EXPECT_EQ(TempDir::ReadFile(file), "music");
}

TEST(CopyFileStream, TargetThatCannotBeCreatedRaises)
{
    TempDir temp;
    TempDir::WriteFile(temp / "s.mp3", "music");
    EXPECT_THROW(CopyFileStream(W(temp / "s.mp3"), W(temp / "missing\\t.mp3")), EFCreateError);
}
