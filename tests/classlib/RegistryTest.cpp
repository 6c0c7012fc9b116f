/*
 * Checks TRegIniFile, which uses a registry key like an ini file: sections are subkeys and values
 * are stored as text. The fixture gives each test a key of its own, and its helpers write and read
 * through the Windows API, so what the class reads or stores is checked without relying on the
 * class itself. Most tests prepare values raw, open the object on FPath and compare what it
 * returns, or write through the object and look at the raw result. The key is deleted once the
 * test body and its objects are gone.
 */
#include "Registry.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <string>

namespace
{

// A private key HKCU\Software\KadrelleTest-<pid>-<n> per test, removed with everything below it.
class RegIniFileTest : public ::testing::Test
{
  protected:
    // The process id keeps test programs running at the same time apart, and the counter keeps the
    // tests within one process apart. Nothing is created here; the key appears with the first
    // TRegIniFile or SetRaw call.
    RegIniFileTest()
    {
        static std::atomic<unsigned> counter{0};
        FName = "KadrelleTest-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(counter++);
        FPath = "Software\\" + FName;
    }
    // Runs after the locals of the test body are destroyed, so no TRegIniFile is still open on the
    // key. The result is ignored, as there is nothing useful to do about a failure here.
    ~RegIniFileTest() override { RegDeleteTreeA(HKEY_CURRENT_USER, FPath.c_str()); }

    // Writes a value straight through the API, as another program or the user could have.
    void SetRaw(const std::string& subKey, const std::string& name, DWORD type, const void* data, DWORD size)
    {
        // Creating a key opens it when it exists and adds missing parents, so
        // "Kadrelle\Deeper\Deepest" works in one call. A failed ASSERT leaves only this helper;
        // the calling test carries on.
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, (FPath + "\\" + subKey).c_str(), 0, nullptr, 0,
                                  KEY_WRITE, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        EXPECT_EQ(RegSetValueExA(key, name.c_str(), 0, type, static_cast<const BYTE*>(data), size),
                  ERROR_SUCCESS);
        RegCloseKey(key);
    }
    void SetRawText(const std::string& subKey, const std::string& name, const std::string& text)
    {
        // The size counts the closing zero, as is usual for REG_SZ. Tests that need a text without
        // it call SetRaw directly.
        SetRaw(subKey, name, REG_SZ, text.c_str(), static_cast<DWORD>(text.size() + 1));
    }

    // Type and data of a value, or false when it is missing.
    bool GetRaw(const std::string& subKey, const std::string& name, DWORD& type, std::string& data)
    {
        HKEY key = nullptr;
        // An empty subKey leaves a path ending in a backslash, which the tests use to reach the
        // key of the test itself.
        if (RegOpenKeyExA(HKEY_CURRENT_USER, (FPath + "\\" + subKey).c_str(), 0, KEY_READ, &key) !=
            ERROR_SUCCESS)
            return false;
        // A value larger than 512 bytes makes the query fail and is then reported as missing, so
        // longer texts have to be checked another way.
        char buffer[512];
        DWORD size = sizeof buffer;
        const LONG result =
            RegQueryValueExA(key, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size);
        RegCloseKey(key);
        // After a failed query size may hold the size needed rather than the size read, hence the
        // 0. The closing zero stays in the data, which is why callers compare with '\0' appended.
        data.assign(buffer, result == ERROR_SUCCESS ? size : 0);
        return result == ERROR_SUCCESS;
    }

    // Opens without ever creating, so it can show that a read left no section behind.
    bool KeyExists(const std::string& subKey)
    {
        HKEY key = nullptr;
        if (RegOpenKeyExA(HKEY_CURRENT_USER, (FPath + "\\" + subKey).c_str(), 0, KEY_READ, &key) !=
            ERROR_SUCCESS)
            return false;
        RegCloseKey(key);
        return true;
    }

    std::string FName;
    // Path below HKEY_CURRENT_USER without a closing backslash; the helpers add one before the
    // subkey.
    std::string FPath;
};

} // namespace

TEST_F(RegIniFileTest, OpeningCreatesTheKey)
{
    TRegIniFile ini(FPath);
    EXPECT_TRUE(KeyExists(""));
}

