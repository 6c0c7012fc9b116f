/*
 * Redirects the program's settings to a throwaway registry key by replacing the global names
 * SettingsKeyName and AutoStartKeyName, and puts the earlier names back before deleting the key.
 * Nested objects must therefore end in reverse order of creation. Nothing exists in the registry
 * until Set first creates the section; SetText and SetNumber both go through it.
 */
#include "SorterTestSupport.h"

#include <gtest/gtest.h>

#include "main_settings.h"

PrivateSettingsKey::PrivateSettingsKey()
{
    // The counter separates keys made within one clock tick, the process id those of programs
    // running side by side.
    static unsigned counter = 0;
    FKeyName = "Software\\KadrelleTest-" + std::to_string(GetCurrentProcessId()) + "-" +
               std::to_string(GetTickCount()) + "-" + std::to_string(counter++);
    FRunKeyName = FKeyName + "\\Run";
    FPreviousKeyName = SettingsKeyName;
    FPreviousRunKeyName = AutoStartKeyName;
    // The globals point into this object's strings, which must not change while it lives.
    SettingsKeyName = FKeyName.c_str();
    AutoStartKeyName = FRunKeyName.c_str();
}

PrivateSettingsKey::~PrivateSettingsKey()
{
    SettingsKeyName = FPreviousKeyName;
    AutoStartKeyName = FPreviousRunKeyName;
    RegDeleteTreeA(HKEY_CURRENT_USER, FKeyName.c_str());
}

std::string PrivateSettingsKey::SectionPath() const
{
    return FKeyName + "\\" + SettingsSection;
}

void PrivateSettingsKey::Set(const std::string& name, DWORD type, const void* data, DWORD size) const
{
    HKEY key;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, SectionPath().c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &key, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(RegSetValueExA(key, name.c_str(), 0, type, static_cast<const BYTE*>(data), size),
              ERROR_SUCCESS);
    RegCloseKey(key);
}

void PrivateSettingsKey::SetText(const std::string& name, const std::string& text) const
{
    // The extra byte stores the terminating null that REG_SZ data should include.
    Set(name, REG_SZ, text.c_str(), static_cast<DWORD>(text.size() + 1));
}

void PrivateSettingsKey::SetNumber(const std::string& name, DWORD number) const
{
    Set(name, REG_DWORD, &number, sizeof number);
}

std::string PrivateSettingsKey::Text(const std::string& name) const
{
    char buffer[1024];
    DWORD size = sizeof buffer;
    // Values that are not text, or do not fit the buffer, also count as missing.
    if (RegGetValueA(HKEY_CURRENT_USER, SectionPath().c_str(), name.c_str(), RRF_RT_REG_SZ, nullptr, buffer,
                     &size) != ERROR_SUCCESS)
        return "<missing>";
    return buffer;
}
