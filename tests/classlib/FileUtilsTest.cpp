/*
 * Checks the functions that split paths, tell files from folders, name the running program and
 * measure free space, and the guard that silences Windows error boxes. The splitting tests compare
 * plain texts whose paths need not exist, so Windows paths are tested on other systems too. The
 * existence tests put real files into a TempDir. Platform branches choose the system calls and
 * expectations that differ between Windows and the rest.
 */
#include "FileUtils.h"

#include <gtest/gtest.h>

#include <string>

#include "TempDir.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#endif

TEST(FilePathParts, SplitWindowsPaths)
{
    // filePath keeps the closing delimiter and fileDir drops it, except at a root: "C:\In\a.mp3"
    // gives "C:\In\" and "C:\In", but "C:\a.exe" gives "C:\" for both, because "C:" alone means
    // the current folder of that drive.
    struct Case {
        const char* path;
        const char* filePath;
        const char* fileDir;
        const char* fileName;
        const char* fileExt;
    };
    // A drive colon ends the folder part just as a backslash does, so "C:a.txt" splits into "C:"
    // and "a.txt". The extension runs from the last dot of the name, dot included; a dot in a
    // folder name, as in "C:\dir.d\noext", does not count.
    const Case cases[] = {
        {"C:\\In\\a.mp3", "C:\\In\\", "C:\\In", "a.mp3", ".mp3"},
        {"C:\\a.exe", "C:\\", "C:\\", "a.exe", ".exe"},
        {"C:\\", "C:\\", "C:\\", "", ""},
        {"C:a.txt", "C:", "C:", "a.txt", ".txt"},
        {"\\a.exe", "\\", "\\", "a.exe", ".exe"},
        {"a.exe", "", "", "a.exe", ".exe"},
        {"", "", "", "", ""},
        {"C:\\In\\Rock\\", "C:\\In\\Rock\\", "C:\\In\\Rock", "", ""},
        {"C:\\In\\x.mp3.bak", "C:\\In\\", "C:\\In", "x.mp3.bak", ".bak"},
        {"C:\\dir.d\\noext", "C:\\dir.d\\", "C:\\dir.d", "noext", ""},
        {"\\\\srv\\share\\Music\\a.mp3", "\\\\srv\\share\\Music\\", "\\\\srv\\share\\Music", "a.mp3", ".mp3"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ExtractFilePath(c.path), c.filePath) << c.path;
        EXPECT_EQ(ExtractFileDir(c.path), c.fileDir) << c.path;
        EXPECT_EQ(ExtractFileName(c.path), c.fileName) << c.path;
        EXPECT_EQ(ExtractFileExt(c.path), c.fileExt) << c.path;
    }
}

TEST(FilePathParts, TrailingDelimiters)
{
    EXPECT_EQ(IncludeTrailingPathDelimiter("C:\\In"), "C:\\In\\");
    EXPECT_EQ(IncludeTrailingPathDelimiter("C:\\In\\"), "C:\\In\\");
    EXPECT_EQ(ExcludeTrailingPathDelimiter("C:\\In\\"), "C:\\In");
    EXPECT_EQ(ExcludeTrailingPathDelimiter("C:\\In"), "C:\\In");
    EXPECT_EQ(ExcludeTrailingPathDelimiter(""), "");
}

#ifndef _WIN32
TEST(FilePathParts, HostPathsWithSlashes)
{
    EXPECT_EQ(ExtractFilePath("/tmp/in/a.mp3"), "/tmp/in/");
    EXPECT_EQ(ExtractFileDir("/tmp/in/a.mp3"), "/tmp/in");
    // The root keeps its slash, since an empty text would no longer name a folder.
    EXPECT_EQ(ExtractFileDir("/a"), "/");
    EXPECT_EQ(ExtractFileName("/tmp/in/a.mp3"), "a.mp3");
    EXPECT_EQ(IncludeTrailingPathDelimiter("/tmp"), "/tmp/");
    EXPECT_EQ(IncludeTrailingPathDelimiter("/tmp/"), "/tmp/");
}
#endif

