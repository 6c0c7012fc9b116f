// Settings in the registry as an ini file: a key under HKEY_CURRENT_USER (or another root)
// holds sections as subkeys and values as REG_SZ texts. Names compare without regard to case,
// as the registry does. Windows only.
#pragma once

#include <string>

#include "SysUtils.h"

class TRegIniFile
{
  public:
    // Opens (creating when missing) the key under the root with full access, e.g. "Software". A key
    // that cannot be opened so is opened for reading; one that cannot be opened at all reads as
    // empty (every read gives its default) and makes writes raise.
    explicit TRegIniFile(const std::string& keyName, void* rootKey = nullptr /* HKEY_CURRENT_USER */);
    ~TRegIniFile();
    TRegIniFile(const TRegIniFile&) = delete;
    TRegIniFile& operator=(const TRegIniFile&) = delete;

    // An empty section means the key itself. Reads of a value stored with a type other than text
    // (REG_SZ or REG_EXPAND_SZ, taken unexpanded) raise ERegistryException "Invalid data type for
    // '%s'", the integer and switch reads included.
    std::string ReadString(const std::string& section, const std::string& name,
                           const std::string& defaultValue);
    // Missing subkey or value, empty text or text that is no whole number: the default.
    int ReadInteger(const std::string& section, const std::string& name, int defaultValue);
    // ReadInteger with 1/0 as default; True when the number is not 0.
    bool ReadBool(const std::string& section, const std::string& name, bool defaultValue);
    // Creates the section when missing and stores REG_SZ; a failure raises ERegistryException
    // "Failed to set data for '%s'".
    void WriteString(const std::string& section, const std::string& name, const std::string& value);
    void WriteInteger(const std::string& section, const std::string& name, int value);
    void WriteBool(const std::string& section, const std::string& name, bool value);
    // Removes a value; a missing section or value is no error. Raises nothing: false tells of a
    // value that could not be removed.
    bool DeleteKey(const std::string& section, const std::string& name);
    // Removes the section's subkey with all its subkeys and values; a missing one is no error.
    // Raises nothing: false when it could not be removed, and for an empty section, which would be
    // the whole open key.
    bool EraseSection(const std::string& section);
    bool ValueExists(const std::string& section, const std::string& name);

  private:
    void* FKey; // HKEY
};

class ERegistryException : public Exception
{
  public:
    using Exception::Exception;
};