TEST_F(RegIniFileTest, MissingSectionOrValueGivesTheDefaults)
{
    TRegIniFile ini(FPath);
    EXPECT_EQ(ini.ReadString("Kadrelle", "Source", "C:\\Music"), "C:\\Music");
    EXPECT_EQ(ini.ReadInteger("Kadrelle", "percentage", 37), 37);
    EXPECT_TRUE(ini.ReadBool("Kadrelle", "MoveFile", true));
    EXPECT_FALSE(ini.ReadBool("Kadrelle", "RemoveFile", false));
    EXPECT_FALSE(ini.ValueExists("Kadrelle", "Source"));
    EXPECT_FALSE(KeyExists("Kadrelle")) << "reading must not create the section";

    // From here on the section exists but lacks the values asked for, which is the second way a
    // value can be missing.
    SetRawText("Kadrelle", "Other", "x");
    EXPECT_EQ(ini.ReadString("Kadrelle", "Source", "C:\\Music"), "C:\\Music");
    EXPECT_EQ(ini.ReadInteger("Kadrelle", "delFileSize", 512), 512);
}

TEST_F(RegIniFileTest, EmptyTextIsReadAsEmptyNotAsTheDefault)
{
    SetRawText("Kadrelle", "Source", "");
    TRegIniFile ini(FPath);
    // The default stands for a missing value only. For numbers and switches the table below
    // expects an empty text to give the default.
    EXPECT_EQ(ini.ReadString("Kadrelle", "Source", "C:\\Music"), "");
    EXPECT_TRUE(ini.ValueExists("Kadrelle", "Source"));
}

TEST_F(RegIniFileTest, NumbersAndSwitchesFromStoredTexts)
{
    struct Case {
        const char* stored;
        int defaultValue;
        int asInteger;
    };
    // A number has to fill the whole text and fit an int, so "1.5", "12 " and "99999999999" all
    // give the default 7. "$1F" is hexadecimal: 1 * 16 + 15 = 31. "yes" comes with two defaults to
    // show that the default itself is returned and not a fixed value. The smallest int is written
    // as a subtraction because 2147483648 does not fit an int literal.
    const Case cases[] = {
        {"55", 37, 55},        {"-1", 0, -1}, {"2", 0, 2},      {"", 37, 37},
        {"yes", 1, 1},         {"yes", 0, 0}, {"300", 37, 300}, {"1.5", 7, 7},
        {"99999999999", 7, 7}, {"12 ", 7, 7}, {"$1F", 0, 31},   {"-2147483648", 0, -2147483647 - 1},
    };
    TRegIniFile ini(FPath);
    for (const Case& c : cases) {
        SetRawText("Kadrelle", "Value", c.stored);
        EXPECT_EQ(ini.ReadInteger("Kadrelle", "Value", c.defaultValue), c.asInteger)
            << '"' << c.stored << '"';
        // A switch follows the number: "2" reads as 2 and so is on, while "" with default 37 falls
        // back to a default of true.
        EXPECT_EQ(ini.ReadBool("Kadrelle", "Value", c.defaultValue != 0), c.asInteger != 0)
            << '"' << c.stored << '"';
    }
}

TEST_F(RegIniFileTest, YesAsSwitchGivesTheDefaultAndMinusOneOrTwoAreOn)
{
    SetRawText("Kadrelle", "MoveFile", "yes");
    SetRawText("Kadrelle", "RemoveFile", "yes");
    SetRawText("Kadrelle", "chkAutoTime", "2");
    SetRawText("Kadrelle", "autoStart", "-1");
    SetRawText("Kadrelle", "DoDelFile", "0");
    TRegIniFile ini(FPath);
    EXPECT_TRUE(ini.ReadBool("Kadrelle", "MoveFile", true));
    EXPECT_FALSE(ini.ReadBool("Kadrelle", "RemoveFile", false));
    EXPECT_TRUE(ini.ReadBool("Kadrelle", "chkAutoTime", false));
    EXPECT_TRUE(ini.ReadBool("Kadrelle", "autoStart", false));
    EXPECT_FALSE(ini.ReadBool("Kadrelle", "DoDelFile", true));
}

TEST_F(RegIniFileTest, NamesCompareWithoutRegardToCase)
{
    SetRawText("Kadrelle", "PERCENTAGE", "44");
    TRegIniFile ini(FPath);
    EXPECT_EQ(ini.ReadInteger("Kadrelle", "percentage", 37), 44);
    EXPECT_EQ(ini.ReadInteger("KADRELLE", "Percentage", 37), 44);
    // The value was created as "PERCENTAGE" in "Kadrelle". Writing under other spellings must
    // replace it rather than add a second one, so the next read gives 50.
    ini.WriteInteger("kadrelle", "Percentage", 50);
    EXPECT_EQ(ini.ReadInteger("Kadrelle", "PERCENTAGE", 37), 50);
    EXPECT_TRUE(ini.ValueExists("Kadrelle", "pErCeNtAgE"));
}

