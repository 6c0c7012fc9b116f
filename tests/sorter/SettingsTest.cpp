// Reading the sorter's settings from a private registry key per test.
#include <windows.h>

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "Convert.h"
#include "SorterTestSupport.h"
#include "main_settings.h"

namespace
{
// The private key, read as the program reads its settings at start-up.
class SettingsKey : public PrivateSettingsKey
{
  public:
    // The values land in the global settings that the tests compare. The second argument has to
    // lead to the section that SectionPath names, or nothing stored through SetText would be
    // found.
    void Read() const { ReadSorterSettings(KeyName(), "Kadrelle"); }
};

// The folder of this executable, found independently of the code under test.
std::wstring ExecutableFolder()
{
    char path[MAX_PATH];
    // The returned length, without the terminating null, bounds the string.
    const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder(path, length);
    // Cuts from the last backslash on, so the folder normally ends without one.
    folder.erase(folder.rfind('\\'));
    // A program in the root of a drive leaves only "C:", which Windows takes as the current folder
    // of that drive; the backslash makes it the root again.
    if (folder.size() == 2 && folder[1] == ':')
        folder += '\\';
    return AnsiToWide(folder);
}

// Values no reader would produce, so a setting left unread shows.
void ScrambleSettings()
{
    Percentage = 99;
    // Each switch is set to the opposite of its default, so one that the reader skips fails even
    // where a test expects the default. The number, time and folder values likewise differ from
    // their defaults.
    MoveFile = !true;
    RemoveFile = !false;
    chkAutoTime = !false;
    AutoTime = 0.75;
    Source = Destination = DoubleDir = L"unread";
    autoStart = !false;
    delFileSize = -7;
    doDelFile = !false;
}

// Compares with a tolerance because a time of day is a fraction of a day in floating point and may
// have gone through text.
void ExpectTime(TDateTime actual, int hour, int minute, int second)
{
    EXPECT_NEAR(actual, EncodeTime(hour, minute, second, 0), 1e-9);
}

// The settings are globals that outlive a test, so each test starts by scrambling them. The key is
// a member and therefore new and empty for each test.
class SettingsTest : public ::testing::Test
{
  protected:
    void SetUp() override { ScrambleSettings(); }
    SettingsKey Key;
};
} // namespace

// Nothing is stored, so each value checked here comes from the reader's own defaults, with all
// three folders falling back to the program's folder.
TEST_F(SettingsTest, FirstStartGivesEveryDefault)
{
    Key.Read();
    EXPECT_EQ(Percentage, 37);
    EXPECT_TRUE(MoveFile);
    EXPECT_FALSE(RemoveFile);
    EXPECT_FALSE(chkAutoTime);
    ExpectTime(AutoTime, 0, 10, 0);
    EXPECT_EQ(Source, ExecutableFolder());
    EXPECT_EQ(Destination, ExecutableFolder());
    EXPECT_EQ(DoubleDir, ExecutableFolder());
    EXPECT_FALSE(autoStart);
    EXPECT_EQ(delFileSize, 512);
    EXPECT_FALSE(doDelFile);
}

TEST_F(SettingsTest, StoredValuesAsTheOptionsWindowWritesThem)
{
    Key.SetText("Percentage", "80");
    Key.SetText("DoubleDir", "C:\\Doubles");
    Key.SetText("MoveFile", "0");
    Key.SetText("RemoveFile", "1");
    // TimeToStr supplies the text, so the test does not depend on how a time is spelled.
    Key.SetText("AutoTime", TimeToStr(EncodeTime(1, 30, 15, 0)));
    Key.SetText("chkAutoTime", "1");
    Key.SetText("autoStart", "1");
    Key.SetText("doDelFile", "1");
    Key.SetText("delFileSize", "2048");
    // The registry text is ANSI and the setting is wide: byte E9 has to come back as U+00E9, which
    // holds under a code page such as Windows-1252.
    Key.SetText("Source", "C:\\In\\Caf\xe9");
    // The closing backslash is part of the stored value and comes back unchanged.
    Key.SetText("Destination", "D:\\Music\\");
    Key.Read();
    EXPECT_EQ(Percentage, 80);
    EXPECT_EQ(DoubleDir, L"C:\\Doubles");
    EXPECT_FALSE(MoveFile);
    EXPECT_TRUE(RemoveFile);
    ExpectTime(AutoTime, 1, 30, 15);
    EXPECT_TRUE(chkAutoTime);
    EXPECT_TRUE(autoStart);
    EXPECT_TRUE(doDelFile);
    EXPECT_EQ(delFileSize, 2048);
    EXPECT_EQ(Source, L"C:\\In\\Caf\u00e9");
    EXPECT_EQ(Destination, L"D:\\Music\\");
}

