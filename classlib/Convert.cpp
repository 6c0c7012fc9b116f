/*
 * Converts integers, floating-point numbers, times and character sets to and from text. The
 * overloads without a TFormatSettings argument fetch one from UserFormatSettings and hand it to
 * the overload that does the work, so locale access stays in one place. Parsing rests on
 * TryStrToInt and TryStrToTime, which return false and leave the output argument untouched on bad
 * input; StrToInt, StrToIntDef and StrToTime wrap them and turn failure into an exception or a
 * default. Times pass through a whole number of milliseconds in both EncodeTime and DecodeTime,
 * which keeps binary fractions from showing up as a wrong second.
 */
#include "Convert.h"

#include <chrono>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif

namespace
{
const std::int64_t kMSecsPerDay = 86400000;

// Compares the range directly, so the answer does not depend on the C locale and a negative char
// is simply not a digit; std::isdigit would need a cast first.
bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Returns 0..15, or -1 for a character that is no hexadecimal digit; TryStrToInt relies on the
// negative value to refuse the text.
int HexDigitValue(char c)
{
    if (IsDigit(c))
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

char UpperAscii(char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - ('a' - 'A')) : c;
}

bool SameTextAscii(const std::string& text, size_t position, const std::string& word)
{
    // The caller must keep position <= text.size(), or the unsigned subtraction wraps round. An
    // empty word never matches, so a locale without AM/PM words cannot match by accident.
    if (word.empty() || text.size() - position < word.size())
        return false;
    for (size_t i = 0; i < word.size(); ++i)
        if (UpperAscii(text[position + i]) != UpperAscii(word[i]))
            return false;
    return true;
}

template <typename Char> bool IsTrimmed(Char c)
{
    // Where char is signed, a byte from 128 up becomes a huge number in the cast (0xE9 gives
    // 0xFFFFFFE9), so accented letters are kept. A direct comparison would treat them as less than
    // 32 and trim them.
    return static_cast<std::uint32_t>(c) <= 32;
}

template <typename Text> Text TrimBoth(const Text& text)
{
    // If every character is trimmed, first reaches last and the result is an empty text; the
    // second loop then has nothing to do.
    size_t first = 0;
    size_t last = text.size();
    while (first < last && IsTrimmed(text[first]))
        ++first;
    while (last > first && IsTrimmed(text[last - 1]))
        --last;
    return text.substr(first, last - first);
}

// Days from 1 January of year 0 (proleptic Gregorian) to the given date.
std::int64_t DaysFromCivil(int year, int month, int day)
{
    // The year is taken to start in March, so January and February count with the year before and
    // a leap day comes last, where it shifts no other month.
    year -= month <= 2 ? 1 : 0;
    // Rounds towards minus infinity for negative years too: year -1 becomes -400 / 400 = -1, which
    // keeps yearOfEra within 0..399.
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const std::int64_t yearOfEra = year - era * 400;
    // Gives the days before the month, counted from March, without a table: March is (0 + 2) / 5 =
    // 0, April (153 + 2) / 5 = 31, May (306 + 2) / 5 = 61.
    const std::int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // A block of 400 Gregorian years has 146097 days.
    return era * 146097 + dayOfEra;
}

TDateTime DateTimeOf(int year, int month, int day, int hour, int minute, int second, int millisecond)
{
    // Subtracting the count for 30 December 1899 makes that date day 0, so 1 January 1900 is 2.
    // Only this difference is used, so the starting point of DaysFromCivil cancels out.
    const auto days = static_cast<double>(DaysFromCivil(year, month, day) - DaysFromCivil(1899, 12, 30));
    return days + EncodeTime(hour, minute, second, millisecond);
}

#ifdef _WIN32
std::string LocaleText(LCTYPE type, const char* fallback)
{
    // An entry too long for the buffer also makes the call return 0 and so yields the fallback. An
    // entry that exists but is empty has length 1 and gives an empty string instead.
    char buffer[128];
    const int length = GetLocaleInfoA(LOCALE_USER_DEFAULT, type, buffer, sizeof buffer);
    // The length counts the closing zero; 0 means the locale has no such entry.
    return length > 0 ? std::string(buffer, static_cast<size_t>(length - 1)) : std::string(fallback);
}
#endif

std::string TwoDigits(int value, bool padded)
{
    return Format(padded ? "%02d" : "%d", value);
}

// Reads one to two decimal digits.
bool ScanNumber(const std::string& text, size_t& position, int& value)
{
    // Stops after two digits and then fails if a third follows, so "123" is refused rather than
    // read as 12 with a rest. position and value have moved on even when the result is false.
    size_t digits = 0;
    value = 0;
    while (position < text.size() && IsDigit(text[position]) && digits < 2) {
        value = value * 10 + (text[position] - '0');
        ++position;
        ++digits;
    }
    return digits > 0 && !(position < text.size() && IsDigit(text[position]));
}

void SkipBlanks(const std::string& text, size_t& position)
{
    while (position < text.size() && (text[position] == ' ' || text[position] == '\t'))
        ++position;
}

enum class TDayHalf { None, AM, PM };

// Reads an AM/PM word: the user's own or the English one, any case; the longest match wins.
TDayHalf ScanDayHalf(const std::string& text, size_t& position, const TFormatSettings& settings)
{
    // The user's words come first, and a later word must be strictly longer to replace a match, so
    // on equal length the user's meaning stands.
    const std::pair<std::string, TDayHalf> words[] = {{settings.TimeAMString, TDayHalf::AM},
                                                      {settings.TimePMString, TDayHalf::PM},
                                                      {"AM", TDayHalf::AM},
                                                      {"PM", TDayHalf::PM}};
    TDayHalf found = TDayHalf::None;
    size_t length = 0;
    for (const auto& word : words) {
        if (word.first.size() > length && SameTextAscii(text, position, word.first)) {
            found = word.second;
            length = word.first.size();
        }
    }
    // Without a match length is still 0, so position stays put and the caller can go on reading
    // digits from there.
    position += length;
    return found;
}
} // namespace

