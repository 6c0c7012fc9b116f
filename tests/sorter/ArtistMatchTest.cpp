// The artist key and the similarity percentage: the rules that decide where a file is sorted to.
#include "main_artist.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace
{

std::string Narrow(std::wstring_view text)
{
    std::string out;
    for (wchar_t c : text)
        out += (c >= 32 && c < 127) ? static_cast<char>(c) : '?';
    return out;
}

struct KeyCase {
    const wchar_t* text;
    const wchar_t* key;
};

void ExpectKeys(const KeyCase* cases, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) {
        SCOPED_TRACE("text \"" + Narrow(cases[i].text) + "\"");
        EXPECT_EQ(NormalizeArtist(cases[i].text), std::wstring(cases[i].key));
    }
}

TEST(NormalizeArtist, WorkedExamples)
{
    const KeyCase cases[] = {
        {L"Lena Vorn feat. Tobi Ask", L"LENA VORN"},
        {L"Lena Vorn with Tobi", L"LENA VORN"},
        {L"Ada Moss and the Tides", L"ADA MOSS"},
        {L"Lena Vorn vs. Tobi", L"LENA VORN"},
        {L"Fox Fables", L"FOX"},
        {L"Stone, Sand & Sea", L"STONE"},
        {L"Red/Blue", L"RED"},
        {L"Jo-Jo", L"JO"},
        {L"Max_Tide", L"MAX"},
        {L"007-Harbour Lights", L"HARBOUR LIGHTS"},
        {L"1234-5678", L"5678"},
        {L"07-Harbour Lights", L"07"},
        {L"12345-Harbour", L"12345"},
        {L"001 - Lena Vorn - Rain.mp3", L"LENA VORN"},
        {L"01 - Lena Vorn - Rain.mp3", L"01"},
        {L"001 - Fox Tale.mp3", L""},
        {L"Lena Vorn - Rain.mp3", L"LENA VORN"},
        {L"Mara.mp3", L"MARA.MP3"},
        {L"V!ola", L"VOLA"},
        {L"Why? (Remix)", L"WHY REMIX"},
        {L"Mara [Live]", L"MARA LIVE"},
        {L"[[Mix]] Tape", L"[MIX] TAPE"},
        {L"Mara (Live) (Remix)", L"MARA LIVE (REMIX)"},
        {L"  the   tides ", L"THE   TIDES"},
        {L"Sk\u00f6ld", L"SK\u00f6LD"},
        {L"-Mara", L""},
    };
    ExpectKeys(cases, std::size(cases));
}

TEST(NormalizeArtist, EdgeCases)
{
    const KeyCase cases[] = {
        // Nothing left to key on.
        {L"", L""},
        {L"   ", L""},
        {L"\t\r\n \x01", L""},
        {L" \tMara\x1f ", L"MARA"},
        // Number prefix: hyphen within the first five characters, three digits up to it.
        {L"007-X", L"X"},
        {L"07-X", L"07"},
        {L"12345-X", L"12345"},
        {L"abc1234-x", L"ABC1234"},
        {L"1a23-Mara", L"MARA"},
        {L"1a2b-Mara", L"1A2B"},
        {L"  007-Mara", L"MARA"},
        // Joining words in any letter case; those with a leading blank also match inside a word.
        {L"Lena Ft Tobi", L"LENA"},
        {L"Lena VS Tobi", L"LENA"},
        {L"Lena (ft. Tobi)", L"LENA"},
        {L"Bo Ftw", L"BO"},
        {L"Tom Vsx", L"TOM"},
        {L"Anna and", L"ANNA AND"},
        {L"Lena + Tobi", L"LENA"},
        {L"Lena; Tobi", L"LENA"},
        {L"AC\\DC", L"AC"},
        // Only the first of each punctuation character goes.
        {L"?!?", L"?"},
        {L"Mara|Tide|Sea", L"MARATIDE|SEA"},
        // Only ASCII letters change case, and no wide character is taken for a blank.
        {L"\u00e9mile", L"\u00e9MILE"},
        {L"\u0120mara\u0120", L"\u0120MARA\u0120"},
    };
    ExpectKeys(cases, std::size(cases));
}

// ---- x87 control word ------------------------------------------------------------------------