TEST(FileExistence, TellsFilesFromFolders)
{
    TempDir dir;
    const std::string file = dir / "song.mp3";
    const std::string folder = dir / "Rock";
    TempDir::WriteFile(file, "ID3");
#ifdef _WIN32
    ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
#else
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
#endif
    EXPECT_TRUE(FileExists(file));
    EXPECT_FALSE(FileExists(folder));
    EXPECT_FALSE(FileExists(dir / "missing.mp3"));
    EXPECT_FALSE(FileExists(""));
    EXPECT_TRUE(DirectoryExists(folder));
    EXPECT_TRUE(DirectoryExists(dir.Path()));
    EXPECT_FALSE(DirectoryExists(file));
    EXPECT_FALSE(DirectoryExists(dir / "missing"));
    EXPECT_FALSE(DirectoryExists(""));
}

#ifdef _WIN32
TEST(FileExistence, WildcardsNameNoFile)
{
    TempDir dir;
    TempDir::WriteFile(dir / "song.mp3", "ID3");
    // A search by pattern would find song.mp3 here, so the check has to take the text as a literal
    // name.
    EXPECT_FALSE(FileExists(dir / "*.mp3"));
    EXPECT_FALSE(FileExists(dir / "song.mp?"));
}

TEST(FileExistence, HiddenAndReadOnlyFilesExist)
{
    TempDir dir;
    const std::string file = dir / "hidden.mp3";
    TempDir::WriteFile(file, "ID3");
    ASSERT_TRUE(SetFileAttributesA(file.c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY));
    EXPECT_TRUE(FileExists(file));
    // Windows refuses to delete a read-only file, so the attributes are reset to let it be removed
    // afterwards.
    SetFileAttributesA(file.c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST(ApplicationPaths, NameTheRunningExecutable)
{
    const std::string exe = ApplicationExeName();
    EXPECT_TRUE(FileExists(exe)) << exe;
    EXPECT_EQ(ExtractFileExt(exe), ".exe");
    EXPECT_EQ(ApplicationExeDir(), ExtractFileDir(exe));
    EXPECT_TRUE(DirectoryExists(ApplicationExeDir()));
    // Holds as long as the test program does not lie in the root of a drive, whose folder keeps
    // its backslash.
    EXPECT_NE(ApplicationExeDir().back(), '\\');
}
#else
TEST(ApplicationPaths, NameTheRunningExecutable)
{
    const std::string exe = ApplicationExeName();
    EXPECT_TRUE(FileExists(exe)) << exe;
    EXPECT_TRUE(DirectoryExists(ApplicationExeDir()));
    EXPECT_EQ(ApplicationExeDir(), ExtractFileDir(exe));
}
#endif

TEST(DiskFree, CountsTheRoomOfAReachableDriveAndMinusOneOtherwise)
{
    TempDir dir;
#ifdef _WIN32
    // The first three characters are the drive root, such as "C:\"; this needs a temporary path
    // that starts with a drive letter.
    const std::string root = dir.Path().substr(0, 3);
    const std::string missing = dir / "missing\\";
#else
    const std::string root = "/";
    const std::string missing = dir / "missing/";
#endif
    EXPECT_GT(DiskFree(root), 0) << root;
    // The failure value is -1 because 0 is a valid answer for a full drive.
    EXPECT_EQ(DiskFree(missing), -1);
}

#ifdef _WIN32
TEST(QuietDriveErrors, SwitchesTheErrorBoxesOffWhileItLivesAndRestoresTheModeAfterwards)
{
    // Sets a known mode without SEM_FAILCRITICALERRORS, so that the guard has something to change,
    // and keeps the mode found before.
    const UINT before = SetErrorMode(SEM_NOGPFAULTERRORBOX);
    {
        TQuietDriveErrors quiet;
        EXPECT_NE(GetErrorMode() & SEM_FAILCRITICALERRORS, 0u);
    }
    EXPECT_EQ(GetErrorMode(), static_cast<UINT>(SEM_NOGPFAULTERRORBOX));
    // The error mode belongs to the whole process, so later tests would inherit it.
    SetErrorMode(before);
}
#endif