std::string IntToStr(std::int64_t value)
{
    return Format("%" PRId64, value);
}

std::string IntToHex(std::uint64_t value, int minDigits)
{
    // A negative width passed through "*" would mean left alignment, hence the clamp to 0. The
    // width only pads and never cuts: 255 with 4 digits gives "00FF", and with 1 digit "FF".
    return Format("%0*" PRIX64, minDigits < 0 ? 0 : minDigits, value);
}

// Takes leading spaces, one sign, a hexadecimal prefix and digits, in that order; anything after
// the digits, even a blank, makes it fail. The sign comes before the prefix, so "-$10" is -16.
bool TryStrToInt(const std::string& text, int& value)
{
    size_t i = 0;
    const size_t n = text.size();
    while (i < n && text[i] == ' ')
        ++i;
    bool negative = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    bool hex = false;
    if (i < n && text[i] == '$') {
        hex = true;
        ++i;
    } else if (i + 1 < n && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        hex = true;
        i += 2;
    }
    // Refuses texts with no digits at all, such as "", "-", "$" or "0x".
    if (i >= n)
        return false;
    std::uint64_t magnitude = 0;
    for (; i < n; ++i) {
        const int digit = hex ? HexDigitValue(text[i]) : (IsDigit(text[i]) ? text[i] - '0' : -1);
        if (digit < 0)
            return false;
        // The limit is tested after each digit, so magnitude never grows far past 32 bits and the
        // 64-bit product cannot overflow, however long the text is.
        magnitude = magnitude * (hex ? 16 : 10) + static_cast<unsigned>(digit);
        // Hexadecimal covers all 32 bits ("$FFFFFFFF" is -1); decimal must fit the signed range.
        if (magnitude > (hex ? 0xFFFFFFFFull : 0x80000000ull))
            return false;
    }
    // The loop lets 2147483648 through because it is valid after a minus sign; without one it is
    // out of range and is refused here.
    if (!hex && !negative && magnitude > 0x7FFFFFFFull)
        return false;
    // Negating as unsigned is defined for every value: "-2147483648" has the magnitude 0x80000000,
    // whose negation is the same bit pattern, the smallest int. Negating it as an int would
    // overflow.
    auto bits = static_cast<std::uint32_t>(magnitude);
    if (negative)
        bits = 0u - bits;
    value = static_cast<std::int32_t>(bits);
    return true;
}

