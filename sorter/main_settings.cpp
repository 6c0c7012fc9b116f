/*
 * Carries the sorter's settings between registry values, the record used for options and the
 * globals below. Reads pass through ReadOrDefault, so a value that cannot be used costs only
 * itself; ReadOptionSettings gathers nine values this way, and ReadSorterSettings adds the two
 * remaining folders and copies everything into the globals. The writers go straight to the
 * registry and leave the globals alone, so a stored change reaches them only when
 * ReadSorterSettings runs again or a caller assigns them.
 */
#include "main_settings.h"

#include "FileUtils.h"
#include "Registry.h"

// Until ReadSorterSettings has run, these hold plain zeros and not the SettingDefaults: Percentage
// is 0 rather than 37, MoveFile false rather than true.
std::uint8_t Percentage = 0;
bool MoveFile = false;
bool RemoveFile = false;
bool chkAutoTime = false;
TDateTime AutoTime = 0;
std::wstring Source;
std::wstring Destination;
std::wstring DoubleDir;
bool autoStart = false;
std::int32_t delFileSize = 0;
bool doDelFile = false;

// The pointer itself can be reassigned. Default arguments are evaluated at each call, so a new key
// applies to every later call that leaves keyName out.
const char* SettingsKeyName = "Software";
const char* const SettingsSection = "Kadrelle";
const char* AutoStartKeyName = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
const char* const AutoStartValueName = "Kadrelle";

namespace
{
// A value stored with a type other than text, or an interval that does not convert with the
// user's current time format, gives the value's default. Reading must go on past it: the main
// window writes its folder boxes back when it is shown and the options window writes every
// control back at its close, so a value left unread would overwrite the stored one.
template <typename T, typename Read> T ReadOrDefault(Read read, T fallback)
{
    // Only the two exception types caught below become the fallback; anything else still reaches
    // the caller.
    try {
        return read();
    } catch (const ERegistryException&) {
        return fallback;
    } catch (const EConvertError&) {
        return fallback;
    }
}
} // namespace

std::string ReadSettingText(const std::string& keyName, const std::string& section, const char* name,
                            const std::string& fallback)
{
    TRegIniFile ini(keyName);
    // The fallback is passed twice: ReadString returns it for a missing value, ReadOrDefault for a
    // read that throws.
    return ReadOrDefault([&] { return ini.ReadString(section, name, fallback); }, fallback);
}

int ReadSettingInteger(const std::string& keyName, const std::string& section, const char* name, int fallback)
{
    TRegIniFile ini(keyName);
    return ReadOrDefault([&] { return ini.ReadInteger(section, name, fallback); }, fallback);
}

bool ReadSettingSwitch(const std::string& keyName, const std::string& section, const char* name,
                       bool fallback)
{
    TRegIniFile ini(keyName);
    return ReadOrDefault([&] { return ini.ReadBool(section, name, fallback); }, fallback);
}

// Converts the default before the stored text, because the result of the first conversion is what
// the second falls back on.
TDateTime ReadSettingTime(const std::string& keyName, const std::string& section, const char* name,
                          const std::string& fallbackText)
{
    // The default text itself may not convert where the user's time separator is not ":".
    const TDateTime fallback =
        ReadOrDefault([&] { return StrToTime(fallbackText); }, EncodeTime(0, 10, 0, 0));
    const std::string text = ReadSettingText(keyName, section, name, fallbackText);
    // With "." as time separator and nothing stored, text is "00:10:00", which fails to convert
    // here as it did above, and the result is the ten minutes from EncodeTime.
    return ReadOrDefault([&] { return StrToTime(text); }, fallback);
}

void WriteSettingText(const std::string& keyName, const std::string& section, const char* name,
                      const std::string& text)
{
    TRegIniFile ini(keyName);
    ini.WriteString(section, name, text);
}

void WriteSettingInteger(const std::string& keyName, const std::string& section, const char* name, int number)
{
    TRegIniFile ini(keyName);
    ini.WriteInteger(section, name, number);
}

void WriteSettingSwitch(const std::string& keyName, const std::string& section, const char* name, bool on)
{
    TRegIniFile ini(keyName);
    ini.WriteBool(section, name, on);
}

void WriteSettingTime(const std::string& keyName, const std::string& section, const char* name,
                      TDateTime time)
{
    // The text follows the time format in force now. If the user changes that format later,
    // ReadSettingTime may be unable to convert it and then gives the default.
    WriteSettingText(keyName, section, name, TimeToStr(time));
}

