// Shared set-up of the sorter's tests: a settings key of their own, another program's handle on a
// file, and the application with a hidden main form of its own.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "WindowTestSupport.h"
#include "opties.h"

// A settings key of its own under HKEY_CURRENT_USER; while it lives it is the key the program
// reads and writes, and its subkey Run takes the start-with-Windows value. Deleted with everything
// in it afterwards.
class PrivateSettingsKey
{
  public:
    PrivateSettingsKey();
    ~PrivateSettingsKey();
    PrivateSettingsKey(const PrivateSettingsKey&) = delete;
    PrivateSettingsKey& operator=(const PrivateSettingsKey&) = delete;

    const std::string& KeyName() const { return FKeyName; }
    // The program's section under the key.
    std::string SectionPath() const;

    // Stores a value in the section, creating it when needed.
    void Set(const std::string& name, DWORD type, const void* data, DWORD size) const;
    void SetText(const std::string& name, const std::string& text) const;
    void SetNumber(const std::string& name, DWORD number) const;
    // The stored text, or "<missing>".
    std::string Text(const std::string& name) const;
    // The key that stands in for the user's Run key.
    std::string RunKeyName() const { return FRunKeyName; }

  private:
    std::string FKeyName;
    std::string FRunKeyName;
    const char* FPreviousKeyName;
    const char* FPreviousRunKeyName;
};

// Another program's handle on a file, as a player or an editor would hold it; by default reading
// and letting others read too.
class HeldFile
{
  public:
    explicit HeldFile(const std::string& path, DWORD access = GENERIC_READ, DWORD share = FILE_SHARE_READ);
    ~HeldFile();
    HeldFile(const HeldFile&) = delete;
    HeldFile& operator=(const HeldFile&) = delete;

  private:
    HANDLE FHandle;
};

// The names in a folder (files and folders), sorted; a temporary file left behind shows here.
std::vector<std::string> FolderEntries(const std::string& folder);

// The application set up once per test program with a hidden main form of its own, so the main
// window under test can close or go without ending the program; with the options window too when
// the tests need it.
inline void SetUpSorterApplication(bool withOptionsWindow)
{
    SetUpApplicationWithHiddenMainForm();
    static bool optionsCreated = false;
    if (withOptionsWindow && !optionsCreated) {
        Application->CreateForm(&frmOpties);
        optionsCreated = true;
    }
}