int StrToInt(const std::string& text)
{
    int value = 0;
    if (!TryStrToInt(text, value))
        throw EConvertError(Format("'%s' is not a valid integer value", text.c_str()));
    return value;
}

int StrToIntDef(const std::string& text, int defaultValue)
{
    int value = 0;
    return TryStrToInt(text, value) ? value : defaultValue;
}

TFormatSettings UserFormatSettings()
{
    // The member defaults of TFormatSettings stand where no locale is read.
    TFormatSettings settings;
#ifdef _WIN32
    settings.DecimalSeparator = LocaleText(LOCALE_SDECIMAL, ".");
    settings.LongTimeFormat = LocaleText(LOCALE_STIMEFORMAT, "HH:mm:ss");
    settings.TimeSeparator = LocaleText(LOCALE_STIME, ":");
    settings.TimeAMString = LocaleText(LOCALE_S1159, "");
    settings.TimePMString = LocaleText(LOCALE_S2359, "");
#endif
    return settings;
}

std::string FloatToStr(double value)
{
    return FloatToStr(value, UserFormatSettings());
}

std::string FloatToStr(double value, const TFormatSettings& settings)
{
    // Infinities, NaN and zero are settled first, so the rest deals only with finite numbers that
    // have a digit other than 0.
    if (std::isnan(value))
        return "NAN";
    if (std::isinf(value))
        return value > 0 ? "INF" : "-INF";
    if (value == 0)
        return "0"; // also for -0
    // %G gives 15 significant digits without trailing zeros and switches to an exponent exactly
    // where the general format does (below 1E-4 or from 1E15 on); only the spelling differs.
    const std::string printed = Format("%.15G", value);
    const size_t exponentAt = printed.find('E');
    // Without an exponent exponentAt is npos, and substr then takes the whole text.
    const std::string mantissa = printed.substr(0, exponentAt);
    std::string result;
    // The separator is a string and may be longer than one character, so the text is rebuilt
    // instead of patched in place.
    for (const char c : mantissa) {
        if (c == '.')
            result += settings.DecimalSeparator;
        else
            result += c;
    }
    if (exponentAt != std::string::npos) {
        int exponent = 0;
        // Reading the exponent as a number drops the plus sign and leading zeros: "1E+20" becomes
        // "1E20" and "1E-05" becomes "1E-5".
        std::sscanf(printed.c_str() + exponentAt + 1, "%d", &exponent);
        result += "E" + IntToStr(exponent);
    }
    return result;
}

std::string UpperCase(const std::string& text)
{
    std::string result = text;
    for (char& c : result)
        c = UpperAscii(c);
    return result;
}

std::string LowerCase(const std::string& text)
{
    std::string result = text;
    for (char& c : result)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c + ('a' - 'A'));
    return result;
}

std::wstring WideUpperCase(const std::wstring& text)
{
    std::wstring result = text;
    for (wchar_t& c : result)
        if (c >= L'a' && c <= L'z')
            c = static_cast<wchar_t>(c - (L'a' - L'A'));
    return result;
}

std::string Trim(const std::string& text)
{
    return TrimBoth(text);
}

std::wstring Trim(const std::wstring& text)
{
    return TrimBoth(text);
}

std::string TrimLeft(const std::string& text)
{
    size_t first = 0;
    while (first < text.size() && IsTrimmed(text[first]))
        ++first;
    return text.substr(first);
}

std::string TrimRight(const std::string& text)
{
    size_t last = text.size();
    while (last > 0 && IsTrimmed(text[last - 1]))
        --last;
    return text.substr(0, last);
}

