/*
 * Checks the conversions between text and numbers, letter case, trimming, code-page text and times
 * of day. Most tests walk a table of inputs and expected results and add the input to the failure
 * message, so that a failing row names itself. Fixed TFormatSettings keep those results
 * independent of the machine. Tests of the user's own settings take their expectation from those
 * settings or, on Windows, from the system.
 */
#include "Convert.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif

namespace
{

// Fields not set here keep their defaults; the parsing tests rely on ":" remaining the time
// separator.
TFormatSettings EnglishTwelveHour()
{
    TFormatSettings settings;
    settings.LongTimeFormat = "h:mm:ss tt";
    settings.TimeAMString = "AM";
    settings.TimePMString = "PM";
    return settings;
}

// Both separators differ from the defaults, so a conversion that ignored the settings it was given
// would fail.
TFormatSettings GermanLike()
{
    TFormatSettings settings;
    settings.DecimalSeparator = ",";
    settings.LongTimeFormat = "HH.mm.ss";
    settings.TimeSeparator = ".";
    return settings;
}

// Returns the message, so a test can compare the exact wording. "(no error)" matches no expected
// message and reads clearly in a failure; exceptions of other types pass through and fail the
// test.
std::string ConvertErrorOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const EConvertError& error) {
        return error.Message;
    }
    return "(no error)";
}

} // namespace

TEST(IntegerText, IntToStrAndHex)
{
    EXPECT_EQ(IntToStr(0), "0");
    EXPECT_EQ(IntToStr(-12), "-12");
    EXPECT_EQ(IntToStr(512), "512");
    EXPECT_EQ(IntToStr(9223372036854775807LL), "9223372036854775807");
    EXPECT_EQ(IntToHex(0x1F, 2), "1F");
    EXPECT_EQ(IntToHex(0xA, 2), "0A");
    // The second argument is a minimum, not a width: eight digits are needed, so none is cut off.
    EXPECT_EQ(IntToHex(0x7FFFFFFE, 2), "7FFFFFFE");
    EXPECT_EQ(IntToHex(0, 0), "0");
}

TEST(IntegerText, StrToIntAcceptsDecimalAndHexadecimal)
{
    struct Case {
        const char* text;
        int value;
    };
    // The lowest int is written as a subtraction because 2147483648 does not fit an int before the
    // minus is applied. Hexadecimal text is taken as a 32-bit pattern, so $FFFFFFFF gives -1,
    // while a written sign negates the value: -$10 gives -16.
    const Case cases[] = {
        {"0", 0},
        {"37", 37},
        {"-1", -1},
        {"+5", 5},
        {"  42", 42},
        {"007", 7},
        {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"$1F", 31},
        {"0x1f", 31},
        {"0XFF", 255},
        {"$FFFFFFFF", -1},
        {"-$10", -16},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(StrToInt(c.text), c.value) << c.text;
        // No row expects 12345, so a call that reports success without storing a result is caught.
        int value = 12345;
        EXPECT_TRUE(TryStrToInt(c.text, value)) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
    }
}

TEST(IntegerText, StrToIntRejectsWhatIsNoWholeNumber)
{
    // Leading blanks are accepted, but a trailing blank or a leading tab is not. The long decimal
    // numbers lie one beyond each end of int, and $100000000 needs a 33rd bit.
    const char* const bad[] = {"",           " ",   "yes",   "12 ", "1.5",        "1,000",
                               "--1",        "+",   "$",     "0x",  "2147483648", "-2147483649",
                               "$100000000", "1e3", "12abc", "\t5", "7/12"};
    for (const char* text : bad) {
        EXPECT_EQ(ConvertErrorOf([&] { StrToInt(text); }),
                  std::string("'") + text + "' is not a valid integer value");
        int value = 99;
        EXPECT_FALSE(TryStrToInt(text, value)) << text;
        EXPECT_EQ(StrToIntDef(text, 37), 37) << text;
    }
}

