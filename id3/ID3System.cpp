#include "ID3System.h"

#include <cstdlib>

#include "Streams.h"
#include "SysUtils.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace id3sys
{

std::function<unsigned long(const std::string& original, const std::string& replacement)> ReplaceCallForTests;

#ifdef _WIN32

std::string TempFolder()
{
    char buffer[MAX_PATH + 1] = {};
    const DWORD length = GetTempPathA(sizeof buffer, buffer);
    if (length == 0 || length >= sizeof buffer)
        RaiseLastOSError();
    std::string folder(buffer, length);
    if (folder.back() != '\\')
        folder += '\\';
    return folder;
}

char PathSeparator()
{
    return '\\';
}

bool PathExists(const std::string& path)
{
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

void DeleteFileQuietly(const std::string& path)
{
    DeleteFileA(path.c_str());
}

std::unique_ptr<TFileStream> OpenForWriting(const std::string& path)
{
    const DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0)
        throw EFOpenError(Format("Cannot open file \"%s\". %s", ExpandFileName(path).c_str(),
                                 SysErrorMessage(ERROR_ACCESS_DENIED).c_str()));
    return std::make_unique<TFileStream>(path, fmOpenReadWrite | fmShareDenyWrite);
}

void ReplaceFileWith(const std::string& original, const std::string& replacement)
{
    // The system wants full paths (Wine refuses relative ones).
    const std::string target = ExpandFileName(original);
    const std::string source = ExpandFileName(replacement);
    // Windows' replace keeps the original's attributes and creation time, Wine's keeps neither:
    // the replacement takes them first, which changes nothing where the system does it too.
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (GetFileAttributesExA(target.c_str(), GetFileExInfoStandard, &data)) {
        HANDLE handle = CreateFileA(source.c_str(), FILE_WRITE_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, 0, nullptr);
        if (handle != INVALID_HANDLE_VALUE) {
            SetFileTime(handle, &data.ftCreationTime, nullptr, nullptr);
            CloseHandle(handle);
        }
        const DWORD kept =
            data.dwFileAttributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                                     FILE_ATTRIBUTE_NOT_CONTENT_INDEXED);
        SetFileAttributesA(source.c_str(), kept != 0 ? kept : FILE_ATTRIBUTE_NORMAL);
    }
    DWORD error = 0;
    if (ReplaceCallForTests)
        error = ReplaceCallForTests(target, source);
    else if (!ReplaceFileA(target.c_str(), source.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr,
                           nullptr))
        error = GetLastError();
    if (error == 0)
        return;
    const std::string message =
        Format("Cannot replace file \"%s\". %s", target.c_str(), SysErrorMessage(error).c_str());
    // With these two the system has taken the original away from its name (deleted it, or put it
    // under a name of its own choosing) and left the replacement under its name; deleting the
    // replacement now would lose the file.
    if ((error == ERROR_UNABLE_TO_MOVE_REPLACEMENT || error == ERROR_UNABLE_TO_MOVE_REPLACEMENT_2) &&
        !PathExists(target)) {
        if (MoveFileExA(source.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH))
            return;
        throw EReplacementKept(Format("%s The new file is \"%s\".", message.c_str(), source.c_str()));
    }
    throw EFCreateError(message);
}

void CodePageWriter::Append(char32_t codePoint)
{
    // No ANSI code page holds characters beyond the basic plane: each is one "?".
    FWide += codePoint < 0x10000 ? static_cast<wchar_t>(codePoint) : L'?';
}

std::string CodePageWriter::Take()
{
    std::string text;
    if (!FWide.empty()) {
        const int wideLength = static_cast<int>(FWide.size());
        // A system running on UTF-8 holds every character; the conversion there refuses both the
        // best-fit flag and a default character, and would give no text at all.
        const bool utf8 = GetACP() == CP_UTF8;
        const DWORD flags = utf8 ? 0 : WC_NO_BEST_FIT_CHARS;
        const char* const fallback = utf8 ? nullptr : "?";
        const int length =
            WideCharToMultiByte(CP_ACP, flags, FWide.data(), wideLength, nullptr, 0, fallback, nullptr);
        text.resize(static_cast<size_t>(length));
        WideCharToMultiByte(CP_ACP, flags, FWide.data(), wideLength, &text[0], length, fallback, nullptr);
    }
    FWide.clear();
    return text;
}

#else

std::string TempFolder()
{
    const char* fromEnvironment = std::getenv("TMPDIR");
    std::string folder = fromEnvironment != nullptr && *fromEnvironment != '\0' ? fromEnvironment : "/tmp";
    if (folder.back() != '/')
        folder += '/';
    return folder;
}

char PathSeparator()
{
    return '/';
}

bool PathExists(const std::string& path)
{
    struct stat info {
    };
    return ::stat(path.c_str(), &info) == 0;
}

void DeleteFileQuietly(const std::string& path)
{
    ::unlink(path.c_str());
}

std::unique_ptr<TFileStream> OpenForWriting(const std::string& path)
{
    return std::make_unique<TFileStream>(path, fmOpenReadWrite | fmShareDenyWrite);
}

void ReplaceFileWith(const std::string& original, const std::string& replacement)
{
    struct stat info {
    };
    if (::stat(original.c_str(), &info) == 0)
        ::chmod(replacement.c_str(), info.st_mode & 07777);
    if (std::rename(replacement.c_str(), original.c_str()) != 0) {
        const int error = errno;
        throw EFCreateError(Format("Cannot replace file \"%s\". %s", ExpandFileName(original).c_str(),
                                   SysErrorMessage(static_cast<unsigned long>(error)).c_str()));
    }
}

void CodePageWriter::Append(char32_t codePoint)
{
    FText += codePoint <= 0xFF ? static_cast<char>(codePoint) : '?';
}

std::string CodePageWriter::Take()
{
    std::string text;
    text.swap(FText);
    return text;
}

#endif

} // namespace id3sys
