// The sorter's settings: the in-memory copy the main window's routines work from, the names of
// the registry values that store them, and plain functions that read and write those values. No
// window here: the main window and the options window turn their controls into these calls.
//
// Every value is a text (REG_SZ) in keyName\section under HKEY_CURRENT_USER: numbers in decimal,
// switches "1" or "0", the interval in the user's long time format. Value names compare without
// regard to letter case.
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

// The names of the stored values, in the letter case in which they are written.
namespace SettingNames
{
inline constexpr char Percentage[] = "Percentage";
inline constexpr char DoubleDir[] = "DoubleDir";
inline constexpr char MoveFile[] = "MoveFile";
inline constexpr char RemoveFile[] = "RemoveFile";
inline constexpr char AutoTime[] = "AutoTime";
inline constexpr char chkAutoTime[] = "chkAutoTime";
inline constexpr char autoStart[] = "autoStart";
inline constexpr char doDelFile[] = "doDelFile";
inline constexpr char delFileSize[] = "delFileSize";
inline constexpr char Source[] = "Source";
inline constexpr char Destination[] = "Destination";
} // namespace SettingNames

// The defaults where nothing (or nothing usable) is stored.
namespace SettingDefaults
{
inline constexpr int Percentage = 37;
inline constexpr bool MoveFile = true;
inline constexpr bool RemoveFile = false;
// The interval as stored text; StrToTime of it in the user's format.
inline constexpr char AutoTime[] = "00:10:00";
inline constexpr bool chkAutoTime = false;
inline constexpr bool autoStart = false;
inline constexpr bool doDelFile = false;
inline constexpr int delFileSize = 512;
// The folders default to the folder of the executable (ApplicationExeDir) when the program
// starts, and the options window shows this for Source and Destination.
inline constexpr char OptionsFolder[] = "c:\\";
} // namespace SettingDefaults

// Where the settings live: the key under HKEY_CURRENT_USER and its section (subkey). Tests point
// the key elsewhere so they never touch the user's own settings.
extern const char* SettingsKeyName;
extern const char* const SettingsSection;

// The start-with-Windows value: its key under HKEY_CURRENT_USER (tests point it elsewhere) and
// its name. Its data is the full path of the executable in double quotes.
extern const char* AutoStartKeyName;
extern const char* const AutoStartValueName;

// Single values. The readers never raise: a missing key or value, a value stored with a type
// other than text, a text that is no whole number (integers, switches) or no time in the user's
// current format (ReadSettingTime) gives the default. A switch is on when its number is not 0.
// The writers create the key when missing and raise ERegistryException when the system refuses.
std::string ReadSettingText(const std::string& keyName, const std::string& section, const char* name,
                            const std::string& fallback);
int ReadSettingInteger(const std::string& keyName, const std::string& section, const char* name,
                       int fallback);
bool ReadSettingSwitch(const std::string& keyName, const std::string& section, const char* name,
                       bool fallback);
TDateTime ReadSettingTime(const std::string& keyName, const std::string& section, const char* name,
                          const std::string& fallbackText);
void WriteSettingText(const std::string& keyName, const std::string& section, const char* name,
                      const std::string& text);
void WriteSettingInteger(const std::string& keyName, const std::string& section, const char* name,
                         int number);
void WriteSettingSwitch(const std::string& keyName, const std::string& section, const char* name, bool on);
// The time of day in the user's long time format.
void WriteSettingTime(const std::string& keyName, const std::string& section, const char* name,
                      TDateTime time);

// Reads all eleven settings from keyName\section into the in-memory settings above, as the
// program does at start. Missing values, and values that cannot be taken as their kind, give
// their defaults; the three folders default to the folder of the executable. The percentage
// keeps the low 8 bits of the number stored (300 gives 44).
void ReadSorterSettings(const std::string& keyName = SettingsKeyName,
                        const std::string& section = SettingsSection);

// What the options window shows and stores: nine settings as its controls hold them.
struct TOptionSettings {
    int Percentage = SettingDefaults::Percentage;
    std::string DoubleDir;
    bool MoveFile = SettingDefaults::MoveFile;
    bool RemoveFile = SettingDefaults::RemoveFile;
    TDateTime AutoTime = 0;
    bool chkAutoTime = SettingDefaults::chkAutoTime;
    bool autoStart = SettingDefaults::autoStart;
    bool doDelFile = SettingDefaults::doDelFile;
    int delFileSize = SettingDefaults::delFileSize;
};

// The nine values as stored, with the defaults above (DoubleDir: doubleDirDefault). The
// percentage and the limit are the numbers stored; keeping them in range is the controls' task.
TOptionSettings ReadOptionSettings(const std::string& doubleDirDefault,
                                   const std::string& keyName = SettingsKeyName,
                                   const std::string& section = SettingsSection);

// Stores all nine values, changed or not, in this order: Percentage, DoubleDir, MoveFile,
// RemoveFile, AutoTime, chkAutoTime, autoStart, doDelFile, delFileSize. A write the system refuses
// raises, and the values after it are not written.
void WriteOptionSettings(const TOptionSettings& settings, const std::string& keyName = SettingsKeyName,
                         const std::string& section = SettingsSection);

// Writes the start-with-Windows value with exePath in double quotes when on, deletes it when off
// (a missing value is no error). Raises ERegistryException when the value cannot be written.
void WriteAutoStartValue(bool on, const std::string& exePath, const std::string& keyName = AutoStartKeyName);
// The stored start-with-Windows path, "" when there is none.
std::string ReadAutoStartValue(const std::string& keyName = AutoStartKeyName);
