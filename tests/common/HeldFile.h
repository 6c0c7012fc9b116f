// Another program's handle on a file, as a player, an editor or a running program would hold it;
// by default reading and letting others read too. Windows only; for GoogleTest programs.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

class HeldFile
{
  public:
    explicit HeldFile(const std::string& path, DWORD access = GENERIC_READ, DWORD share = FILE_SHARE_READ)
        : FHandle(CreateFileA(path.c_str(), access, share, nullptr, OPEN_EXISTING, 0, nullptr))
    {
        EXPECT_NE(FHandle, INVALID_HANDLE_VALUE) << path;
    }
    ~HeldFile() { CloseHandle(FHandle); }
    HeldFile(const HeldFile&) = delete;
    HeldFile& operator=(const HeldFile&) = delete;

  private:
    HANDLE FHandle;
};
