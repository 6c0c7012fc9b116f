#include "main_files.h"

#include <windows.h>

#include <climits>
#include <exception>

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

bool IsDotEntry(const std::string& name)
{
    return name == "." || name == "..";
}

bool FileInUse(const std::string& fileName)
{
    try {
        if (!FileExists(fileName))
            return false;
        // Share mode 0 admits no other handle, so any open handle elsewhere makes this fail.
        ScopedHandle file(CreateFileA(fileName.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
        return !file.Valid();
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

template <typename Text> Text PathBelow(const Text& path, const Text& root)
{
    if (path.size() <= root.size())
        return path;
    const bool rootEndsWithDelimiter = !root.empty() && root.back() == '\\';
    return path.substr(rootEndsWithDelimiter ? root.size() : root.size() + 1);
}
} // namespace

std::string FolderSearchPath(const std::string& folder, bool isStartFolder)
{
    if (isStartFolder)
        return !folder.empty() && folder.back() == '\\' ? folder : folder + '\\';
    std::string searchPath = folder + '\\';
    // The search starts after the first character so that a network path's leading "\\" stays.
    const auto doubled = searchPath.find("\\\\", 1);
    if (doubled != std::string::npos)
        searchPath.erase(doubled, 1);
    return searchPath;
}

std::unique_ptr<TStringList> GetFileList(const std::wstring& Path, const std::wstring& Ext,
                                         const WalkHost& host)
{
    auto result = std::make_unique<TStringList>();
    // Sorted twin of the result, so the duplicate test does not scan the whole result each time.
    TStringList listed;
    listed.SetSorted(true);
    TStringList folders;
    folders.Add(WideToAnsi(Path));
    const std::string wantedExt = UpperCase(WideToAnsi(Ext));

    Walk(folders, host, [&](const std::string& searchPath, const WIN32_FIND_DATAA& entry) {
        const std::string name = entry.cFileName;
        const std::string path = searchPath + name;
        if (!IsDotEntry(name) && DirectoryExists(path))
            folders.Add(path);
        if (listed.IndexOf(Trim(path)) >= 0)
            return;
        if (!FileExists(path))
            return;
        if (UpperCase(ExtractFileExt(name)) != wantedExt)
            return;
        if (FileInUse(path)) {
            host.AddDetailsLine(path + " File in use");
            return;
        }
        result->Add(path);
        listed.Add(path);
        host.AddDetailsLine(path);
    });

    result->Sort();
    return result;
}

std::unique_ptr<TStringList> GetDirList(const std::wstring& Path, const WalkHost& host)
{
    auto folders = std::make_unique<TStringList>();
    TStringList known;
    known.SetSorted(true);
    const std::string start = WideToAnsi(Path);
    folders->Add(start);
    known.Add(start);

    Walk(*folders, host, [&](const std::string& searchPath, const WIN32_FIND_DATAA& entry) {
        if (entry.dwFileAttributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | kVolumeLabelAttribute))
            return;
        const std::string name = entry.cFileName;
        if (IsDotEntry(name))
            return;
        const std::string path = searchPath + name;
        if (!DirectoryExists(path) || known.IndexOf(path) >= 0)
            return;
        folders->Add(path);
        known.Add(path);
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

std::int32_t GetFileSizeOf(const std::wstring& FileName)
{
    const std::string fileName = WideToAnsi(FileName);
    if (!FileExists(fileName) || FileInUse(fileName))
        return 0;
    // Clears read-only, hidden and system for good; a failure here shows in the open below.
    SetFileAttributesA(fileName.c_str(), FILE_ATTRIBUTE_ARCHIVE);
    ScopedHandle file(CreateFileA(fileName.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.Valid())
        return 0;
    LARGE_INTEGER size;
    if (!GetFileSizeEx(file.Get(), &size))
        return 0;
    // The caller compares with a small-file limit: a size that does not fit must not look small.
    return size.QuadPart > INT32_MAX ? INT32_MAX : static_cast<std::int32_t>(size.QuadPart);
}

bool CopyFileStream(const std::wstring& Source, const std::wstring& Target)
{
    if (Source.size() >= 255 || Target.size() >= 255)
        return false;
    const std::string source = WideToAnsi(Source);
    const std::string target = WideToAnsi(Target);
    if (!FileExists(source) || target.empty() || FileInUse(source))
        return false;
    // Others may read the source meanwhile but not change it. The target closes first.
    TFileStream input(source, fmOpenRead | fmShareDenyWrite);
    TFileStream output(target, fmCreate);
    output.CopyFrom(input, 0);
    return true;
}
