// The sorter's view of the file system: the two folder walks that fill its lists, the path of a
// listed entry below the walk's root, and the file routines the move uses. Paths toward the file
// system are 8-bit strings of the system code page; the routines take wide strings.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "StringList.h"

// What a walk needs from the window it runs in: the details lines it reports into, a way to let
// pending messages run (so Abort, the timers and the window drag stay live), and the abort flag,
// read before every folder and every entry.
struct WalkHost {
    std::function<void()> ClearDetails;
    std::function<void(const std::string&)> AddDetailsLine;
    std::function<void()> ProcessMessages;
    const bool& AbortFlag;
};

// Every file below Path (Path's own files included) whose extension equals Ext (its dot included,
// letter case ignored), hidden and system files and folders included, sorted case-blind. Files
// held open by another program are left out and reported as "<path> File in use". Each listed file
// is also added as a details line. An abort returns what was found so far, sorted.
std::unique_ptr<TStringList> GetFileList(const std::wstring& Path, const std::wstring& Ext,
                                         const WalkHost& host);

// Path exactly as passed and every folder below it, sorted case-blind; hidden and system folders
// are neither listed nor walked into.
std::unique_ptr<TStringList> GetDirList(const std::wstring& Path, const WalkHost& host);

// Under which path the entries of a walk's folder are searched: the start folder with a backslash
// appended unless it ends with one; a later folder with a backslash appended and the first doubled
// backslash after the leading one reduced to one (a network path keeps its leading "\\").
std::string FolderSearchPath(const std::string& folder, bool isStartFolder);

// A listed path without the walk's root and the backslash after it ("C:\In\Rock\Live" below
// "C:\In" is "Rock\Live", "C:\Music" below "C:\" is "Music"); a path not longer than the root
// stays as it is.
std::string PathBelowRoot(const std::string& path, const std::string& root);
std::wstring PathBelowRoot(const std::wstring& path, const std::wstring& root);

// True when the file exists and cannot be opened for reading without sharing: another handle to
// it is open, or it cannot be read at all.
bool IsFileInUse(const std::wstring& FileName);

// The file's size in bytes after setting its attributes to archive alone (read-only, hidden and
// system are cleared for good); nothing when it is missing, in use or cannot be opened.
std::optional<std::int64_t> ReadFileSize(const std::wstring& FileName);
// ReadFileSize, with 0 for a size that cannot be taken.
std::int64_t GetFileSizeOf(const std::wstring& FileName);

// Copies Source into a new file Target. The bytes go to a temporary file in Target's folder (with
// a name short enough to fit wherever Target fits), which takes Target's name only once it is
// complete and on the disk, so no partial Target is ever seen;
// an existing Target, also one that another program makes while the copy runs, is never replaced.
// False, leaving nothing behind, when a path is 255 characters or longer, Source is missing or in
// use, Target is empty or a file or folder of that name exists. Open, create, copy and flush
// failures raise the stream's exceptions (EFOpenError, EFCreateError, EReadError, EWriteError)
// after the temporary file is removed.
bool CopyFileStream(const std::wstring& Source, const std::wstring& Target);

// Ways for tests to make the copy fail where real disks do.
struct TCopyTestHooks {
    // When not negative, the copy's temporary file takes no more bytes than this, as a full disk.
    std::int64_t TargetCapacity = -1;
    // Runs when the temporary file is complete, right before it takes the target's name.
    std::function<void()> BeforeRename;
};
extern TCopyTestHooks CopyTestHooks;

// Both paths name one and the same file (or folder), however they are spelled.
bool SameFile(const std::string& a, const std::string& b);
// Both files hold the same bytes; false when either cannot be read.
bool SameContent(const std::string& a, const std::string& b);