std::wstring AnsiToWide(const std::string& text)
{
    if (text.empty())
        return std::wstring();
#ifdef _WIN32
    // The first call only measures and the second fills the buffer. Because the length is passed
    // explicitly, embedded zeros are converted like other characters and no closing zero is
    // counted. Empty text has to return earlier, since the API treats a length of 0 as an error.
    const int length = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring result(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), &result[0], length);
    return result;
#else
    std::wstring result;
    result.reserve(text.size());
    // Each byte becomes the character with the same code. Going through unsigned char keeps 0xE9
    // at U+00E9 instead of sign-extending it.
    for (const char c : text)
        result += static_cast<wchar_t>(static_cast<unsigned char>(c));
    return result;
#endif
}

std::string WideToAnsi(const std::wstring& text)
{
    if (text.empty())
        return std::string();
#ifdef _WIN32
    // Measures and then fills, as in AnsiToWide.
    const int length = WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                           nullptr, nullptr);
    std::string result(static_cast<size_t>(length), '\0');
    WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), &result[0], length, nullptr,
                        nullptr);
    return result;
#else
    std::string result;
    result.reserve(text.size());
    // Reverses the portable branch of AnsiToWide; characters above 0xFF have no byte there and
    // become "?".
    for (const wchar_t c : text)
        result += static_cast<std::uint32_t>(c) <= 0xFF ? static_cast<char>(c) : '?';
    return result;
#endif
}

TDateTime EncodeTime(int hour, int minute, int second, int millisecond)
{
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || millisecond < 0 ||
        millisecond > 999)
        throw EConvertError("Invalid argument to time encode");
    // The largest input, 23:59:59.999, gives 86399999, which fits an int and stays below a full
    // day, so the result is always under 1. Noon gives 43200000 / 86400000 = 0.5.
    const std::int64_t msecs = ((hour * 60 + minute) * 60 + second) * 1000 + millisecond;
    return static_cast<double>(msecs) / static_cast<double>(kMSecsPerDay);
}

void DecodeTime(TDateTime time, int& hour, int& minute, int& second, int& millisecond)
{
    // Drops the date part and the sign, so -1.25 reads as 6:00, the same as 0.25.
    const double fraction = std::fabs(time - std::trunc(time));
    // Rounds because most times have no exact binary fraction; truncating could show a full second
    // as the last millisecond of the one before.
    std::int64_t msecs = std::llround(fraction * static_cast<double>(kMSecsPerDay));
    // A fraction a hair below 1 must not round up to hour 24.
    if (msecs >= kMSecsPerDay)
        msecs = kMSecsPerDay - 1;
    millisecond = static_cast<int>(msecs % 1000);
    second = static_cast<int>(msecs / 1000 % 60);
    minute = static_cast<int>(msecs / 60000 % 60);
    hour = static_cast<int>(msecs / 3600000);
}

TDateTime Now()
{
#ifdef _WIN32
    SYSTEMTIME local;
    GetLocalTime(&local);
    return DateTimeOf(local.wYear, local.wMonth, local.wDay, local.wHour, local.wMinute, local.wSecond,
                      local.wMilliseconds);
#else
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    // to_time_t has no finer unit than a second, so the milliseconds are taken from the same clock
    // reading.
    const auto millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm local{};
    localtime_r(&seconds, &local);
    // tm_year counts from 1900 and tm_mon from 0. A leap second can be reported as 60, which
    // EncodeTime would reject with an exception, so it is held at 59.
    return DateTimeOf(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                      local.tm_sec > 59 ? 59 : local.tm_sec, static_cast<int>(millis < 0 ? 0 : millis));
#endif
}

std::string TimeToStr(TDateTime time)
{
    return TimeToStr(time, UserFormatSettings());
}

