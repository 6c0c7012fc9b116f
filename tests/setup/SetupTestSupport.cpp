/*
 * Gives Setup's tests a registry area of their own and reads back what an installation left
 * behind. PrivateSetupKeys swaps the global SetupKeys for paths below a unique key and puts the
 * old ones back at the end, so code that uses SetupKeys in this process works there meanwhile. The
 * readers return "<missing>" instead of failing, which lets a test compare absence like any other
 * value.
 */
#include "SetupTestSupport.h"

#include <gtest/gtest.h>
#include <shlobj.h>

#include "ComObj.h"
#include "Convert.h"
#include "FileUtils.h"
#include "TempDir.h"

// The copy in FPrevious is made before the body changes SetupKeys. Process id, tick count and
// counter together keep the roots of parallel runs and of successive objects apart.
PrivateSetupKeys::PrivateSetupKeys() : FPrevious(SetupKeys)
{
    static unsigned counter = 0;
    FRoot = "Software\\KadrelleSetupTest-" + std::to_string(GetCurrentProcessId()) + "-" +
            std::to_string(GetTickCount()) + "-" + std::to_string(counter++);
    SetupKeys.Software = FRoot;
    SetupKeys.Run = FRoot + "\\Run";
    SetupKeys.ShellFolders = FRoot + "\\Shell Folders";
}

PrivateSetupKeys::~PrivateSetupKeys()
{
    SetupKeys = FPrevious;
    RegDeleteTreeA(HKEY_CURRENT_USER, FRoot.c_str());
    RegDeleteKeyA(HKEY_CURRENT_USER, FRoot.c_str());
}

std::string PrivateSetupKeys::ProductKey() const
{
    return SetupKeys.Software + "\\" + SetupKeys.Product;
}

namespace
{
void WriteValue(const std::string& key, const std::string& name, DWORD type, const void* data, DWORD size)
{
    HKEY handle;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &handle,
                              nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(RegSetValueExA(handle, name.c_str(), 0, type, static_cast<const BYTE*>(data), size),
              ERROR_SUCCESS);
    RegCloseKey(handle);
}
} // namespace

void WriteText(const std::string& key, const std::string& name, const std::string& text)
{
    // The terminating null is counted: "50" is stored as three bytes.
    WriteValue(key, name, REG_SZ, text.c_str(), static_cast<DWORD>(text.size() + 1));
}

void WriteNumber(const std::string& key, const std::string& name, DWORD number)
{
    WriteValue(key, name, REG_DWORD, &number, sizeof number);
}

std::string ReadText(const std::string& key, const std::string& name)
{
    char buffer[2048];
    DWORD size = sizeof buffer;
    // The type filter refuses anything but REG_SZ, so a number reads as "<missing>", as does a
    // text that does not fit the buffer.
    if (RegGetValueA(HKEY_CURRENT_USER, key.c_str(), name.c_str(), RRF_RT_REG_SZ, nullptr, buffer, &size) !=
        ERROR_SUCCESS)
        return "<missing>";
    return buffer;
}

bool KeyExists(const std::string& key)
{
    HKEY handle;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, key.c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS)
        return false;
    RegCloseKey(handle);
    return true;
}

ShortcutLink ReadShortcut(const std::string& path)
{
    ShortcutLink result;
    TComPtr<IShellLinkA> link;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                reinterpret_cast<void**>(&link))))
        return result;
    TComPtr<IPersistFile> file;
    if (FAILED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file))) ||
        FAILED(file->Load(AnsiToWide(path).c_str(), STGM_READ)))
        return result;
    char text[MAX_PATH] = {};
    // SLGP_RAWPATH returns the path as stored, with environment variables unexpanded.
    if (SUCCEEDED(link->GetPath(text, MAX_PATH, nullptr, SLGP_RAWPATH)))
        result.Target = text;
    char folder[MAX_PATH] = {};
    if (SUCCEEDED(link->GetWorkingDirectory(folder, MAX_PATH)))
        result.WorkingFolder = folder;
    return result;
}

std::string Content(const std::string& path)
{
    return TempDir::Exists(path) ? TempDir::ReadFile(path) : std::string("<missing>");
}
