#include "ID3System.h"

#include <cstdlib>

#include "SysUtils.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace id3sys
{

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