// A whole number is cut to one byte: 300 is 256 + 44 and gives 44, 256 gives 0 and -1 gives 255.
// Text that is not a whole number, "12.5" and the empty string included, gives the default 37 and
// not a part of the number.
TEST_F(SettingsTest, PercentageKeepsItsLowEightBits)
{
    const struct {
        const char* stored;
        int expected;
    } cases[] = {{"300", 44}, {"100", 100}, {"0", 0},     {"256", 0},
                 {"-1", 255}, {"", 37},     {"many", 37}, {"12.5", 37}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        Key.SetText("Percentage", c.stored);
        Key.Read();
        EXPECT_EQ(Percentage, c.expected);
    }
}

// A switch is on for any number but zero, negative ones too. Text that is no number gives that
// switch's own default, so "yes" leaves MoveFile on and RemoveFile off.
TEST_F(SettingsTest, SwitchesTakeAnyNonZeroNumberAndDefaultOtherwise)
{
    const struct {
        const char* name;
        const char* stored;
        bool* setting;
        bool expected;
    } cases[] = {
        {"MoveFile", "yes", &MoveFile, true},      {"RemoveFile", "yes", &RemoveFile, false},
        {"chkAutoTime", "2", &chkAutoTime, true},  {"chkAutoTime", "-1", &chkAutoTime, true},
        {"chkAutoTime", "0", &chkAutoTime, false}, {"MoveFile", "", &MoveFile, true},
        {"autoStart", "1", &autoStart, true},      {"DoDelFile", "7", &doDelFile, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + "=" + c.stored);
        // Values of earlier rows stay in the key, which does no harm because a row checks only the
        // setting it has just stored.
        Key.SetText(c.name, c.stored);
        // Scrambled again for each row, so that the result of the row before cannot pass for a
        // fresh reading.
        ScrambleSettings();
        Key.Read();
        EXPECT_EQ(*c.setting, c.expected);
    }
}

// A value that is present but empty is taken as it is; only a missing one, like Destination here,
// falls back to the program's folder.
TEST_F(SettingsTest, EmptyFolderStaysEmpty)
{
    Key.SetText("Source", "");
    Key.Read();
    EXPECT_EQ(Source, L"");
    EXPECT_EQ(Destination, ExecutableFolder());
}

// The registry compares value names without regard to case, so the spelling used when storing need
// not match the reader's.
TEST_F(SettingsTest, NamesAreFoundWhateverTheirCase)
{
    Key.SetText("PERCENTAGE", "50");
    Key.SetText("AUTOSTART", "1");
    Key.SetText("delfilesize", "64");
    Key.SetText("SOURCE", "C:\\Upper");
    Key.Read();
    EXPECT_EQ(Percentage, 50);
    EXPECT_TRUE(autoStart);
    EXPECT_EQ(delFileSize, 64);
    EXPECT_EQ(Source, L"C:\\Upper");
}

// The failed conversion must stay confined to AutoTime. The other settings hold values that differ
// from their defaults where possible, to show that they were really read and not just reset.
TEST_F(SettingsTest, IntervalThatDoesNotConvertGivesTenMinutesAndReadingGoesOn)
{
    Key.SetText("AutoTime", "soon");
    Key.SetText("chkAutoTime", "1");
    Key.SetText("DoubleDir", "C:\\Doubles");
    Key.SetText("Source", "C:\\In");
    Key.SetText("Destination", "C:\\Out");
    Key.SetText("DoDelFile", "1");
    Key.SetText("delFileSize", "100");
    Key.Read();
    ExpectTime(AutoTime, 0, 10, 0);
    EXPECT_TRUE(chkAutoTime);
    EXPECT_EQ(DoubleDir, L"C:\\Doubles");
    EXPECT_EQ(Source, L"C:\\In");
    EXPECT_EQ(Destination, L"C:\\Out");
    EXPECT_TRUE(doDelFile);
    EXPECT_EQ(delFileSize, 100);
}