TEST_F(RegIniFileTest, WritesStoreTextValues)
{
    struct Case {
        const char* name;
        std::string expected;
    };
    TRegIniFile ini(FPath);
    ini.WriteString("Kadrelle", "Source", "C:\\Music\\In");
    ini.WriteString("Kadrelle", "Empty", "");
    ini.WriteInteger("Kadrelle", "Percentage", 37);
    ini.WriteInteger("Kadrelle", "Negative", -12);
    ini.WriteBool("Kadrelle", "MoveFile", true);
    ini.WriteBool("Kadrelle", "RemoveFile", false);
    const Case cases[] = {
        {"Source", "C:\\Music\\In"}, {"Empty", ""},     {"Percentage", "37"},
        {"Negative", "-12"},         {"MoveFile", "1"}, {"RemoveFile", "0"},
    };
    for (const Case& c : cases) {
        DWORD type = 0;
        std::string data;
        // Looks at the stored form: numbers and switches are REG_SZ texts too, so 37 is the
        // characters "37" plus a closing zero, and an empty text is that single zero byte.
        ASSERT_TRUE(GetRaw("Kadrelle", c.name, type, data)) << c.name;
        EXPECT_EQ(type, static_cast<DWORD>(REG_SZ)) << c.name;
        EXPECT_EQ(data, c.expected + '\0') << c.name;
    }
    EXPECT_EQ(ini.ReadString("Kadrelle", "Source", ""), "C:\\Music\\In");
    EXPECT_TRUE(ini.ReadBool("Kadrelle", "MoveFile", false));
    EXPECT_EQ(ini.ReadInteger("Kadrelle", "Negative", 0), -12);
}

TEST_F(RegIniFileTest, EmptySectionIsTheKeyItself)
{
    TRegIniFile ini(FPath);
    ini.WriteString("", "Kadrelle", "C:\\Program Files\\Kadrelle\\Kadrelle.exe");
    DWORD type = 0;
    std::string data;
    ASSERT_TRUE(GetRaw("", "Kadrelle", type, data));
    EXPECT_EQ(data, std::string("C:\\Program Files\\Kadrelle\\Kadrelle.exe") + '\0');
    EXPECT_EQ(ini.ReadString("", "kadrelle", ""), "C:\\Program Files\\Kadrelle\\Kadrelle.exe");
    // DeleteKey removes one value, not a registry key; the key that held it is still there
    // afterwards.
    EXPECT_TRUE(ini.DeleteKey("", "Kadrelle"));
    EXPECT_FALSE(GetRaw("", "Kadrelle", type, data));
    EXPECT_TRUE(KeyExists(""));
}

TEST_F(RegIniFileTest, DeleteKeyRemovesAValueAndIgnoresMissingOnes)
{
    TRegIniFile ini(FPath);
    ini.WriteString("Kadrelle", "Keep", "k");
    ini.WriteString("Kadrelle", "Gone", "g");
    EXPECT_TRUE(ini.DeleteKey("Kadrelle", "GONE"));
    EXPECT_FALSE(ini.ValueExists("Kadrelle", "Gone"));
    EXPECT_TRUE(ini.ValueExists("Kadrelle", "Keep"));
    // True means the value is not there any more, not that this call removed it, so a repeated
    // delete and a missing section both succeed.
    EXPECT_TRUE(ini.DeleteKey("Kadrelle", "Gone"));
    EXPECT_TRUE(ini.DeleteKey("NoSuchSection", "Gone"));
}

TEST_F(RegIniFileTest, EraseSectionRemovesTheSubkeyWithAllItsSubkeys)
{
    SetRawText("Kadrelle", "Percentage", "37");
    // Two levels of subkeys are needed here, because a plain registry delete refuses a key that
    // still has subkeys. Neighbour shows that the erasing stays inside the named section.
    SetRawText("Kadrelle\\Deeper", "A", "1");
    SetRawText("Kadrelle\\Deeper\\Deepest", "B", "2");
    SetRawText("Kadrelle\\Other", "C", "3");
    SetRawText("Neighbour", "D", "4");
    TRegIniFile ini(FPath);
    EXPECT_TRUE(ini.EraseSection("KADRELLE"));
    EXPECT_FALSE(KeyExists("Kadrelle"));
    EXPECT_TRUE(KeyExists("Neighbour"));
    EXPECT_EQ(ini.ReadString("Neighbour", "D", ""), "4");
    EXPECT_EQ(ini.ReadInteger("Kadrelle", "Percentage", 37), 37);
    EXPECT_TRUE(ini.EraseSection("Kadrelle")) << "a missing section is no error";
}

