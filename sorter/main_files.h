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

// What a file is, whatever its name: the serial number of its volume and its index there, with its
// size and the time of its last write. Two names with one identity name one file; a name that
// leads to another identity names another file, as a case-blind lookup does once a file is gone
// and another one differs from its name in case alone. The index alone is not enough: a file system
// may give a file's index to the next file made once it is gone (Linux ones under Wine do so at
// once), and that file is another one whatever its index.
struct TFileIdentity {
    std::uint32_t Volume = 0;
    std::uint32_t IndexHigh = 0;
    std::uint32_t IndexLow = 0;
    std::uint64_t Size = 0;
    std::uint64_t LastWrite = 0;
    // One file, whatever became of its bytes since.
    bool IsSameFileAs(const TFileIdentity& other) const
    {
        return Volume == other.Volume && IndexHigh == other.IndexHigh && IndexLow == other.IndexLow;
    }
    // One file with the same bytes: neither written to nor given its index anew since.
    bool operator==(const TFileIdentity& other) const
    {
        return IsSameFileAs(other) && Size == other.Size && LastWrite == other.LastWrite;
    }
    bool operator!=(const TFileIdentity& other) const { return !(*this == other); }
};

// The identity of the file or folder that path names now; nothing when nothing there opens.
std::optional<TFileIdentity> IdentityOf(const std::string& path);

// Whether a file (not a folder) is there under the name path gives it, spelled exactly so: false
// where the name leads, case-blind, only to a file spelled otherwise, as it does in a folder that
// tells letter cases apart once the file itself is gone.
bool FileExistsAsSpelled(const std::string& path);

// What a name leads to now, measured against a file known by its identity.
enum class TNameLeadsTo {
    Nothing,        // no file of that name
    AnotherFile,    // a file, but not the one known
    TheFile,        // the file known, and no other program holds it open
    TheFileInUse,   // the file known, held open by another program
    TheFileChanged, // the file known by its volume and index, with other bytes: written to since, or,
                    // once it was deleted, a new file that the system gave its index
    Unknown,        // something of that name that cannot be opened at all (its deletion may be pending)
};
TNameLeadsTo WhereNameLeads(const std::string& path, const TFileIdentity& file);

// Deletes the file that path names when it is `file`, through a handle of its own, so a name that
// leads elsewhere meanwhile costs no other file anything. True when the system accepted the
// deletion (it is done once no other program holds the file). A read-only file is not deleted.
bool DeleteIdentifiedFile(const std::string& path, const TFileIdentity& file);
// ReadFileSize of the file that path names when it is `file`: its attributes go to archive alone
// only there, and nothing is measured or changed when the name leads to another file.
std::optional<std::int64_t> ReadIdentifiedFileSize(const std::string& path, const TFileIdentity& file);
// The attributes of the file that path names when it is `file`; nothing otherwise.
std::optional<std::uint32_t> IdentifiedFileAttributes(const std::string& path, const TFileIdentity& file);
// Gives the file that path names these attributes when it is `file`. True when they were set.
bool SetIdentifiedFileAttributes(const std::string& path, const TFileIdentity& file,
                                 std::uint32_t attributes);

// Copies Source into a new file Target. The bytes go to a temporary file in Target's folder (with
// a name short enough to fit wherever Target fits), which takes Target's name only once it is
// complete and on the disk, so no partial Target is ever seen;
// an existing Target, also one that another program makes while the copy runs, is never replaced.
// False, leaving nothing behind, when a path is 255 characters or longer, Source is missing or in
// use, Target is empty or a file or folder of that name exists. Open, create, copy and flush
// failures raise the stream's exceptions (EFOpenError, EFCreateError, EReadError, EWriteError)
// after the temporary file is removed. When it returns true and copied is given, copied tells
// which file was read and which one was made, so the caller can act on them and on nothing else.
// With onlyFile given, Source is copied only when it opens to that file (false otherwise),
// whatever became of its bytes since.
struct TCopiedFiles {
    TFileIdentity Source;
    // Nothing when the copy, once named, cannot be opened to tell what it is (another program
    // removed it at once, or holds it in a way that lets nobody in): it cannot be removed for
    // certain either.
    std::optional<TFileIdentity> Copy;
};
bool CopyFileStream(const std::wstring& Source, const std::wstring& Target, TCopiedFiles* copied = nullptr,
                    const TFileIdentity* onlyFile = nullptr);

// Ways for tests to make the copy fail where real disks do.
struct TCopyTestHooks {
    // When not negative, the copy's temporary file takes no more bytes than this, as a full disk.
    std::int64_t TargetCapacity = -1;
    // Runs when the temporary file is complete, right before it takes the target's name.
    std::function<void()> BeforeRename;
    // The copy, once named, cannot be opened to tell what it is.
    bool CopyIdentityUnknown = false;
};
extern TCopyTestHooks CopyTestHooks;

// Both paths name one and the same file (or folder), however they are spelled.
bool SameFile(const std::string& a, const std::string& b);
// Deletes file when it holds the same bytes as other, which is another file: the bytes compared
// and the file deleted are one, through one handle that lets no other program change the file
// meanwhile. With onlyFile given, file is deleted only when its name leads to that file. The
// identity of the file whose deletion the system accepted; nothing when the bytes differ, either
// file cannot be read, both names lead to one file, file is not onlyFile, or the deletion was
// refused (a read-only file).
std::optional<TFileIdentity> DeleteIfSameContent(const std::string& file, const std::string& other,
                                                 const TFileIdentity* onlyFile = nullptr);

// Ways for tests to make a deletion behave as some file systems do.
struct TDeletionTestHooks {
    // The system accepts every deletion asked through a handle and carries none out, as Wine does on
    // a read-only mount.
    bool AcceptWithoutDeleting = false;
};
extern TDeletionTestHooks DeletionTestHooks;