using ControlWord = unsigned short;
constexpr ControlWord kPrecisionField = 0x0300;
constexpr ControlWord kPrecision53 = 0x0200;
constexpr ControlWord kPrecision64 = 0x0300;
constexpr ControlWord kRoundingField = 0x0C00;
constexpr ControlWord kRoundTowardZero = 0x0C00;

ControlWord ReadControlWord()
{
    ControlWord word;
    __asm__ __volatile__("fnstcw %0" : "=m"(word) : : "memory");
    return word;
}

void WriteControlWord(ControlWord word)
{
    __asm__ __volatile__("fldcw %0" : : "m"(word) : "memory");
}

struct PercentageCase {
    const wchar_t* a;
    const wchar_t* b;
    double result;     // exact: the shortest decimal that reads back as the same double
    const char* shown; // the same value with 15 significant digits
};

std::string Shown(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.15g", value);
    return text;
}

std::string Hex(double value)
{
    char text[40];
    std::snprintf(text, sizeof text, "%a", value);
    return text;
}

bool SameBits(double x, double y)
{
    return std::memcmp(&x, &y, sizeof x) == 0;
}

void ExpectPercentages(const PercentageCase* cases, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) {
        const PercentageCase& c = cases[i];
        SCOPED_TRACE("A \"" + Narrow(c.a) + "\", B \"" + Narrow(c.b) + "\"");
        const double result = ComparePercentage(c.a, c.b);
        EXPECT_TRUE(SameBits(result, c.result)) << "got " << Shown(result) << " = " << Hex(result);
        const double prepared = ComparePercentage(TComparedText(c.a), TComparedText(c.b));
        EXPECT_TRUE(SameBits(prepared, c.result)) << "prepared texts give " << Hex(prepared);
        EXPECT_EQ(Shown(c.result), c.shown);
    }
}

// Several rows come out differently when the sum is kept in double precision only (HARBOUR, ABC,
// TIDDES, ABA, BBDE) or in extended precision without rounding it back to double (ABC, AMRA,
// LENAVORN, BBDE): the table pins the arithmetic as well as the rules.
TEST(ComparePercentage, WorkedExamples)
{
    const PercentageCase cases[] = {
        {L"MARA", L"Mara", 100, "100"},
        {L"LENA VORN", L"LenaVorn", 100, "100"},
        {L"VANDREL", L"Vandrell", 85.71428571428571, "85.7142857142857"},
        {L"HARBOUR", L"Harbor", 66.66666666666667, "66.6666666666667"},
        {L"HARMONICA", L"Harmonika", 88.88888888888889, "88.8888888888889"},
        {L"MARA", L"Mora", 75, "75"},
        {L"ABC", L"ACB", 48.33333333333333, "48.3333333333333"},
        {L"ABCD", L"ACBD", 72.5, "72.5"},
        {L"MARA", L"AMRA", 61.25000000000001, "61.25"},
        {L"TIDDES", L"Tides", 49, "49"},
        {L"LENAVORN", L"Lena  Vorn", 54.37500000000001, "54.375"},
        {L"STONE", L"Stone Sand", 20, "20"},
        {L"LENA", L"Lena Vorn", 0, "0"},
        {L"MARA", L"Mara\\Live", 0, "0"},
        {L"THE TIDES", L"Tides", 0, "0"},
        {L"AB", L"BA", 0, "0"},
        {L"AAA", L"ABA", 81.66666666666667, "81.6666666666667"},
        {L"ABA", L"AAA", 66.66666666666667, "66.6666666666667"},
        {L"BBDE", L"BCE", 14.999999999999998, "15"},
        {L"MARA", L"", 0, "0"},
    };
    ExpectPercentages(cases, std::size(cases));
}

TEST(ComparePercentage, EdgeCases)
{
    const PercentageCase cases[] = {
        {L"", L"Mara", 0, "0"},
        {L"", L"", 0, "0"},
        {L" ", L"Mara", 0, "0"}, // nothing left once the first blank goes
        {L"lena vorn", L"LENAVORN", 100, "100"},
        {L"LENAVORN", L"Lena Vorn", 100, "100"},
        // Only the first blank goes; the second one counts as a character.
        {L"A B C", L"ABC", 33.333333333333336, "33.3333333333333"},
        // Characters outside ASCII are compared as they are.
        {L"SK\u00d6LD", L"Sk\u00f6ld", 80, "80"},
        // Every neighbour credit rounds the sum back to double: the error grows with the text.
        {L"AAAAAAAAAAAAAAAAAAAAAAAAAAAAAA", L"ABABABABABABABABABABABABABABAB", 70.99999999999997, "71"},
    };
    ExpectPercentages(cases, std::size(cases));
}

