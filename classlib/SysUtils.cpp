/*
 * Formats text printf-style and turns the system's last error code into a message or an exception.
 * RaiseLastOSError ties these together, so it must run before another system call replaces the
 * code.
 */
#include "SysUtils.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif

std::string Format(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    // Measuring uses up a va_list, so it works on a copy and args stays fresh for the real
    // formatting.
    va_list copy;
    va_copy(copy, args);
    const int needed = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string result;
    if (needed > 0) {
        // One more byte for the terminating zero: "%d" with 42 needs 2, so the buffer holds 3 and
        // 2 are kept.
        std::vector<char> buffer(static_cast<size_t>(needed) + 1);
        std::vsnprintf(buffer.data(), buffer.size(), format, args);
        result.assign(buffer.data(), static_cast<size_t>(needed));
    }
    va_end(args);
    return result;
}

unsigned long GetLastOSError()
{
#ifdef _WIN32
    return GetLastError();
#else
    return static_cast<unsigned long>(errno);
#endif
}

std::string SysErrorMessage(unsigned long errorCode)
{
    std::string text;
#ifdef _WIN32
    // The system allocates the text and stores its address here, hence the cast; LocalFree must
    // release it.
    char* buffer = nullptr;
    const DWORD length = FormatMessageA(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS |
            FORMAT_MESSAGE_ARGUMENT_ARRAY,
        nullptr, errorCode, 0, reinterpret_cast<char*>(&buffer), 0, nullptr);
    if (buffer != nullptr) {
        text.assign(buffer, length);
        LocalFree(buffer);
    }
#else
    text = std::strerror(static_cast<int>(errorCode));
#endif
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    return text;
}

void RaiseLastOSError()
{
    const unsigned long code = GetLastOSError();
    if (code != 0)
        throw EOSError(Format("System Error.  Code: %lu.\n%s", code, SysErrorMessage(code).c_str()), code);
    throw EOSError("A call to an OS function failed", 0);
}