TEST(FloatText, GeneralFormatWithFifteenSignificantDigits)
{
    struct Case {
        double value;
        const char* text;
    };
    // Fifteen digits turn 14.999999999999998 into 15. The exponent form begins where the whole
    // part would need sixteen digits, at 1E15, and between 0.0001 and 0.00001 at the small end.
    // Negative zero loses its sign.
    const Case cases[] = {
        {200.0 / 3.0, "66.6666666666667"},
        {61.25, "61.25"},
        {100, "100"},
        {0, "0"},
        {-0.0, "0"},
        {14.999999999999998, "15"},
        {-2.5, "-2.5"},
        {0.1, "0.1"},
        {1.0 / 3.0, "0.333333333333333"},
        {123456789012345.0, "123456789012345"},
        {1e15, "1E15"},
        {1.5e20, "1.5E20"},
        {0.0001, "0.0001"},
        {0.00001, "1E-5"},
        {-1.25e-7, "-1.25E-7"},
    };
    TFormatSettings settings;
    for (const Case& c : cases)
        EXPECT_EQ(FloatToStr(c.value, settings), c.text) << c.text;
    EXPECT_EQ(FloatToStr(std::numeric_limits<double>::quiet_NaN(), settings), "NAN");
    EXPECT_EQ(FloatToStr(std::numeric_limits<double>::infinity(), settings), "INF");
    EXPECT_EQ(FloatToStr(-std::numeric_limits<double>::infinity(), settings), "-INF");
}

TEST(FloatText, UsesTheGivenDecimalSeparator)
{
    EXPECT_EQ(FloatToStr(200.0 / 3.0, GermanLike()), "66,6666666666667");
    EXPECT_EQ(FloatToStr(100, GermanLike()), "100");
    EXPECT_EQ(FloatToStr(1.5e-7, GermanLike()), "1,5E-7");
}

TEST(FloatText, UsesTheUsersDecimalSeparator)
{
    // The expected text is built from the user's separator, so the test passes under any regional
    // setting.
    const std::string separator = UserFormatSettings().DecimalSeparator;
    EXPECT_EQ(FloatToStr(61.25), "61" + separator + "25");
    EXPECT_EQ(FloatToStr(14.999999999999998), "15");
#ifdef _WIN32
    char buffer[8] = {};
    // Asks Windows directly, as a check independent of UserFormatSettings. Zero means failure, and
    // ASSERT then stops the test before the buffer is compared.
    ASSERT_GT(GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, buffer, sizeof buffer), 0);
    EXPECT_EQ(separator, buffer);
#else
    EXPECT_EQ(separator, ".");
#endif
}

TEST(TextCase, AsciiLettersOnly)
{
    // The byte F6 stays as it is, since only a to z change. In such literals a hexadecimal escape
    // runs on through every following hexadecimal digit, so a letter from a to f right after one
    // would become part of it.
    EXPECT_EQ(UpperCase("Sk\xF6ld feat. abc-XYZ 09"), "SK\xF6LD FEAT. ABC-XYZ 09");
    EXPECT_EQ(LowerCase("Sk\xD6LD ABC-xyz"), "sk\xD6ld abc-xyz");
    EXPECT_EQ(WideUpperCase(L"sk\u00f6ld \u00e9a"), L"SK\u00f6LD \u00e9A");
    EXPECT_EQ(UpperCase(""), "");
}

TEST(TextTrim, RemovesCodesUpToBlankFromTheEnds)
{
    // The lengths are given because the texts contain zero bytes, at which a plain literal would
    // end: the first part is zero, tab, return, line feed and blank, five in all. The blanks
    // inside the text must survive.
    const std::string padded = std::string("\0\t\r\n ", 5) + "the   tides" + std::string(" \x1F\0", 3);
    EXPECT_EQ(Trim(padded), "the   tides");
    EXPECT_EQ(TrimLeft(padded), "the   tides" + std::string(" \x1F\0", 3));
    EXPECT_EQ(TrimRight(padded), std::string("\0\t\r\n ", 5) + "the   tides");
    EXPECT_EQ(Trim("   "), "");
    EXPECT_EQ(Trim(""), "");
    // Where char is signed, A0 is negative and a plain comparison with the blank would trim it.
    EXPECT_EQ(Trim("\xA0x\xA0"), "\xA0x\xA0") << "bytes above 127 are text";
    EXPECT_EQ(Trim(std::wstring(L" \t\u00e9t\u00e9\r\n")), L"\u00e9t\u00e9");
    EXPECT_EQ(Trim(std::wstring(L"\u3000x")), L"\u3000x");
}

TEST(WideText, RoundTripsTheSystemCodePage)
{
    // The bytes assume a Western system code page such as Windows-1252, where F6 and E9 are these
    // two letters. The last check needs a page without U+4E2D, which then becomes a question mark.
    const std::string latin = "Bj\xF6rk \xE9t\xE9 abc";
    const std::wstring wide = AnsiToWide(latin);
    EXPECT_EQ(wide, L"Bj\u00f6rk \u00e9t\u00e9 abc");
    EXPECT_EQ(WideToAnsi(wide), latin);
    EXPECT_EQ(AnsiToWide(""), L"");
    EXPECT_EQ(WideToAnsi(L""), "");
    EXPECT_EQ(WideToAnsi(L"\u4e2d"), "?");
}

