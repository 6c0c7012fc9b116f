#include "main_settings.h"

#include "FileUtils.h"
#include "Registry.h"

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

const char* SettingsKeyName = "Software";
const char* const SettingsSection = "Kadrelle";

namespace
{
// A value stored with a type other than text, or an interval that does not convert with the
// user's current time format, gives the value's default. Reading must go on past it: the main
// window writes its folder boxes back when it is shown, so unread folders would overwrite the
// stored ones.
template <typename T, typename Read> T ReadOrDefault(Read read, T fallback)
{
    try {
        return read();
    } catch (const ERegistryException&) {
        return fallback;
    } catch (const EConvertError&) {
        return fallback;
    }
}
} // namespace

void ReadSorterSettings(const std::string& keyName, const std::string& section)
{
    const std::string exeDir = ApplicationExeDir();
    TRegIniFile ini(keyName);

    auto readBool = [&](const char* name, bool fallback) {
        return ReadOrDefault([&] { return ini.ReadBool(section, name, fallback); }, fallback);
    };
    auto readInteger = [&](const char* name, int fallback) {
        return ReadOrDefault([&] { return ini.ReadInteger(section, name, fallback); }, fallback);
    };
    auto readFolder = [&](const char* name) {
        return AnsiToWide(ReadOrDefault([&] { return ini.ReadString(section, name, exeDir); }, exeDir));
    };

    autoStart = readBool("autoStart", false);
    // Only the low 8 bits are kept: a stored 300 gives 44.
    Percentage = static_cast<std::uint8_t>(readInteger("percentage", 37) & 0xFF);
    MoveFile = readBool("MoveFile", true);
    RemoveFile = readBool("RemoveFile", false);
    AutoTime = ReadOrDefault([&] { return StrToTime(ini.ReadString(section, "AutoTime", "00:10:00")); },
                             EncodeTime(0, 10, 0, 0));
    chkAutoTime = readBool("chkAutoTime", false);
    DoubleDir = readFolder("DoubleDir");
    Source = readFolder("Source");
    Destination = readFolder("Destination");
    doDelFile = readBool("DoDelFile", false);
    delFileSize = readInteger("delFileSize", 512);
}
