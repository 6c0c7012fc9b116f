#include "Registry.h"

#include <vector>

#include <windows.h>

#include "Convert.h"

namespace
{
HKEY AsKey(void* key)
{
    return static_cast<HKEY>(key);
}

// An open registry key, closed when it goes out of scope. Keys of the object itself are not owned.
class TKeyHandle
{
  public:
    TKeyHandle() = default;
    ~TKeyHandle()
    {
        if (FOwned && FKey != nullptr)
            RegCloseKey(FKey);
    }
    TKeyHandle(const TKeyHandle&) = delete;
    TKeyHandle& operator=(const TKeyHandle&) = delete;

    // Opens the section below parent (an empty section is parent itself); returns the system's
    // result, ERROR_FILE_NOT_FOUND for a missing section.
    LONG Open(HKEY parent, const std::string& section, REGSAM access)
    {
        if (parent == nullptr)
            return ERROR_INVALID_HANDLE;
        if (section.empty()) {
            FKey = parent;
            return ERROR_SUCCESS;
        }
        const LONG result = RegOpenKeyExA(parent, section.c_str(), 0, access, &FKey);
        FOwned = result == ERROR_SUCCESS;
        return result;
    }

    // Opens the section, creating it when missing.
    bool Create(HKEY parent, const std::string& section)
    {
        if (parent == nullptr)
            return false;
        if (section.empty()) {
            FKey = parent;
            return true;
        }
        FOwned = RegCreateKeyExA(parent, section.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE,
                                 nullptr, &FKey, nullptr) == ERROR_SUCCESS;
        return FOwned;
    }

    HKEY Get() const { return FKey; }

  private:
    HKEY FKey = nullptr;
    bool FOwned = false;
};

// Reads a value as text. False when the section or the value is missing; raises for a value that
// is not stored as text.
bool QueryText(HKEY key, const std::string& section, const std::string& name, std::string& text)
{
    TKeyHandle sectionKey;
    if (sectionKey.Open(key, section, KEY_READ) != ERROR_SUCCESS)
        return false;
    std::vector<char> buffer(256);
    for (;;) {
        DWORD type = 0;
        auto size = static_cast<DWORD>(buffer.size());
        const LONG result = RegQueryValueExA(sectionKey.Get(), name.c_str(), nullptr, &type,
                                             reinterpret_cast<BYTE*>(buffer.data()), &size);
        if (result == ERROR_MORE_DATA) {
            buffer.resize(static_cast<size_t>(size) + 1);
            continue;
        }
        if (result != ERROR_SUCCESS)
            return false;
        if (type != REG_SZ && type != REG_EXPAND_SZ)
            throw ERegistryException(Format("Invalid data type for '%s'", name.c_str()));
        // The stored size may or may not count a closing zero; the text ends at the first one.
        std::string value(buffer.data(), size);
        const size_t end = value.find('\0');
        text = end == std::string::npos ? value : value.substr(0, end);
        return true;
    }
}
} // namespace

TRegIniFile::TRegIniFile(const std::string& keyName, void* rootKey) : FKey(nullptr)
{
    const HKEY root = rootKey != nullptr ? AsKey(rootKey) : HKEY_CURRENT_USER;
    HKEY key = nullptr;
    // Without write access (a locked-down key) reads still work; writes then raise.
    if (RegCreateKeyExA(root, keyName.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                        &key, nullptr) == ERROR_SUCCESS ||
        RegOpenKeyExA(root, keyName.c_str(), 0, KEY_READ, &key) == ERROR_SUCCESS)
        FKey = key;
}

TRegIniFile::~TRegIniFile()
{
    if (FKey != nullptr)
        RegCloseKey(AsKey(FKey));
}

std::string TRegIniFile::ReadString(const std::string& section, const std::string& name,
                                    const std::string& defaultValue)
{
    std::string text;
    return QueryText(AsKey(FKey), section, name, text) ? text : defaultValue;
}

int TRegIniFile::ReadInteger(const std::string& section, const std::string& name, int defaultValue)
{
    std::string text;
    if (!QueryText(AsKey(FKey), section, name, text))
        return defaultValue;
    return StrToIntDef(text, defaultValue);
}

bool TRegIniFile::ReadBool(const std::string& section, const std::string& name, bool defaultValue)
{
    return ReadInteger(section, name, defaultValue ? 1 : 0) != 0;
}

void TRegIniFile::WriteString(const std::string& section, const std::string& name, const std::string& value)
{
    TKeyHandle sectionKey;
    if (!sectionKey.Create(AsKey(FKey), section) ||
        RegSetValueExA(sectionKey.Get(), name.c_str(), 0, REG_SZ,
                       reinterpret_cast<const BYTE*>(value.c_str()),
                       static_cast<DWORD>(value.size() + 1)) != ERROR_SUCCESS)
        throw ERegistryException(Format("Failed to set data for '%s'", name.c_str()));
}

void TRegIniFile::WriteInteger(const std::string& section, const std::string& name, int value)
{
    WriteString(section, name, IntToStr(value));
}

void TRegIniFile::WriteBool(const std::string& section, const std::string& name, bool value)
{
    WriteString(section, name, value ? "1" : "0");
}

bool TRegIniFile::DeleteKey(const std::string& section, const std::string& name)
{
    TKeyHandle sectionKey;
    LONG result = sectionKey.Open(AsKey(FKey), section, KEY_SET_VALUE);
    if (result == ERROR_SUCCESS)
        result = RegDeleteValueA(sectionKey.Get(), name.c_str());
    return result == ERROR_SUCCESS || result == ERROR_FILE_NOT_FOUND;
}

bool TRegIniFile::EraseSection(const std::string& section)
{
    // An empty section would be the whole open key; erasing that is never what a caller means.
    if (section.empty() || FKey == nullptr)
        return false;
    const LONG result = RegDeleteTreeA(AsKey(FKey), section.c_str());
    return result == ERROR_SUCCESS || result == ERROR_FILE_NOT_FOUND;
}

bool TRegIniFile::ValueExists(const std::string& section, const std::string& name)
{
    TKeyHandle sectionKey;
    return sectionKey.Open(AsKey(FKey), section, KEY_READ) == ERROR_SUCCESS &&
           RegQueryValueExA(sectionKey.Get(), name.c_str(), nullptr, nullptr, nullptr, nullptr) ==
               ERROR_SUCCESS;
}
