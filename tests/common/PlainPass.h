// The yardstick of the benchmarks that read many files: what any tool that looks at each file's tag
// pays at least, opening the file, reading its first 4 KB and closing it.
#pragma once

#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

// The plain pass over the files; the path of the first that cannot be opened or read, or an empty
// text when all could.
inline std::string PlainPass(const std::vector<std::string>& files)
{
    char buffer[4096];
    for (const auto& path : files) {
#ifdef _WIN32
        HANDLE file =
            CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        if (file == INVALID_HANDLE_VALUE)
            return path;
        DWORD read = 0;
        const BOOL done = ReadFile(file, buffer, sizeof buffer, &read, nullptr);
        CloseHandle(file);
        if (!done)
            return path;
#else
        const int file = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (file < 0)
            return path;
        const bool done = ::read(file, buffer, sizeof buffer) >= 0;
        ::close(file);
        if (!done)
            return path;
#endif
    }
    return std::string();
}