// Only text values count. The number 1 does not switch autoStart on, 0 does not switch MoveFile
// off, and 80 leaves Percentage at 37. The text values stored beside them must still be read.
TEST_F(SettingsTest, ValuesOfAnotherTypeGiveTheirDefaultsAndReadingGoesOn)
{
    Key.SetNumber("autoStart", 1);
    Key.SetNumber("percentage", 80);
    Key.SetNumber("MoveFile", 0);
    Key.SetNumber("AutoTime", 3);
    Key.SetNumber("Source", 5);
    Key.Set("delFileSize", REG_BINARY, "\x01\x02", 2);
    Key.SetText("RemoveFile", "1");
    Key.SetText("chkAutoTime", "1");
    Key.SetText("DoubleDir", "C:\\Doubles");
    Key.SetText("Destination", "C:\\Out");
    Key.SetText("DoDelFile", "1");
    Key.Read();
    EXPECT_FALSE(autoStart);
    EXPECT_EQ(Percentage, 37);
    EXPECT_TRUE(MoveFile);
    ExpectTime(AutoTime, 0, 10, 0);
    EXPECT_EQ(Source, ExecutableFolder());
    EXPECT_EQ(delFileSize, 512);
    EXPECT_TRUE(RemoveFile);
    EXPECT_TRUE(chkAutoTime);
    EXPECT_EQ(DoubleDir, L"C:\\Doubles");
    EXPECT_EQ(Destination, L"C:\\Out");
    EXPECT_TRUE(doDelFile);
}

TEST_F(SettingsTest, ReadingCreatesNoValues)
{
    Key.Read();
    HKEY key;
    // The section itself must be absent after reading, not merely empty. As the open is expected
    // to fail, there is no handle to close.
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, Key.SectionPath().c_str(), 0, KEY_READ, &key),
              ERROR_FILE_NOT_FOUND);
}

// What the options window stores is what both readers find again, in the text forms of the format.
TEST_F(SettingsTest, OptionSettingsAreStoredAsTextAndReadBack)
{
    TOptionSettings stored;
    stored.Percentage = 64;
    stored.DoubleDir = "D:\\Doubles";
    stored.MoveFile = false;
    stored.RemoveFile = true;
    stored.AutoTime = EncodeTime(2, 5, 9, 0);
    stored.chkAutoTime = true;
    stored.autoStart = true;
    stored.doDelFile = true;
    stored.delFileSize = 1024;
    WriteOptionSettings(stored, Key.KeyName(), SettingsSection);

    const struct {
        const char* name;
        std::string text;
    } texts[] = {
        {"Percentage", "64"}, {"DoubleDir", "D:\\Doubles"}, {"MoveFile", "0"},
        {"RemoveFile", "1"},  {"chkAutoTime", "1"},         {"autoStart", "1"},
        {"doDelFile", "1"},   {"delFileSize", "1024"},      {"AutoTime", TimeToStr(EncodeTime(2, 5, 9, 0))},
    };
    // Looks at the registry directly, because a writer and a reader that shared the same mistake
    // would still agree with each other.
    for (const auto& t : texts)
        EXPECT_EQ(Key.Text(t.name), t.text) << t.name;

    // The first argument is the folder to fall back on for DoubleDir; here the stored folder has
    // to win over it.
    const TOptionSettings read = ReadOptionSettings("C:\\Exe", Key.KeyName(), SettingsSection);
    EXPECT_EQ(read.Percentage, 64);
    EXPECT_EQ(read.DoubleDir, "D:\\Doubles");
    EXPECT_FALSE(read.MoveFile);
    EXPECT_TRUE(read.RemoveFile);
    ExpectTime(read.AutoTime, 2, 5, 9);
    EXPECT_TRUE(read.chkAutoTime);
    EXPECT_TRUE(read.autoStart);
    EXPECT_TRUE(read.doDelFile);
    EXPECT_EQ(read.delFileSize, 1024);

    // The sorter's own reader gets the same key: the options use narrow strings and its globals
    // wide ones, yet both must yield the same values.
    Key.Read();
    EXPECT_EQ(Percentage, 64);
    EXPECT_EQ(DoubleDir, L"D:\\Doubles");
    ExpectTime(AutoTime, 2, 5, 9);
    EXPECT_EQ(delFileSize, 1024);
}

