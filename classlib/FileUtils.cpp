#include "FileUtils.h"

#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <climits>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace
{
// Windows paths use "\" (and ":" after a drive letter); the native build also takes "/" so that the
// helpers work on the host's own paths.
bool IsPathDelimiter(char c)
{
#ifdef _WIN32
    return c == '\\';
#else
    return c == '\\' || c == '/';
#endif
}

bool IsPathOrDriveDelimiter(char c)
{
    return IsPathDelimiter(c) || c == ':';
}

// Index of the last path or drive delimiter, or npos.
size_t LastDelimiter(const std::string& fileName)
{
    for (size_t i = fileName.size(); i > 0; --i)
        if (IsPathOrDriveDelimiter(fileName[i - 1]))
            return i - 1;
    return std::string::npos;
}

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
    const size_t last = LastDelimiter(fileName);
    return last == std::string::npos ? std::string() : fileName.substr(0, last + 1);
}

std::string ExtractFileDir(const std::string& fileName)
{
    const size_t last = LastDelimiter(fileName);
    if (last == std::string::npos)
        return std::string();
    size_t length = last + 1;
    // Drop the final "\" unless it is the root of a drive ("C:\") or of the path ("\").
    if (last > 0 && IsPathDelimiter(fileName[last]) && !IsPathOrDriveDelimiter(fileName[last - 1]))
        length = last;
    return fileName.substr(0, length);
}

std::string ExtractFileName(const std::string& fileName)
{
    const size_t last = LastDelimiter(fileName);
    return last == std::string::npos ? fileName : fileName.substr(last + 1);
}

std::string ExtractFileExt(const std::string& fileName)
{
    const std::string name = ExtractFileName(fileName);
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot);
}

std::string IncludeTrailingPathDelimiter(const std::string& path)
{
    if (!path.empty() && IsPathDelimiter(path.back()))
        return path;
    return path + PreferredDelimiter(path);
}

std::string ExcludeTrailingPathDelimiter(const std::string& path)
{
    if (!path.empty() && IsPathDelimiter(path.back()))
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
        if (length < buffer.size())
            return std::string(buffer.data(), length);
        buffer.resize(buffer.size() * 2);
    }
#else
    std::vector<char> buffer(PATH_MAX);
    const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
    return length > 0 ? std::string(buffer.data(), static_cast<size_t>(length)) : std::string();
#endif
}

std::string ApplicationExeDir()
{
    return ExtractFileDir(ApplicationExeName());
}