void ReadSorterSettings(const std::string& keyName, const std::string& section)
{
    const std::string exeDir = ApplicationExeDir();
    // Defaults are already filled in here, so the assignments below need no checks for missing
    // values.
    const TOptionSettings stored = ReadOptionSettings(exeDir, keyName, section);
    autoStart = stored.autoStart;
    // Only the low 8 bits are kept: a stored 300 gives 44.
    Percentage = static_cast<std::uint8_t>(stored.Percentage & 0xFF);
    MoveFile = stored.MoveFile;
    RemoveFile = stored.RemoveFile;
    AutoTime = stored.AutoTime;
    chkAutoTime = stored.chkAutoTime;
    DoubleDir = AnsiToWide(stored.DoubleDir);
    // Source and Destination are not part of TOptionSettings, so they are read separately, with
    // the same default folder as DoubleDir.
    Source = AnsiToWide(ReadSettingText(keyName, section, SettingNames::Source, exeDir));
    Destination = AnsiToWide(ReadSettingText(keyName, section, SettingNames::Destination, exeDir));
    doDelFile = stored.doDelFile;
    delFileSize = stored.delFileSize;
}

TOptionSettings ReadOptionSettings(const std::string& doubleDirDefault, const std::string& keyName,
                                   const std::string& section)
{
    TOptionSettings settings;
    // No range is applied here: a stored 300 stays 300 in the record, and only ReadSorterSettings
    // cuts it to 8 bits.
    settings.Percentage =
        ReadSettingInteger(keyName, section, SettingNames::Percentage, SettingDefaults::Percentage);
    settings.MoveFile =
        ReadSettingSwitch(keyName, section, SettingNames::MoveFile, SettingDefaults::MoveFile);
    settings.RemoveFile =
        ReadSettingSwitch(keyName, section, SettingNames::RemoveFile, SettingDefaults::RemoveFile);
    settings.DoubleDir = ReadSettingText(keyName, section, SettingNames::DoubleDir, doubleDirDefault);
    // This default is handed over as text, since it has to go through the same conversion as a
    // stored interval.
    settings.AutoTime = ReadSettingTime(keyName, section, SettingNames::AutoTime, SettingDefaults::AutoTime);
    settings.chkAutoTime =
        ReadSettingSwitch(keyName, section, SettingNames::chkAutoTime, SettingDefaults::chkAutoTime);
    settings.autoStart =
        ReadSettingSwitch(keyName, section, SettingNames::autoStart, SettingDefaults::autoStart);
    settings.doDelFile =
        ReadSettingSwitch(keyName, section, SettingNames::doDelFile, SettingDefaults::doDelFile);
    settings.delFileSize =
        ReadSettingInteger(keyName, section, SettingNames::delFileSize, SettingDefaults::delFileSize);
    return settings;
}

void WriteOptionSettings(const TOptionSettings& settings, const std::string& keyName,
                         const std::string& section)
{
    // Nothing is rolled back: if writing AutoTime raises, the four values before it are already
    // new and the rest keep their old contents.
    TRegIniFile ini(keyName);
    ini.WriteInteger(section, SettingNames::Percentage, settings.Percentage);
    ini.WriteString(section, SettingNames::DoubleDir, settings.DoubleDir);
    ini.WriteBool(section, SettingNames::MoveFile, settings.MoveFile);
    ini.WriteBool(section, SettingNames::RemoveFile, settings.RemoveFile);
    // Must stay in the format WriteSettingTime uses, as ReadSettingTime reads both.
    ini.WriteString(section, SettingNames::AutoTime, TimeToStr(settings.AutoTime));
    ini.WriteBool(section, SettingNames::chkAutoTime, settings.chkAutoTime);
    ini.WriteBool(section, SettingNames::autoStart, settings.autoStart);
    ini.WriteBool(section, SettingNames::doDelFile, settings.doDelFile);
    ini.WriteInteger(section, SettingNames::delFileSize, settings.delFileSize);
}

// Independent of the autoStart setting, which WriteOptionSettings stores as a separate value;
// changing one leaves the other as it was.
void WriteAutoStartValue(bool on, const std::string& exePath, const std::string& keyName)
{
    TRegIniFile ini(keyName);
    // Unquoted, a path with blanks ("C:\Program Files\...") would be read at logon as a shorter
    // program ("C:\Program") followed by arguments.
    if (on)
        ini.WriteString("", AutoStartValueName, "\"" + exePath + "\"");
    else
        ini.DeleteKey("", AutoStartValueName);
}

std::string ReadAutoStartValue(const std::string& keyName)
{
    // Nothing here strips the quotes that WriteAutoStartValue puts around the path, so a
    // comparison with a bare path has to allow for them.
    return ReadSettingText(keyName, "", AutoStartValueName, "");
}
