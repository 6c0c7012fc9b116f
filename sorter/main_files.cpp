#include "main_files.h"

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <exception>
#include <unordered_set>
#include <vector>

#include "Convert.h"
#include "FileUtils.h"
#include "Streams.h"

namespace
{
// The volume-label bit of a directory entry; the Win32 headers name no constant for it.
const DWORD kVolumeLabelAttribute = 0x8;

// One folder search (FindFirstFileA / FindNextFileA), closed when it goes out of scope.
class FolderSearch
{
  public:
    explicit FolderSearch(const std::string& pattern) : FHandle(FindFirstFileA(pattern.c_str(), &FEntry)) {}
    ~FolderSearch()
    {
        if (FHandle != INVALID_HANDLE_VALUE)
            FindClose(FHandle);
    }
    FolderSearch(const FolderSearch&) = delete;
    FolderSearch& operator=(const FolderSearch&) = delete;

    bool Found() const { return FHandle != INVALID_HANDLE_VALUE; }
    const WIN32_FIND_DATAA& Entry() const { return FEntry; }
    bool Next() { return FindNextFileA(FHandle, &FEntry) != FALSE; }

  private:
    WIN32_FIND_DATAA FEntry;
    HANDLE FHandle;
};

class ScopedHandle
{
  public:
    explicit ScopedHandle(HANDLE handle) : FHandle(handle) {}
    ~ScopedHandle()
    {
        if (Valid())
            CloseHandle(FHandle);
    }
    ScopedHandle(const ScopedHandle&) = delete;
    ScopedHandle& operator=(const ScopedHandle&) = delete;

    bool Valid() const { return FHandle != INVALID_HANDLE_VALUE; }
    HANDLE Get() const { return FHandle; }