TEST_F(RegIniFileTest, EraseSectionRefusesTheWholeKey)
{
    SetRawText("Kadrelle", "Percentage", "37");
    TRegIniFile ini(FPath);
    // Elsewhere an empty section means the key itself, so erasing it would take every section
    // along. The call returns false and leaves all in place.
    EXPECT_FALSE(ini.EraseSection(""));
    EXPECT_TRUE(KeyExists("Kadrelle"));
}

TEST_F(RegIniFileTest, WritingAgainAfterTheKeyWasErasedRecreatesIt)
{
    TRegIniFile ini(FPath);
    ini.WriteString("Kadrelle", "Source", "a");
    // Another program (the uninstaller) removes the section while this object is open.
    ASSERT_EQ(RegDeleteTreeA(HKEY_CURRENT_USER, (FPath + "\\Kadrelle").c_str()), ERROR_SUCCESS);
    // An open handle to a deleted registry key is of no more use, so the object must cope with the
    // section vanishing between two calls: reading falls back to the default and writing creates
    // the section again.
    EXPECT_EQ(ini.ReadString("Kadrelle", "Source", "default"), "default");
    ini.WriteString("Kadrelle", "Source", "b");
    EXPECT_EQ(ini.ReadString("Kadrelle", "Source", "default"), "b");
}

TEST_F(RegIniFileTest, ValuesOfOtherTypesRaiseWhenRead)
{
    const DWORD number = 37;
    const unsigned char bytes[] = {1, 2, 3};
    SetRaw("Kadrelle", "Percentage", REG_DWORD, &number, sizeof number);
    SetRaw("Kadrelle", "Binary", REG_BINARY, bytes, sizeof bytes);
    TRegIniFile ini(FPath);
    // The message is checked as well as the type, so the exception is caught by hand; it quotes
    // the name of the value.
    try {
        ini.ReadString("Kadrelle", "Percentage", "");
        FAIL() << "no error";
    } catch (const ERegistryException& error) {
        EXPECT_EQ(error.Message, "Invalid data type for 'Percentage'");
    }
    // Even a REG_DWORD that holds a number raises: only text types are converted, and the default
    // does not cover a wrong type.
    EXPECT_THROW(ini.ReadInteger("Kadrelle", "percentage", 37), ERegistryException);
    EXPECT_THROW(ini.ReadBool("Kadrelle", "Binary", false), ERegistryException);
    // The other values of the section stay readable.
    SetRawText("Kadrelle", "Source", "C:\\In");
    EXPECT_EQ(ini.ReadString("Kadrelle", "Source", ""), "C:\\In");
}

TEST_F(RegIniFileTest, TextsWithoutClosingZeroOrLongerThanTheFirstBufferReadWhole)
{
    const std::string bare = "no zero";
    // The size is passed without the closing zero, so the reader may not cut off the last byte
    // blindly: all seven characters must come back.
    SetRaw("Kadrelle", "Bare", REG_SZ, bare.data(), static_cast<DWORD>(bare.size()));
    // An expandable text is returned as stored, with %TEMP% left in place.
    const std::string expandable = "%TEMP%\\x";
    SetRaw("Kadrelle", "Expand", REG_EXPAND_SZ, expandable.c_str(),
           static_cast<DWORD>(expandable.size() + 1));
    // Takes 5001 bytes with its closing zero, more than GetRaw can hold, so it is checked through
    // ReadString.
    const std::string longText(5000, 'x');
    TRegIniFile ini(FPath);
    ini.WriteString("Kadrelle", "Long", longText);
    EXPECT_EQ(ini.ReadString("Kadrelle", "Bare", ""), bare);
    EXPECT_EQ(ini.ReadString("Kadrelle", "Expand", ""), expandable);
    EXPECT_EQ(ini.ReadString("Kadrelle", "Long", ""), longText);
}

TEST_F(RegIniFileTest, AnotherRootKeyCanBeNamed)
{
    // One object names the root and the other leaves it out. Both reach the same value, which
    // shows that HKEY_CURRENT_USER is the default.
    TRegIniFile ini(FPath, HKEY_CURRENT_USER);
    ini.WriteString("", "Value", "v");
    TRegIniFile again(FPath);
    EXPECT_EQ(again.ReadString("", "Value", ""), "v");
}