TEST(TimeOfDay, EncodeAndDecode)
{
    EXPECT_DOUBLE_EQ(EncodeTime(0, 0, 0, 0), 0.0);
    EXPECT_DOUBLE_EQ(EncodeTime(12, 0, 0, 0), 0.5);
    EXPECT_DOUBLE_EQ(EncodeTime(0, 10, 0, 0), 600.0 / 86400.0);
    int hour = 0, minute = 0, second = 0, millisecond = 0;
    DecodeTime(EncodeTime(23, 59, 59, 999), hour, minute, second, millisecond);
    EXPECT_EQ((std::vector<int>{hour, minute, second, millisecond}), (std::vector<int>{23, 59, 59, 999}));
    // The whole days are ignored: only the fraction of 45000 and a bit gives the time.
    DecodeTime(45000.0 + EncodeTime(7, 8, 9, 10), hour, minute, second, millisecond);
    EXPECT_EQ((std::vector<int>{hour, minute, second, millisecond}), (std::vector<int>{7, 8, 9, 10}));
    // Less than a microsecond before midnight, so rounding to milliseconds could carry the time up
    // to 24:00:00.
    DecodeTime(0.99999999999, hour, minute, second, millisecond);
    EXPECT_EQ(hour, 23) << "no hour 24";
    EXPECT_EQ(ConvertErrorOf([] { EncodeTime(24, 0, 0, 0); }), "Invalid argument to time encode");
    EXPECT_THROW(EncodeTime(0, 60, 0, 0), EConvertError);
    EXPECT_THROW(EncodeTime(0, 0, -1, 0), EConvertError);
}

TEST(TimeOfDay, NowIsTodayInDaysSince1899)
{
    // The wide bounds catch a wrong starting day: a count from 1970 would be 25569 lower.
    const TDateTime now = Now();
    // 2020-01-01 is day 43831; 2200-01-01 is day 109574.
    EXPECT_GT(now, 43831.0);
    EXPECT_LT(now, 109574.0);
#ifdef _WIN32
    SYSTEMTIME local;
    GetLocalTime(&local);
    int hour = 0, minute = 0, second = 0, millisecond = 0;
    DecodeTime(Now(), hour, minute, second, millisecond);
    // The clock is read twice, and a minute may turn between the readings.
    EXPECT_NEAR(hour * 60 + minute, local.wHour * 60 + local.wMinute, 1);
#endif
}

TEST(TimeOfDay, TimeToStrFollowsThePicture)
{
    struct Case {
        int hour, minute, second;
        const char* twelveHour;
        const char* german;
    };
    // Midnight and noon are the edges of the 12-hour clock: hour 0 shows as 12 AM and hour 12 as
    // 12 PM.
    const Case cases[] = {
        {0, 10, 0, "12:10:00 AM", "00.10.00"},
        {9, 5, 7, "9:05:07 AM", "09.05.07"},
        {12, 0, 0, "12:00:00 PM", "12.00.00"},
        {23, 59, 59, "11:59:59 PM", "23.59.59"},
    };
    for (const Case& c : cases) {
        const TDateTime time = EncodeTime(c.hour, c.minute, c.second, 0);
        EXPECT_EQ(TimeToStr(time, EnglishTwelveHour()), c.twelveHour);
        EXPECT_EQ(TimeToStr(time, GermanLike()), c.german);
    }
    TFormatSettings quoted;
    // Quoted parts are copied as they stand, and four quotes in a row give one apostrophe. A
    // single t takes just the first letter of the day half, so "vorm." gives "v". The m means
    // minutes, as the expected 3 shows.
    quoted.LongTimeFormat = "H 'h' m' min' s'''' t";
    quoted.TimeAMString = "vorm.";
    EXPECT_EQ(TimeToStr(EncodeTime(7, 3, 4, 0), quoted), "7 h 3 min 4' v");
    EXPECT_EQ(TimeToStr(EncodeTime(0, 10, 0, 0), TFormatSettings()), "00:10:00");
}

