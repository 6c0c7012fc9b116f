// The sorter's settings: the in-memory copy the main window's routines work from, and how it is
// read from the current user's registry at start.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "Convert.h"

// windows.h maps MoveFile to MoveFileA, which would silently rename the setting of that name.
// The sorter calls the Win32 function as MoveFileA.
#undef MoveFile

// Compare percentage a destination folder must reach to match an artist key.
extern std::uint8_t Percentage;
// What becomes of a double (a file whose name already exists in its target folder).
extern bool MoveFile;
extern bool RemoveFile;
// Automatic sorting and its interval (a time of day, date part 0).
extern bool chkAutoTime;
extern TDateTime AutoTime;
extern std::wstring Source;
extern std::wstring Destination;
extern std::wstring DoubleDir;
// Start minimised to the notification area.
extern bool autoStart;
// Small-file limit in KB, and whether files below it are deleted instead of moved.
extern std::int32_t delFileSize;
extern bool doDelFile;

// Where the settings live: the key under HKEY_CURRENT_USER and its section (subkey). Tests point
// the key elsewhere so they never touch the user's own settings.
extern const char* SettingsKeyName;
extern const char* const SettingsSection;

// Reads all eleven settings from keyName\section under HKEY_CURRENT_USER. Missing values, and
// values that cannot be taken as their kind, give their defaults. Raises the registry's exception
// when the key can neither be opened nor created.
void ReadSorterSettings(const std::string& keyName = SettingsKeyName,
                        const std::string& section = SettingsSection);
