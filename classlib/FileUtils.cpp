/*
 * Takes paths apart, puts them together and asks the system about files, folders, free space and
 * the running program. The path functions work on text alone and find delimiters through
 * LastDelimiter or IsPathDelimiter, which respect double-byte characters: in some code pages the
 * second byte of a character has the same code as "\". The queries report failure by false, an
 * empty string or -1 rather than an exception. TQuietDriveErrors changes the process error mode
 * for as long as the object lives.
 */
#include "FileUtils.h"

#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <climits>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#endif

namespace
{
// Windows paths use "\" (and ":" after a drive letter); the native build also takes "/" so that the
// helpers work on the host's own paths.
bool IsDelimiterByte(char c)
{
#ifdef _WIN32
    return c == '\\';
#else
    return c == '\\' || c == '/';
#endif
}

const char* const kPathDelimiters =
#ifdef _WIN32
    "\\:";
#else
    "\\/:";
#endif

bool IsLeadByte(char c)
{
#ifdef _WIN32
    return IsDBCSLeadByte(static_cast<BYTE>(c)) != FALSE;
#else
    (void)c;
    return false;
#endif
}

// Index of the last path or drive delimiter, or npos.
size_t LastPathDelimiter(const std::string& fileName)
{
    return LastDelimiter(kPathDelimiters, fileName);
}

bool EndsWithPathDelimiter(const std::string& path)
{
    return !path.empty() && IsPathDelimiter(path, path.size() - 1);
}

// Picks the delimiter that IncludeTrailingPathDelimiter appends.
char PreferredDelimiter(const std::string& path)
{
#ifdef _WIN32
    (void)path;
    return '\\';
#else
    // A path written with backslashes keeps them; host paths get "/".
    return (path.find('\\') != std::string::npos && path.find('/') == std::string::npos) ? '\\' : '/';
#endif
}
} // namespace

TMbcsByteType ByteType(const std::string& text, std::size_t index)
{
    // Read from the start: only there is it known where characters begin.
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A lead byte at the very end has no partner and counts as a single byte.
        const bool lead = IsLeadByte(text[i]) && i + 1 < text.size();
        if (i == index)
            return lead ? TMbcsByteType::mbLeadByte : TMbcsByteType::mbSingleByte;
        // Steps over the second byte, so it is never tested as a lead byte itself. An index beyond
        // the text ends in mbSingleByte.
        if (lead && ++i == index)
            return TMbcsByteType::mbTrailByte;
        if (i > index)
            break;
    }
    return TMbcsByteType::mbSingleByte;
}

bool IsPathDelimiter(const std::string& path, std::size_t index)
{
    return index < path.size() && IsDelimiterByte(path[index]) &&
           ByteType(path, index) == TMbcsByteType::mbSingleByte;
}

std::size_t LastDelimiter(const std::string& delimiters, const std::string& text)
{
    // Scans forwards and remembers the latest hit, because a backward scan could not tell a
    // delimiter from the second half of a character.
    std::size_t last = std::string::npos;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (IsLeadByte(text[i]) && i + 1 < text.size()) {
            ++i; // the second byte belongs to this character
            continue;
        }
        if (delimiters.find(text[i]) != std::string::npos)
            last = i;
    }
    return last;
}