  private:
    HANDLE FHandle;
};

// Opens path for an identity and whatever `access` asks, letting others read, write and delete
// meanwhile; folders open too.
HANDLE OpenForIdentity(const std::string& path, DWORD access)
{
    return CreateFileA(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

std::optional<TFileIdentity> IdentityOfHandle(HANDLE handle, DWORD* attributes = nullptr)
{
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(handle, &info))
        return std::nullopt;
    if (attributes)
        *attributes = info.dwFileAttributes;
    const auto join = [](DWORD high, DWORD low) { return (std::uint64_t{high} << 32) | low; };
    return TFileIdentity{info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow,
                         join(info.nFileSizeHigh, info.nFileSizeLow),
                         join(info.ftLastWriteTime.dwHighDateTime, info.ftLastWriteTime.dwLowDateTime)};
}

bool IsDotEntry(const std::string& name)
{
    return name == "." || name == "..";
}

// What an entry of a folder search is. Its own attributes tell, as its path would, unless the
// 8-bit path does not name the entry exactly: a "?" that the code page put in for a character it
// lacks, or a trailing dot or blank, which the system drops from a path. Such a path is asked itself,
// so that every entry counts as what its path names. (Asking the path costs a folder search per file
// under Wine, several times the opening of the file.)
bool PathNamesEntry(const std::string& name)
{
    return !name.empty() && name.find_first_of("?*") == std::string::npos && name.back() != '.' &&
           name.back() != ' ';
}

bool IsFolderEntry(const WIN32_FIND_DATAA& entry, const std::string& path)
{
    if (PathNamesEntry(entry.cFileName))
        return (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    return DirectoryExists(path);
}

bool IsFileEntry(const WIN32_FIND_DATAA& entry, const std::string& path)
{
    if (PathNamesEntry(entry.cFileName))
        return (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
    return FileExists(path);
}

bool FileInUse(const std::string& fileName)
{
    try {
        // Share mode 0 admits no other handle, so any open handle elsewhere makes this fail. Only a
        // failed open asks whether there is a file at all: a missing file is not in use.
        ScopedHandle file(CreateFileA(fileName.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
        return !file.Valid() && FileExists(fileName);
    } catch (const std::exception&) {
        // A test that cannot be made counts the file as taken, so nothing touches it.
        return true;
    }
}

// The breadth-first walk both lists share: folders[0] is the start folder; handleEntry may append
// folders, which are searched in turn. Stops as soon as the abort flag is seen set.
template <typename HandleEntry> void Walk(TStringList& folders, const WalkHost& host, HandleEntry handleEntry)
{
    host.ClearDetails();
    for (int i = 0; i < folders.Count() && !host.AbortFlag; ++i) {
        host.ProcessMessages();
        if (host.AbortFlag)
            return;
        // An empty start folder names no folder; its search path "\" would walk the current drive.
        if (folders[i].empty())
            continue;
        const std::string searchPath = FolderSearchPath(folders[i], i == 0);
        FolderSearch search(searchPath + "*.*");
        if (!search.Found())
            continue;
        do {
            host.ProcessMessages();
            if (host.AbortFlag)
                return;
            handleEntry(searchPath, search.Entry());
        } while (search.Next());
    }
}

// Whether the root's last character is a backslash: in 8-bit text a second byte of a two-byte
// character may have its code and does not count.
bool EndsWithDelimiter(const std::string& root)
{
    return !root.empty() && IsPathDelimiter(root, root.size() - 1);
}

bool EndsWithDelimiter(const std::wstring& root)
{
    return !root.empty() && root.back() == L'\\';
}

template <typename Text> Text PathBelow(const Text& path, const Text& root)
{
    if (path.size() <= root.size())
        return path;
    return path.substr(EndsWithDelimiter(root) ? root.size() : root.size() + 1);
}
} // namespace

std::string FolderSearchPath(const std::string& folder, bool isStartFolder)
{
    if (isStartFolder)
        return EndsWithDelimiter(folder) ? folder : folder + '\\';
    std::string searchPath = folder + '\\';
    // The search starts after the first character so that a network path's leading "\\" stays.
    for (std::size_t i = 1; i + 1 < searchPath.size(); ++i)
        if (IsPathDelimiter(searchPath, i) && IsPathDelimiter(searchPath, i + 1)) {
            searchPath.erase(i, 1);
            break;
        }
    return searchPath;
}

std::unique_ptr<TStringList> GetFileList(const std::wstring& Path, const std::wstring& Ext,
                                         const WalkHost& host)
{
    auto result = std::make_unique<TStringList>();
    // The sort keys of the listed paths: a path is listed already exactly when its key is here.
    std::unordered_set<std::string> listed;
    TStringList folders;
    folders.Add(WideToAnsi(Path));
    const std::string wantedExt = UpperCase(WideToAnsi(Ext));

    Walk(folders, host, [&](const std::string& searchPath, const WIN32_FIND_DATAA& entry) {
        const std::string name = entry.cFileName;
        if (IsDotEntry(name))
            return;
        const std::string path = searchPath + name;
        if (IsFolderEntry(entry, path))
            folders.Add(path);
        // The cheap tests first; each of them only ends the entry, so their order does not matter.
        if (!IsFileEntry(entry, path) || UpperCase(ExtractFileExt(name)) != wantedExt)
            return;
        const std::string key = AnsiSortKey(path);
        const std::string trimmed = Trim(path);
        if (listed.count(trimmed.size() == path.size() ? key : AnsiSortKey(trimmed)) > 0)
            return;
        if (FileInUse(path)) {
            host.AddDetailsLine(path + " File in use");
            return;
        }
        result->Add(path);
        listed.insert(key);
        host.AddDetailsLine(path);
    });

    result->Sort();
    return result;
}

std::unique_ptr<TStringList> GetDirList(const std::wstring& Path, const WalkHost& host)
{
    auto folders = std::make_unique<TStringList>();
    // The sort keys of the listed folders, as in GetFileList.
    std::unordered_set<std::string> known;
    const std::string start = WideToAnsi(Path);
    folders->Add(start);
    known.insert(AnsiSortKey(start));

    Walk(*folders, host, [&](const std::string& searchPath, const WIN32_FIND_DATAA& entry) {
        if (entry.dwFileAttributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | kVolumeLabelAttribute))
            return;
        const std::string name = entry.cFileName;
        if (IsDotEntry(name))
            return;
        const std::string path = searchPath + name;
        if (!IsFolderEntry(entry, path) || !known.insert(AnsiSortKey(path)).second)
            return;
        folders->Add(path);
    });

    folders->Sort();
    return folders;
}

std::string PathBelowRoot(const std::string& path, const std::string& root)
{
    return PathBelow(path, root);
}

std::wstring PathBelowRoot(const std::wstring& path, const std::wstring& root)
{
    return PathBelow(path, root);
}

bool IsFileInUse(const std::wstring& FileName)
{
    try {
        return FileInUse(WideToAnsi(FileName));
    } catch (const std::exception&) {
        return true; // as in FileInUse: unknown means taken
    }
}

std::optional<std::int64_t> ReadFileSize(const std::wstring& FileName)
{
    const std::string fileName = WideToAnsi(FileName);
    if (!FileExists(fileName) || FileInUse(fileName))
        return std::nullopt;
    // Clears read-only, hidden and system for good; a failure here shows in the open below.
    SetFileAttributesA(fileName.c_str(), FILE_ATTRIBUTE_ARCHIVE);
    ScopedHandle file(CreateFileA(fileName.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    LARGE_INTEGER size;
    if (!file.Valid() || !GetFileSizeEx(file.Get(), &size))
        return std::nullopt;
    return size.QuadPart;
}

std::int64_t GetFileSizeOf(const std::wstring& FileName)
{
    return ReadFileSize(FileName).value_or(0);
}

TCopyTestHooks CopyTestHooks;
TDeletionTestHooks DeletionTestHooks;

namespace
{
// A target that takes no more than a given number of bytes, as a full disk does: the write that
// would pass the limit delivers only what fits, and the stream reports a short write.
class TCappedStream : public TStream
{
  public:
    TCappedStream(TStream& target, std::int64_t capacity) : FTarget(target), FRoom(capacity) {}
    std::int32_t Read(void* buffer, std::int32_t count) override { return FTarget.Read(buffer, count); }
    std::int32_t Write(const void* buffer, std::int32_t count) override
    {
        const auto fits = static_cast<std::int32_t>(std::min<std::int64_t>(count, FRoom));
        const std::int32_t written = FTarget.Write(buffer, fits);
        FRoom -= written;
        return written;
    }
    std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override
    {
        return FTarget.Seek(offset, origin);
    }
    void SetSize(std::int64_t newSize) override { FTarget.SetSize(newSize); }

  private:
    TStream& FTarget;
    std::int64_t FRoom;
};

// A temporary file beside a target, removed when it goes out of scope unless it was given the
// target's name. Its name ends in ".tmp", so a file left by a power cut is never taken for music.
class TTemporaryFile
{
  public:
    // Creates the file (empty) in target's folder; raises EFCreateError naming `target` when the
    // folder takes none.
    explicit TTemporaryFile(const std::string& target)
    {
        // The system takes 8-bit paths of up to MAX_PATH - 1 characters (counted once converted):
        // a target shorter than 255 characters leaves room for a name of at least 6 in its folder,
        // "~" + hex digits + ".tmp", with as many digits (up to 4) as fit.
        const std::string folder = ExtractFilePath(target);
        const int room = (MAX_PATH - 1) - static_cast<int>(AnsiToWide(folder).size());
        const int digits = std::clamp(room - static_cast<int>(std::strlen("~.tmp")), 1, 4);
        const DWORD names = 1u << (4 * digits);
        // Start where another copy into the folder at this moment is unlikely to be.
        const DWORD first = GetTickCount() ^ GetCurrentProcessId();
        DWORD error = ERROR_FILE_EXISTS;
        for (DWORD tried = 0; tried < names; ++tried) {
            const std::string path =
                folder + Format("~%0*X.tmp", digits, static_cast<unsigned>((first + tried) % names));
            ScopedHandle file(CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                          FILE_ATTRIBUTE_NORMAL, nullptr));
            if (file.Valid()) {
                FPath = path;
                return;
            }
            error = GetLastError();
            // A name taken by a file or a folder: the next one. Any other failure is the folder's.
            if (!FileExists(path) && !DirectoryExists(path))
                break;
        }
        throw EFCreateError(Format("Cannot create file \"%s\". %s", ExpandFileName(target).c_str(),
                                   SysErrorMessage(error).c_str()));
    }
    ~TTemporaryFile()
    {
        if (!FPath.empty())
            DeleteFileA(FPath.c_str());
    }
    TTemporaryFile(const TTemporaryFile&) = delete;
    TTemporaryFile& operator=(const TTemporaryFile&) = delete;

    const std::string& Path() const { return FPath; }

    // Gives the file the name `target` unless a file or folder of that name exists. True when it
    // did; otherwise the file goes at scope end. Raises EFCreateError for other failures.
    bool RenameTo(const std::string& target)
    {
        // Without MOVEFILE_REPLACE_EXISTING the rename fails on an existing name: checking and
        // naming are one step, so a file made meanwhile by another program stays as it is.
        if (MoveFileExA(FPath.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH)) {
            FPath.clear();
            return true;
        }
        const DWORD error = GetLastError();
        if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS || DirectoryExists(target) ||
            FileExists(target))
            return false;
        throw EFCreateError(Format("Cannot create file \"%s\". %s", ExpandFileName(target).c_str(),
                                   SysErrorMessage(error).c_str()));
    }

  private:
    std::string FPath;
};
} // namespace

bool CopyFileStream(const std::wstring& Source, const std::wstring& Target, TCopiedFiles* copied,
                    const TFileIdentity* onlyFile)
{
    if (Source.size() >= 255 || Target.size() >= 255)
        return false;
    const std::string source = WideToAnsi(Source);
    const std::string target = WideToAnsi(Target);
    if (!FileExists(source) || target.empty() || FileInUse(source))
        return false;
    if (FileExists(target) || DirectoryExists(target))
        return false;
    // Others may read the source meanwhile but not change it.
    TFileStream input(source, fmOpenRead | fmShareDenyWrite);
    TCopiedFiles identities;
    if (copied || onlyFile) {
        // A source that cannot tell what it is could not be deleted safely afterwards.
        const auto read = IdentityOfHandle(input.Handle());
        if (!read || (onlyFile && !read->IsSameFileAs(*onlyFile)))
            return false;
        identities.Source = *read;
    }
    TTemporaryFile temporary(target);
    {
        TFileStream output(temporary.Path(), fmCreate);
        if (CopyTestHooks.TargetCapacity >= 0) {
            TCappedStream capped(output, CopyTestHooks.TargetCapacity);
            capped.CopyFrom(input, 0);
        } else {
            output.CopyFrom(input, 0);
        }
        // Once the copy has its name the source goes: by then its bytes must be on the disk, or a
        // power cut soon after the move could leave neither.
        output.Flush();
    }
    if (CopyTestHooks.BeforeRename)
        CopyTestHooks.BeforeRename();
    if (!temporary.RenameTo(target))
        return false;
    if (copied) {
        // Taken once the copy is closed, when the system has given it its last write time for good,
        // and under its name, since a rename may give a file another index (on FAT disks).
        identities.Copy = CopyTestHooks.CopyIdentityUnknown ? std::nullopt : IdentityOf(target);
        *copied = identities;
    }
    return true;
}

namespace
{
// A handle on the file that a path names, kept only when that file is the one known.
class TIdentifiedHandle
{
  public:
    TIdentifiedHandle(const std::string& path, const TFileIdentity& file, DWORD access)
        : FHandle(OpenForIdentity(path, access))
    {
        if (FHandle.Valid()) {
            const auto found = IdentityOfHandle(FHandle.Get(), &FAttributes);
            FIsTheFile = found && *found == file;
        }
    }
    bool IsTheFile() const { return FIsTheFile; }
    HANDLE Get() const { return FHandle.Get(); }
    DWORD Attributes() const { return FAttributes; }

  private:
    ScopedHandle FHandle;
    DWORD FAttributes = 0;
    bool FIsTheFile = false;
};

// Compares two open files from their starts.
bool SameBytes(HANDLE a, HANDLE b)
{
    LARGE_INTEGER sizeA, sizeB;
    if (!GetFileSizeEx(a, &sizeA) || !GetFileSizeEx(b, &sizeB) || sizeA.QuadPart != sizeB.QuadPart)
        return false;
    std::vector<char> bufferA(65536), bufferB(65536);
    for (;;) {
        DWORD readA = 0, readB = 0;
        if (!ReadFile(a, bufferA.data(), static_cast<DWORD>(bufferA.size()), &readA, nullptr) ||
            !ReadFile(b, bufferB.data(), static_cast<DWORD>(bufferB.size()), &readB, nullptr))
            return false;
        if (readA != readB || !std::equal(bufferA.begin(), bufferA.begin() + readA, bufferB.begin()))
            return false;
        if (readA == 0)
            return true;
    }
}

bool MarkForDeletion(HANDLE handle)
{
    if (DeletionTestHooks.AcceptWithoutDeleting)
        return true;
    FILE_DISPOSITION_INFO disposition;
    disposition.DeleteFile = TRUE;
    return SetFileInformationByHandle(handle, FileDispositionInfo, &disposition, sizeof disposition) != FALSE;
}
} // namespace

std::optional<TFileIdentity> IdentityOf(const std::string& path)
{
    ScopedHandle handle(OpenForIdentity(path, 0));
    if (!handle.Valid())
        return std::nullopt;
    return IdentityOfHandle(handle.Get());
}

TNameLeadsTo WhereNameLeads(const std::string& path, const TFileIdentity& file)
{
    const auto measured = [&](const TFileIdentity& found, TNameLeadsTo same) {
        if (!found.IsSameFileAs(file))
            return TNameLeadsTo::AnotherFile;
        return found == file ? same : TNameLeadsTo::TheFileChanged;
    };
    {
        // No sharing: this open succeeds only while no other program holds the file.
        ScopedHandle alone(CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                       FILE_FLAG_BACKUP_SEMANTICS, nullptr));
        if (alone.Valid()) {
            const auto found = IdentityOfHandle(alone.Get());
            return found ? measured(*found, TNameLeadsTo::TheFile) : TNameLeadsTo::AnotherFile;
        }
    }
    ScopedHandle shared(OpenForIdentity(path, 0));
    if (!shared.Valid()) {
        const DWORD error = GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? TNameLeadsTo::Nothing
                                                                              : TNameLeadsTo::Unknown;
    }
    const auto found = IdentityOfHandle(shared.Get());
    if (!found)
        return TNameLeadsTo::Unknown;
    return measured(*found, TNameLeadsTo::TheFileInUse);
}

bool FileExistsAsSpelled(const std::string& path)
{
    // As FileExists: these would be taken for wildcards.
    const std::string name = ExtractFileName(path);
    if (name.empty() || path.find_first_of("*?") != std::string::npos)
        return false;
    // The search reports each entry as its folder spells it; where no entry is spelled exactly so,
    // the system reports the ones that the name matches case-blind.
    FolderSearch search(path);
    if (!search.Found())
        return false;
    do {
        const WIN32_FIND_DATAA& entry = search.Entry();
        if (name == entry.cFileName)
            return (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
    } while (search.Next());
    return false;
}

bool DeleteIdentifiedFile(const std::string& path, const TFileIdentity& file)
{
    TIdentifiedHandle handle(path, file, DELETE | FILE_READ_ATTRIBUTES);
    // The file goes when the handle closes, or once the last program holding it lets go.
    return handle.IsTheFile() && MarkForDeletion(handle.Get());
}

std::optional<std::int64_t> ReadIdentifiedFileSize(const std::string& path, const TFileIdentity& file)
{
    if (FileInUse(path))
        return std::nullopt;
    // As ReadFileSize: the outcome of the attribute change shows in what follows.
    SetIdentifiedFileAttributes(path, file, FILE_ATTRIBUTE_ARCHIVE);
    TIdentifiedHandle handle(path, file, FILE_READ_ATTRIBUTES);
    if (!handle.IsTheFile())
        return std::nullopt;
    return static_cast<std::int64_t>(file.Size);
}

std::optional<std::uint32_t> IdentifiedFileAttributes(const std::string& path, const TFileIdentity& file)
{
    TIdentifiedHandle handle(path, file, FILE_READ_ATTRIBUTES);
    if (!handle.IsTheFile())
        return std::nullopt;
    return handle.Attributes();
}

bool SetIdentifiedFileAttributes(const std::string& path, const TFileIdentity& file, std::uint32_t attributes)
{
    TIdentifiedHandle handle(path, file, FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES);
    if (!handle.IsTheFile())
        return false;
    // Times of 0 stay as they are.
    FILE_BASIC_INFO basic = {};
    basic.FileAttributes = attributes == 0 ? FILE_ATTRIBUTE_NORMAL : attributes;
    return SetFileInformationByHandle(handle.Get(), FileBasicInfo, &basic, sizeof basic) != FALSE;
}

bool SameFile(const std::string& a, const std::string& b)
{
    const auto identityA = IdentityOf(a);
    const auto identityB = IdentityOf(b);
    return identityA && identityB && *identityA == *identityB;
}

std::optional<TFileIdentity> DeleteIfSameContent(const std::string& file, const std::string& other,
                                                 const TFileIdentity* onlyFile)
{
    // Others may go on reading the file, but neither change it nor delete or rename it.
    ScopedHandle doomed(CreateFileA(file.c_str(), GENERIC_READ | DELETE, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    ScopedHandle kept(CreateFileA(other.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!doomed.Valid() || !kept.Valid())
        return std::nullopt;
    const auto doomedIdentity = IdentityOfHandle(doomed.Get());
    const auto keptIdentity = IdentityOfHandle(kept.Get());
    // One file under two names is no double: deleting it would leave nothing.
    if (!doomedIdentity || !keptIdentity || doomedIdentity->IsSameFileAs(*keptIdentity) ||
        (onlyFile && !doomedIdentity->IsSameFileAs(*onlyFile)))
        return std::nullopt;
    if (!SameBytes(doomed.Get(), kept.Get()) || !MarkForDeletion(doomed.Get()))
        return std::nullopt;
    return doomedIdentity;
}
