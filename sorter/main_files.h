// The sorter's view of the file system: the two folder walks that fill its lists, the path of a
// listed entry below the walk's root, and the file routines the move uses. Paths toward the file
// system are 8-bit strings of the system code page; the routines take wide strings.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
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
// system are cleared for good); 0 when it is missing, in use or cannot be opened. A file of 2 GiB
// or more reports 2147483647, so it never counts as a small file.
std::int32_t GetFileSizeOf(const std::wstring& FileName);

// Copies Source into Target (created, or its content replaced). False, creating nothing, when a
// path is 255 characters or longer, Source is missing or in use, or Target is empty. Open and copy
// failures raise the stream's exceptions (EFOpenError, EFCreateError, EReadError, EWriteError);
// a Target already created then stays.
bool CopyFileStream(const std::wstring& Source, const std::wstring& Target);
