#include "main_artist.h"

#include <cstddef>
#include <limits>
#include <type_traits>

static_assert(std::numeric_limits<long double>::digits == 64,
              "the similarity percentage is defined by x87 extended arithmetic");
#if !defined(__i386__) && !defined(__x86_64__)
#error "the similarity percentage needs the x87 FPU"
#endif

namespace
{

// ---- Characters -------------------------------------------------------------------------------

// Letters outside ASCII keep their case: the texts come from the system code page, and the
// matching has always treated them as different characters.
wchar_t UpperAscii(wchar_t c)
{
    return (c >= L'a' && c <= L'z') ? static_cast<wchar_t>(c - (L'a' - L'A')) : c;
}

// Blanks and control characters, compared as unsigned so that no wide character counts as one
// merely because wchar_t is signed on this platform.
bool IsTrimmed(wchar_t c)
{
    return static_cast<std::make_unsigned_t<wchar_t>>(c) <= 32;
}

std::wstring_view Trimmed(std::wstring_view text)
{
    std::size_t first = 0;
    while (first < text.size() && IsTrimmed(text[first]))
        ++first;
    std::size_t last = text.size();
    while (last > first && IsTrimmed(text[last - 1]))
        --last;
    return text.substr(first, last - first);
}

void TrimInPlace(std::wstring& text)
{
    const std::wstring_view kept = Trimmed(text);
    const std::size_t first = static_cast<std::size_t>(kept.data() - text.data());
    text.resize(first + kept.size());
    text.erase(0, first);
}

// ---- Artist key -------------------------------------------------------------------------------

// Joining words and separators after which the rest of the text names someone else, in the order
// they are tried; the text is upper-cased first, so they match in any letter case.
constexpr std::wstring_view kSeparators[] = {
    L" FEAT. ", L" FEAT ", L" WITH ", L" FT. ", L" AND ", L" FTE", L" (FT", L" VS", L" FT", L" F ",
    L" F.",     L" F",     L"+",      L"&",     L";",     L"/",    L"\\",   L"-",   L"_",   L",",
};

// Punctuation of which only the first occurrence is dropped.
constexpr std::wstring_view kDroppedOnce = L"|!?()[]";

// A leading track number: at least three digits up to a hyphen within the first five characters.
void RemoveNumberPrefix(std::wstring& key)
{
    const std::size_t hyphen = key.find(L'-');
    if (hyphen == std::wstring::npos || hyphen >= 5)
        return;
    int digits = 0;
    for (std::size_t i = 0; i < hyphen; ++i) {
        if (key[i] >= L'0' && key[i] <= L'9')
            ++digits;
    }
    if (digits >= 3)
        key.erase(0, hyphen + 1);
}

// ---- Percentage arithmetic --------------------------------------------------------------------

// The extended value nearest to 0.45 (significand E666666666666666 hex, exponent -2).
constexpr long double kNeighbourCredit = 0xE666666666666666p-65L;

// Rounds an extended result to double through memory. A 32-bit build keeps doubles on the x87
// stack, where an intermediate would otherwise keep its excess precision into the next step.
double StoreAsDouble(long double value)
{
    volatile double stored = static_cast<double>(value);
    return stored;
}

using ControlWord = unsigned short;
constexpr ControlWord kPrecisionField = 0x0300;
constexpr ControlWord kPrecision64 = 0x0300;
constexpr ControlWord kRoundingField = 0x0C00; // zero: round to nearest even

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

// Holds the FPU at extended precision and round-to-nearest for one computation, then gives the
// caller back its own setting. Drivers and shell extensions loaded into the process may change the
// control word at any time, and the result must not depend on that.
class ExtendedArithmeticScope
{
  public:
    ExtendedArithmeticScope() : saved_(ReadControlWord())
    {
        const ControlWord wanted =
            static_cast<ControlWord>((saved_ & ~(kPrecisionField | kRoundingField)) | kPrecision64);
        changed_ = wanted != saved_;
        if (changed_)
            WriteControlWord(wanted);
    }
    ~ExtendedArithmeticScope()
    {
        if (changed_)
            WriteControlWord(saved_);
    }
    ExtendedArithmeticScope(const ExtendedArithmeticScope&) = delete;
    ExtendedArithmeticScope& operator=(const ExtendedArithmeticScope&) = delete;

  private:
    ControlWord saved_;
    bool changed_;
};

// A text as the comparison sees it: upper-cased and without its first blank.
class ComparedText
{
  public:
    explicit ComparedText(std::wstring_view text) : text_(text), blank_(text.find(L' ')) {}
    std::size_t size() const { return blank_ == std::wstring_view::npos ? text_.size() : text_.size() - 1; }