bool FileExists(const std::string& fileName)
{
#ifdef _WIN32
    // FindFirstFileA would treat these as wildcards and report some other file.
    if (fileName.empty() || fileName.find_first_of("*?") != std::string::npos)
        return false;
    WIN32_FIND_DATAA entry;
    const HANDLE find = FindFirstFileA(fileName.c_str(), &entry);
    if (find == INVALID_HANDLE_VALUE)
        return false;
    FindClose(find);
    // The search also finds folders, which do not count as files here.
    return (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
#else
    struct stat info {
    };
    return !fileName.empty() && ::stat(fileName.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
#endif
}

bool DirectoryExists(const std::string& path)
{
#ifdef _WIN32
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
#else
    struct stat info {
    };
    return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
#endif
}

std::string ExtractFilePath(const std::string& fileName)
{
    const size_t last = LastPathDelimiter(fileName);
    // The delimiter stays in the result, so this part and ExtractFileName join up to the original:
    // "C:\dir\a.txt" gives "C:\dir\", and "C:a.txt" gives "C:".
    return last == std::string::npos ? std::string() : fileName.substr(0, last + 1);
}

std::string ExtractFileDir(const std::string& fileName)
{
    const size_t last = LastPathDelimiter(fileName);
    if (last == std::string::npos)
        return std::string();
    size_t length = last + 1;
    // Drop the final "\" unless it is the root of a drive ("C:\") or of the path ("\"). The
    // character before it is a delimiter only when it is the last one before it.
    if (last > 0 && IsDelimiterByte(fileName[last]) &&
        LastPathDelimiter(fileName.substr(0, last)) != last - 1)
        length = last;
    // "C:\dir\a.txt" gives "C:\dir". In "C:\a.txt" the ":" stands directly before the "\", so
    // "C:\" is kept whole.
    return fileName.substr(0, length);
}

std::string ExtractFileName(const std::string& fileName)
{
    const size_t last = LastPathDelimiter(fileName);
    return last == std::string::npos ? fileName : fileName.substr(last + 1);
}

std::string ExtractFileExt(const std::string& fileName)
{
    // Taking the name first keeps a dot in a folder name out: "C:\v1.2\readme" has no extension.
    // The dot is part of the result, and only the last one counts: "a.tar.gz" gives ".gz".
    const std::string name = ExtractFileName(fileName);
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot);
}

std::string IncludeTrailingPathDelimiter(const std::string& path)
{
    if (EndsWithPathDelimiter(path))
        return path;
    // An empty path becomes a lone delimiter, which means the root, so callers that mean the
    // current folder must test for that first.
    return path + PreferredDelimiter(path);
}

std::string ExcludeTrailingPathDelimiter(const std::string& path)
{
    // Removes one delimiter and, unlike ExtractFileDir, does not spare a root: "C:\" becomes "C:",
    // which Windows reads as the current folder of that drive.
    if (EndsWithPathDelimiter(path))
        return path.substr(0, path.size() - 1);
    return path;
}

std::string ApplicationExeName()
{
#ifdef _WIN32
    std::vector<char> buffer(MAX_PATH);
    for (;;) {
        const DWORD length = GetModuleFileNameA(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0)
            return std::string();
        // A path that does not fit is cut and the returned length equals the buffer size; only a
        // smaller length proves the path complete. Otherwise the buffer doubles and the call is
        // repeated.
        if (length < buffer.size())
            return std::string(buffer.data(), length);
        buffer.resize(buffer.size() * 2);
    }
#else
    std::vector<char> buffer(PATH_MAX);
    const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
    // readlink writes no closing zero, so the string is built from the returned length.
    return length > 0 ? std::string(buffer.data(), static_cast<size_t>(length)) : std::string();
#endif
}

std::string ApplicationExeDir()
{
    return ExtractFileDir(ApplicationExeName());
}

std::int64_t DiskFree(const std::string& root)
{
#ifdef _WIN32
    ULARGE_INTEGER available;
    // The first figure is the space available to the calling user, which a quota can make smaller
    // than the free space of the disk. A result of 0 means full, -1 that the query failed.
    if (!GetDiskFreeSpaceExA(root.c_str(), &available, nullptr, nullptr))
        return -1;
    return static_cast<std::int64_t>(available.QuadPart);
#else
    struct statvfs info {
    };
    if (root.empty() || ::statvfs(root.c_str(), &info) != 0)
        return -1;
    // f_bavail counts blocks open to ordinary users, in units of f_frsize. Both are widened before
    // multiplying so that the product is formed in 64 bits.
    return static_cast<std::int64_t>(info.f_bavail) * static_cast<std::int64_t>(info.f_frsize);
#endif
}

#ifdef _WIN32
// While it lives, critical drive errors such as an empty drive go back to the failing call instead
// of raising a system message box. The mode belongs to the whole process, and SetErrorMode
// replaces it and returns the old one, so nested objects must end in reverse order to restore it
// properly.
TQuietDriveErrors::TQuietDriveErrors()
    : FOldMode(SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX))
{
}

TQuietDriveErrors::~TQuietDriveErrors()
{
    SetErrorMode(FOldMode);
}
#else
TQuietDriveErrors::TQuietDriveErrors() = default;
TQuietDriveErrors::~TQuietDriveErrors() = default;
#endif