std::string TimeToStr(TDateTime time, const TFormatSettings& settings)
{
    // Walks the picture in runs of equal letters and replaces each known run. With "h:mm:ss tt"
    // and the word "PM", 13:05:09 becomes "1:05:09 PM". Separators come from the picture itself;
    // TimeSeparator plays no part here.
    int hour = 0, minute = 0, second = 0, millisecond = 0;
    DecodeTime(time, hour, minute, second, millisecond);
    const std::string& picture = settings.LongTimeFormat;
    std::string result;
    size_t i = 0;
    while (i < picture.size()) {
        const char c = picture[i];
        if (c == '\'') {
            // Quoted text is copied as it stands; two quotes in a row give one.
            ++i;
            // Text whose closing quote is absent runs to the end of the picture.
            while (i < picture.size()) {
                if (picture[i] == '\'') {
                    if (i + 1 < picture.size() && picture[i + 1] == '\'') {
                        result += '\'';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                result += picture[i++];
            }
            continue;
        }
        // The length of the run selects the form: one letter gives the number as it is, two or
        // more pad it to two digits.
        size_t run = 1;
        while (i + run < picture.size() && picture[i + run] == c)
            ++run;
        const bool padded = run >= 2;
        switch (c) {
        case 'h':
            // On the 12-hour clock 0 and 12 both show as 12, and 13 shows as 1.
            result += TwoDigits(hour % 12 == 0 ? 12 : hour % 12, padded);
            break;
        case 'H':
            result += TwoDigits(hour, padded);
            break;
        case 'm':
            result += TwoDigits(minute, padded);
            break;
        case 's':
            result += TwoDigits(second, padded);
            break;
        case 't': {
            const std::string& word = hour < 12 ? settings.TimeAMString : settings.TimePMString;
            result += run == 1 ? word.substr(0, 1) : word;
            break;
        }
        default:
            result.append(run, c);
            break;
        }
        i += run;
    }
    return result;
}

bool TryStrToTime(const std::string& text, TDateTime& time)
{
    return TryStrToTime(text, time, UserFormatSettings());
}

bool TryStrToTime(const std::string& text, TDateTime& time, const TFormatSettings& settings)
{
    // An empty separator would compare equal at every position, so ":" takes its place.
    const std::string separator = settings.TimeSeparator.empty() ? ":" : settings.TimeSeparator;
    size_t position = 0;
    SkipBlanks(text, position);
    // The word may stand in front; only if none is found here is one looked for after the digits.
    // "AM 5:00 PM" therefore leaves "PM" unread and fails the end check.
    TDayHalf half = ScanDayHalf(text, position, settings);
    SkipBlanks(text, position);
    int hour = 0, minute = 0, second = 0;
    // position never exceeds text.size(), which compare requires; at the end of the text it
    // compares an empty piece and simply differs.
    if (!ScanNumber(text, position, hour) || text.compare(position, separator.size(), separator) != 0)
        return false;
    position += separator.size();
    if (!ScanNumber(text, position, minute))
        return false;
    // Seconds may be left out, but once their separator is there digits must follow: "12:30" is
    // accepted, "12:30:" is not.
    if (text.compare(position, separator.size(), separator) == 0) {
        position += separator.size();
        if (!ScanNumber(text, position, second))
            return false;
    }
    SkipBlanks(text, position);
    if (half == TDayHalf::None) {
        half = ScanDayHalf(text, position, settings);
        SkipBlanks(text, position);
    }
    if (position != text.size())
        return false;
    if (half != TDayHalf::None) {
        if (hour > 12)
            return false;
        // Twelve counts as hour 0 of its half: 12:30 AM becomes 0:30, and 12:30 PM becomes 0 + 12
        // = 12:30.
        if (hour == 12)
            hour = 0;
        if (half == TDayHalf::PM)
            hour += 12;
    }
    // Two digits can still reach 99. Checking here means EncodeTime cannot throw, so bad text is
    // reported by the return value alone.
    if (hour > 23 || minute > 59 || second > 59)
        return false;
    time = EncodeTime(hour, minute, second, 0);
    return true;
}

TDateTime StrToTime(const std::string& text)
{
    return StrToTime(text, UserFormatSettings());
}

TDateTime StrToTime(const std::string& text, const TFormatSettings& settings)
{
    TDateTime time = 0;
    if (!TryStrToTime(text, time, settings))
        throw EConvertError(Format("'%s' is not a valid time", text.c_str()));
    return time;
}
