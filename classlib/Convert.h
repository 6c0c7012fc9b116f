// Conversions between numbers, times and text, and small text helpers, as the user's locale
// shapes them on Windows (the portable build uses the C locale's forms).
#pragma once

#include <cstdint>
#include <string>

#include "SysUtils.h"

// Whole numbers. StrToInt accepts optional blanks, an optional sign, decimal digits or "$"/"0x"
// hexadecimal, and raises EConvertError "'%s' is not a valid integer value" otherwise.
std::string IntToStr(std::int64_t value);
std::string IntToHex(std::uint64_t value, int minDigits);
int StrToInt(const std::string& text);
int StrToIntDef(const std::string& text, int defaultValue);
bool TryStrToInt(const std::string& text, int& value);

// The user's number and time forms. UserFormatSettings reads them afresh from the user's locale on
// Windows (LOCALE_SDECIMAL, LOCALE_STIMEFORMAT, LOCALE_STIME, LOCALE_S1159, LOCALE_S2359); the
// portable build uses "." and a 24-hour "HH:mm:ss". LongTimeFormat is a Windows time picture:
// h/hh 12-hour, H/HH 24-hour, m/mm, s/ss, t/tt the AM/PM word, text in single quotes kept as is.
struct TFormatSettings {
    std::string DecimalSeparator = ".";
    std::string LongTimeFormat = "HH:mm:ss";
    std::string TimeSeparator = ":";
    std::string TimeAMString;
    std::string TimePMString;
};
TFormatSettings UserFormatSettings();

// Floating point in general format: at most 15 significant digits, no trailing zeros, the user's
// decimal separator (66.6666666666667, 61.25, 100, 0; 14.999999999999998 shows as 15).
std::string FloatToStr(double value);
std::string FloatToStr(double value, const TFormatSettings& settings);

// ASCII-only case mapping; other bytes stay as they are.
std::string UpperCase(const std::string& text);
std::string LowerCase(const std::string& text);
std::wstring WideUpperCase(const std::wstring& text);
// Removes characters up to and including the blank (codes 0..32) from both ends / one end.
std::string Trim(const std::string& text);
std::string TrimLeft(const std::string& text);
std::string TrimRight(const std::string& text);
std::wstring Trim(const std::wstring& text);

// 8-bit text in the system code page <-> UTF-16 (wchar_t on Windows).
std::wstring AnsiToWide(const std::string& text);
std::string WideToAnsi(const std::wstring& text);

// Time of day as a fraction of a day (0 = midnight, 0.5 = noon), the date part 0.
using TDateTime = double;
// Raises EConvertError "Invalid argument to time encode" outside 0..23, 0..59, 0..59, 0..999.
TDateTime EncodeTime(int hour, int minute, int second, int millisecond);
void DecodeTime(TDateTime time, int& hour, int& minute, int& second, int& millisecond);
// The current date and time (days since 30 December 1899 plus the fraction of the day).
TDateTime Now();
// Time of day in the user's long time format (Windows: LOCALE_STIMEFORMAT, e.g. "h:mm:ss tt").
std::string TimeToStr(TDateTime time);
std::string TimeToStr(TDateTime time, const TFormatSettings& settings);
// Parses a time of day with the user's time separator and AM/PM words: hours and minutes, optional
// seconds, an optional AM/PM word (the user's or "AM"/"PM", any case) before or after. Without a
// word the hour runs 0..23; with one 0..12, and 12 AM is midnight. Raises EConvertError
// "'%s' is not a valid time" when the text does not convert.
TDateTime StrToTime(const std::string& text);
TDateTime StrToTime(const std::string& text, const TFormatSettings& settings);
bool TryStrToTime(const std::string& text, TDateTime& time);
bool TryStrToTime(const std::string& text, TDateTime& time, const TFormatSettings& settings);