// Paths below the destination root can be far longer than an artist name.
TEST(ComparePercentage, LongTexts)
{
    const std::wstring lastDiffers = std::wstring(130, L'A') + L"B";
    const std::wstring lastDiffersToo = std::wstring(130, L'a') + L"c";
    EXPECT_TRUE(SameBits(ComparePercentage(lastDiffers, lastDiffersToo), 99.23664122137404));

    std::wstring alternating;
    std::wstring swapped;
    for (int i = 0; i < 100; ++i) {
        alternating += L"AB";
        swapped += L"ba";
    }
    // 198 neighbour credits, each rounded back to double.
    EXPECT_TRUE(SameBits(ComparePercentage(alternating, swapped), 44.55000000000016));
}

TEST(ComparePercentage, ThresholdOfFifteenIsNotReachedByBBDEAndBCE)
{
    const double result = ComparePercentage(L"BBDE", L"BCE");
    EXPECT_LT(result, 15.0);
    EXPECT_EQ(Shown(result), "15");
}

// ---- Against the step-by-step comparison -------------------------------------------------------

// The comparison exactly as its steps read, on copies of both texts, kept to check the faster one
// (which skips the copies, counts whole sums in integers and stops once the result must be 0).
__attribute__((noinline)) double StepByStepPercentage(std::wstring a, std::wstring b)
{
    for (std::wstring* text : {&a, &b}) {
        for (wchar_t& c : *text)
            if (c >= L'a' && c <= L'z')
                c = static_cast<wchar_t>(c - L'a' + L'A');
        const std::size_t blank = text->find(L' ');
        if (blank != std::wstring::npos)
            text->erase(blank, 1);
    }
    const std::size_t m = a.size() < b.size() ? a.size() : b.size();
    const std::size_t d = a.size() < b.size() ? b.size() - a.size() : a.size() - b.size();
    const ControlWord callers = ReadControlWord();
    WriteControlWord(
        static_cast<ControlWord>((callers & ~(kPrecisionField | kRoundingField)) | kPrecision64));
    // Each step reads and writes the stored double, so every sum is rounded back to double.
    volatile double sum = 0;
    for (std::size_t i = 1; i <= m; ++i) {
        const wchar_t c = a[i - 1];
        if (c == b[i - 1])
            sum = static_cast<double>(sum + 1.0L);
        else if (i >= 2 && i <= m - 1 && (c == b[i] || c == b[i - 2]))
            sum = static_cast<double>(sum + 0xE666666666666666p-65L);
    }
    if (static_cast<long double>(d) >= static_cast<long double>(sum))
        sum = 0;
    else
        sum = static_cast<double>(sum - static_cast<long double>(d));
    volatile double result = 0;
    if (m != 0)
        result = static_cast<double>(static_cast<long double>(sum) / static_cast<long double>(m) * 100.0L);
    WriteControlWord(callers);
    return result;
}

// Texts from a small alphabet, so that matches, neighbours, blanks and letter case all occur often,
// and pairs where one text is an edited copy of the other, so that many results lie near typical
// settings; a few texts are longer than any word-sized shortcut could hold.
class TextMaker
{
  public:
    explicit TextMaker(std::uint32_t seed) : random_(seed) {}

    std::wstring Text()
    {
        static const wchar_t kAlphabet[] = L"AaBbCc \\\u00e9\u00c9-";
        const std::size_t length = Below(8) == 0 ? 60 + Below(90) : Below(20);
        std::wstring text;
        for (std::size_t i = 0; i < length; ++i)
            text += kAlphabet[Below(std::size(kAlphabet) - 1)];
        return text;
    }

