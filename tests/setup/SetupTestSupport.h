// Shared set-up of Setup's tests: registry keys of their own, values and shortcuts read back, and
// the payloads as the build made them.
#pragma once

#include <windows.h>

#include <string>

#include "Install_steps.h"

// A key of its own under HKEY_CURRENT_USER. While it lives, SetupKeys point below it: the product's
// key, the Run key and the Shell Folders key. Deleted with everything in it afterwards.
class PrivateSetupKeys
{
  public:
    PrivateSetupKeys();
    ~PrivateSetupKeys();
    PrivateSetupKeys(const PrivateSetupKeys&) = delete;
    PrivateSetupKeys& operator=(const PrivateSetupKeys&) = delete;

    // Paths below HKEY_CURRENT_USER.
    std::string ProductKey() const;
    std::string RunKey() const { return SetupKeys.Run; }
    std::string ShellFoldersKey() const { return SetupKeys.ShellFolders; }

  private:
    std::string FRoot;
    TSetupKeys FPrevious;
};

// A value under HKEY_CURRENT_USER, creating its key when needed: text, or a number (REG_DWORD), which
// no reader of text takes.
void WriteText(const std::string& key, const std::string& name, const std::string& text);
void WriteNumber(const std::string& key, const std::string& name, DWORD number);
// A text value, or "<missing>".
std::string ReadText(const std::string& key, const std::string& name);
bool KeyExists(const std::string& key);

struct ShortcutLink {
    std::string Target;
    std::string WorkingFolder;
};
// A shell link as the shell reads it back; both empty when it cannot be loaded.
ShortcutLink ReadShortcut(const std::string& path);

// The whole contents of a file, or "<missing>".
std::string Content(const std::string& path);