    // Copies the first `count` characters to `out`.
    void CopyPrefix(wchar_t* out, std::size_t count) const
    {
        for (std::size_t i = 0; i < count; ++i)
            out[i] = UpperAscii(text_[i < blank_ ? i : i + 1]);
    }

  private:
    std::wstring_view text_;
    std::size_t blank_;
};

// The first characters of a compared text, on the stack for texts of usual length so that a
// comparison allocates nothing.
class ComparedPrefix
{
  public:
    ComparedPrefix(const ComparedText& text, std::size_t count)
    {
        wchar_t* out = inline_;
        if (count > kInlineLength) {
            spill_.resize(count);
            out = spill_.data();
        }
        text.CopyPrefix(out, count);
        chars_ = out;
    }
    ComparedPrefix(const ComparedPrefix&) = delete;
    ComparedPrefix& operator=(const ComparedPrefix&) = delete;
    const wchar_t* chars() const { return chars_; }

  private:
    static constexpr std::size_t kInlineLength = 128;
    wchar_t inline_[kInlineLength];
    std::wstring spill_;
    const wchar_t* chars_;
};

// The comparison proper on the first m characters of both texts, d being the difference of their
// lengths. Kept out of line so that none of its arithmetic can be moved across the control-word
// changes around the call.
__attribute__((noinline)) double PercentageInExtendedScope(const wchar_t* left, const wchar_t* right,
                                                           std::size_t m, std::size_t d)
{
    enum class Credit { None, Match, Neighbour };
    const auto creditAt = [&](std::size_t i) {
        const wchar_t c = left[i];
        if (c == right[i])
            return Credit::Match;
        // Neighbours are only looked at inside the shorter length, even when the right text is
        // longer.
        if (i >= 1 && i + 2 <= m && (c == right[i + 1] || c == right[i - 1]))
            return Credit::Neighbour;
        return Credit::None;
    };

    // Until the first neighbour credit the sum is a whole number, and adding 1 to it is exact in
    // any precision: count instead of going through the FPU.
    std::size_t i = 0;
    std::size_t matches = 0;
    for (Credit credit; i < m && (credit = creditAt(i)) != Credit::Neighbour; ++i) {
        if (credit == Credit::Match)
            ++matches;
    }
    // From there on every step adds in extended precision to the stored double and rounds back to
    // double; the rounding of each step decides results that lie on a user's threshold.
    double sum = static_cast<double>(matches);
    for (; i < m; ++i) {
        const Credit credit = creditAt(i);
        if (credit == Credit::Match)
            sum = StoreAsDouble(sum + 1.0L);
        else if (credit == Credit::Neighbour)
            sum = StoreAsDouble(sum + kNeighbourCredit);
    }
    if (static_cast<long double>(d) >= static_cast<long double>(sum))
        sum = 0;
    else
        sum = StoreAsDouble(sum - static_cast<long double>(d));
    return StoreAsDouble(static_cast<long double>(sum) / static_cast<long double>(m) * 100.0L);
}

} // namespace

std::wstring NormalizeArtist(std::wstring_view text)
{
    std::wstring key(Trimmed(text));
    for (wchar_t& c : key)
        c = UpperAscii(c);
    RemoveNumberPrefix(key);
    for (std::wstring_view separator : kSeparators) {
        const std::size_t at = key.find(separator);
        if (at != std::wstring::npos)
            key.resize(at);
    }
    for (wchar_t dropped : kDroppedOnce) {
        const std::size_t at = key.find(dropped);
        if (at != std::wstring::npos)
            key.erase(at, 1);
    }
    TrimInPlace(key);
    return key;
}

double ComparePercentage(std::wstring_view a, std::wstring_view b)
{
    const ComparedText textA(a);
    const ComparedText textB(b);
    const std::size_t m = textA.size() < textB.size() ? textA.size() : textB.size();
    const std::size_t d =
        textA.size() < textB.size() ? textB.size() - textA.size() : textA.size() - textB.size();
    if (m == 0)
        return 0;
    // Neither the comparison nor the neighbour test reaches beyond the shorter length.
    const ComparedPrefix left(textA, m);
    const ComparedPrefix right(textB, m);
    ExtendedArithmeticScope extended;
    return PercentageInExtendedScope(left.chars(), right.chars(), m, d);
}

bool EnsureExtendedPrecision()
{
    const ControlWord word = ReadControlWord();
    if ((word & kPrecisionField) == kPrecision64)
        return false;
    WriteControlWord(static_cast<ControlWord>(word | kPrecision64));
    return true;
}