    std::wstring EditedCopy(std::wstring text)
    {
        for (std::size_t edits = Below(4); edits > 0 && !text.empty(); --edits) {
            const std::size_t at = Below(text.size());
            switch (Below(5)) {
            case 0:
                if (at + 1 < text.size())
                    std::swap(text[at], text[at + 1]);
                break;
            case 1:
                text[at] = static_cast<wchar_t>(text[at] ^ 0x20); // the other letter case, or another sign
                break;
            case 2:
                text.insert(at, 1, L' ');
                break;
            case 3:
                text.erase(at, 1);
                break;
            default:
                text += L"\\Live";
                break;
            }
        }
        return text;
    }

    std::size_t Below(std::size_t bound)
    {
        return std::uniform_int_distribution<std::size_t>(0, bound - 1)(random_);
    }

  private:
    std::mt19937 random_;
};

TEST(ComparePercentage, SameBitsAsTheStepByStepComparison)
{
    TextMaker maker(20240611);
    int failures = 0;
    for (int n = 0; n < 200000; ++n) {
        const std::wstring a = maker.Text();
        const std::wstring b = maker.Below(2) == 0 ? maker.EditedCopy(a) : maker.Text();
        const double expected = StepByStepPercentage(a, b);
        const double plain = ComparePercentage(a, b);
        const double prepared = ComparePercentage(TComparedText(a), TComparedText(b));
        if (!SameBits(plain, expected) || !SameBits(prepared, expected)) {
            ADD_FAILURE() << "A \"" << Narrow(a) << "\", B \"" << Narrow(b) << "\": expected "
                          << Hex(expected) << ", plain texts give " << Hex(plain) << ", prepared texts "
                          << Hex(prepared);
            if (++failures == 10)
                break;
        }
    }
}

TEST(ComparedText, UpperCasesAndDropsTheFirstBlank)
{
    EXPECT_EQ(TComparedText(L"Lena  Vorn").Chars(), L"LENA VORN");
    EXPECT_EQ(TComparedText(L" mara").Chars(), L"MARA");
    EXPECT_EQ(TComparedText(L"Sk\u00f6ld").Chars(), L"SK\u00f6LD");
    EXPECT_EQ(TComparedText(L"").Chars(), L"");
    EXPECT_EQ(TComparedText().Chars(), L"");
}

// Gives the test process its own control word back whatever a test does to it.
class ControlWordTest : public ::testing::Test
{
  protected:
    void TearDown() override { WriteControlWord(saved_); }
    const ControlWord saved_ = ReadControlWord();
};

TEST_F(ControlWordTest, EnsureExtendedPrecisionRaisesDoublePrecisionOnly)
{
    const ControlWord doublePrecision = static_cast<ControlWord>((saved_ & ~kPrecisionField) | kPrecision53);
    WriteControlWord(doublePrecision);
    EXPECT_TRUE(EnsureExtendedPrecision());
    EXPECT_EQ(ReadControlWord(), static_cast<ControlWord>(doublePrecision | kPrecisionField));
    EXPECT_FALSE(EnsureExtendedPrecision());
    EXPECT_EQ(ComparePercentage(L"BBDE", L"BCE"), 14.999999999999998);
}

// A driver or shell extension may leave the FPU at double precision or another rounding mode; the
// percentage must not change, and the caller keeps its own setting.
TEST_F(ControlWordTest, PercentageIgnoresAndKeepsTheCallersFpuSetting)
{
    const ControlWord callers[] = {
        static_cast<ControlWord>((saved_ & ~kPrecisionField) | kPrecision53),
        static_cast<ControlWord>(saved_ | kRoundTowardZero),
    };
    for (ControlWord caller : callers) {
        SCOPED_TRACE(caller);
        WriteControlWord(caller);
        const double belowThreshold = ComparePercentage(L"BBDE", L"BCE");
        const double twoCredits = ComparePercentage(L"MARA", L"AMRA");
        const double repeating = ComparePercentage(L"HARBOUR", L"Harbor");
        EXPECT_EQ(ReadControlWord(), caller);
        WriteControlWord(saved_);
        EXPECT_TRUE(SameBits(belowThreshold, 14.999999999999998));
        EXPECT_TRUE(SameBits(twoCredits, 61.25000000000001));
        EXPECT_TRUE(SameBits(repeating, 66.66666666666667));
    }
}

} // namespace