TEST(TimeOfDay, StrToTimeAcceptsTheUsersSeparatorAndDayHalves)
{
    struct Case {
        const char* text;
        int hour, minute, second;
    };
    // With a day half, 12 AM is hour 0 and 1 PM is hour 13; hour 0 with AM is accepted too. The
    // half may come first or touch the digits, and missing seconds count as zero.
    const Case cases[] = {
        {"00:10:00", 0, 10, 0},    {"0:10:00 AM", 0, 10, 0}, {"12:10:00 AM", 0, 10, 0},
        {"12:00:00 PM", 12, 0, 0}, {"1:05:07 pm", 13, 5, 7}, {"PM 1:05", 13, 5, 0},
        {"23:59:59", 23, 59, 59},  {"  7:08  ", 7, 8, 0},    {"11:59:59PM", 23, 59, 59},
    };
    for (const Case& c : cases) {
        // No time of day is negative, so a result left unwritten fails the comparison below.
        TDateTime time = -1;
        EXPECT_TRUE(TryStrToTime(c.text, time, EnglishTwelveHour())) << c.text;
        EXPECT_DOUBLE_EQ(time, EncodeTime(c.hour, c.minute, c.second, 0)) << c.text;
    }
    EXPECT_DOUBLE_EQ(StrToTime("00.10.00", GermanLike()), EncodeTime(0, 10, 0, 0));
    // The user's own words are accepted beside the English ones, not in place of them.
    TFormatSettings localWords = EnglishTwelveHour();
    localWords.TimeAMString = "vm";
    localWords.TimePMString = "nm";
    EXPECT_DOUBLE_EQ(StrToTime("3:00 nm", localWords), EncodeTime(15, 0, 0, 0));
    EXPECT_DOUBLE_EQ(StrToTime("3:00 PM", localWords), EncodeTime(15, 0, 0, 0));
}

TEST(TimeOfDay, StrToTimeRejectsOtherTexts)
{
    // A lone hour is no time, 13 does not go with PM although 13:00 alone would be valid, and a
    // day half may stand on one side only.
    const char* const bad[] = {"",         "10",          "10:",      ":10",         "24:00:00",
                               "13:00 PM", "10:60",       "10:00:60", "10:00:00:00", "abc",
                               "10:00 XM", "AM 10:00 PM", "100:00",   "1:2:3x",      "-1:00"};
    for (const char* text : bad)
        EXPECT_EQ(ConvertErrorOf([&] { StrToTime(text, EnglishTwelveHour()); }),
                  std::string("'") + text + "' is not a valid time");
    EXPECT_THROW(StrToTime("00:10:00", GermanLike()), EConvertError) << "the user's separator is '.'";
}

TEST(TimeOfDay, RoundTripThroughTheUsersFormat)
{
    // Steps of 7 minutes spread 206 times over the day and, as 7 and 60 share no factor, reach
    // every minute of the hour. The seconds must survive as well, so the user's format has to show
    // them.
    for (int minutes = 0; minutes < 24 * 60; minutes += 7) {
        const TDateTime time = EncodeTime(minutes / 60, minutes % 60, minutes % 60, 0);
        EXPECT_DOUBLE_EQ(StrToTime(TimeToStr(time)), time) << TimeToStr(time);
    }
}

#ifdef _WIN32
TEST(TimeOfDay, UsersFormatMatchesTheSystemsOwnFormatting)
{
    const TFormatSettings settings = UserFormatSettings();
    char buffer[64] = {};
    ASSERT_GT(GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_STIMEFORMAT, buffer, sizeof buffer), 0);
    EXPECT_EQ(settings.LongTimeFormat, buffer);
    // Midnight, a one-digit hour, noon and a late hour show up differences in padding and day
    // halves; the 5 seconds below do the same for a leading zero.
    for (const int hour : {0, 9, 12, 23}) {
        SYSTEMTIME system = {};
        system.wYear = 2024;
        system.wMonth = 1;
        system.wDay = 1;
        system.wHour = static_cast<WORD>(hour);
        system.wMinute = 10;
        system.wSecond = 5;
        // With no picture given, Windows uses the user's own time format, the one TimeToStr is
        // expected to follow.
        ASSERT_GT(GetTimeFormatA(LOCALE_USER_DEFAULT, 0, &system, nullptr, buffer, sizeof buffer), 0);
        EXPECT_EQ(TimeToStr(EncodeTime(hour, 10, 5, 0)), buffer);
    }
    // Under a 24-hour format with ":" the stored default reads directly; "0:10:00 AM" also reads
    // wherever ":" is the separator.
    if (settings.TimeSeparator == ":") {
        // This text has no day half, yet it must also read under a 12-hour format.
        EXPECT_DOUBLE_EQ(StrToTime("00:10:00"), EncodeTime(0, 10, 0, 0));
        EXPECT_DOUBLE_EQ(StrToTime("0:10:00 AM"), EncodeTime(0, 10, 0, 0));
    }
}
#endif