// DoubleDir takes the folder passed in, C:\Exe, while the other settings get the same defaults as
// in the sorter's reader.
TEST_F(SettingsTest, OptionSettingsWithNothingStored)
{
    const TOptionSettings read = ReadOptionSettings("C:\\Exe", Key.KeyName(), SettingsSection);
    EXPECT_EQ(read.Percentage, 37);
    EXPECT_EQ(read.DoubleDir, "C:\\Exe");
    EXPECT_TRUE(read.MoveFile);
    EXPECT_FALSE(read.RemoveFile);
    ExpectTime(read.AutoTime, 0, 10, 0);
    EXPECT_FALSE(read.chkAutoTime);
    EXPECT_FALSE(read.autoStart);
    EXPECT_FALSE(read.doDelFile);
    EXPECT_EQ(read.delFileSize, 512);
    // The options window keeps a stored percentage in its range itself: the number comes as stored.
    Key.SetText("Percentage", "150");
    EXPECT_EQ(ReadOptionSettings("", Key.KeyName(), SettingsSection).Percentage, 150);
}

TEST_F(SettingsTest, SingleValuesAreWrittenInTheirTextForms)
{
    WriteSettingText(Key.KeyName(), SettingsSection, SettingNames::Source, "C:\\In");
    WriteSettingInteger(Key.KeyName(), SettingsSection, SettingNames::delFileSize, -3);
    WriteSettingSwitch(Key.KeyName(), SettingsSection, SettingNames::chkAutoTime, false);
    WriteSettingTime(Key.KeyName(), SettingsSection, SettingNames::AutoTime, EncodeTime(0, 0, 30, 0));
    EXPECT_EQ(Key.Text("Source"), "C:\\In");
    EXPECT_EQ(Key.Text("delFileSize"), "-3");
    EXPECT_EQ(Key.Text("chkAutoTime"), "0");
    // Read back instead of compared as text. The fallback of ten minutes differs from the 30
    // seconds written, so a lost write would show.
    ExpectTime(ReadSettingTime(Key.KeyName(), SettingsSection, SettingNames::AutoTime, "00:10:00"), 0, 0, 30);
    // A later write of another case of the name replaces the value instead of adding one.
    WriteSettingText(Key.KeyName(), SettingsSection, "SOURCE", "C:\\Other");
    EXPECT_EQ(ReadSettingText(Key.KeyName(), SettingsSection, SettingNames::Source, ""), "C:\\Other");
}

TEST_F(SettingsTest, AutoStartValueIsWrittenAndDeleted)
{
    // A second private key, nested inside the fixture's. The Run key lies below it, so its
    // destructor removes that too and then leaves the fixture's names in force again.
    const PrivateSettingsKey runKey;
    const std::string run = runKey.KeyName() + "\\Run";
    EXPECT_EQ(ReadAutoStartValue(run), "");
    // Deleting a value that is not there is no error.
    WriteAutoStartValue(false, "C:\\Kadrelle\\Kadrelle.exe", run);
    WriteAutoStartValue(true, "C:\\Program Files\\Kadrelle\\Kadrelle.exe", run);
    // Quoted: the system must not take "C:\Program" for the program and the rest for arguments.
    EXPECT_EQ(ReadAutoStartValue(run), "\"C:\\Program Files\\Kadrelle\\Kadrelle.exe\"");
    char data[MAX_PATH];
    DWORD size = sizeof data;
    // Checks the name under which the value is stored, which the caller does not pass, and that
    // its type is REG_SZ.
    EXPECT_EQ(RegGetValueA(HKEY_CURRENT_USER, run.c_str(), "Kadrelle", RRF_RT_REG_SZ, nullptr, data, &size),
              ERROR_SUCCESS);
    // The path plays no part in deleting, so an empty one will do.
    WriteAutoStartValue(false, "", run);
    EXPECT_EQ(ReadAutoStartValue(run), "");
}
