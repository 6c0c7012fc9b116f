#include "main_artist.h"

#include <cstddef>
#include <limits>
#include <memory>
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

// ---- Compared texts ---------------------------------------------------------------------------

// A text as the comparison sees it: upper-cased, its first blank left out.
class ComparedForm
{
  public:
    explicit ComparedForm(std::wstring_view text) : text_(text), blank_(text.find(L' ')) {}
    std::size_t Size() const { return blank_ == std::wstring_view::npos ? text_.size() : text_.size() - 1; }

    // Writes the Size() characters to out[1..], with one guard character before and after them, so
    // that the neighbour test may read one place beyond either end without a bounds test; what the
    // guards hold never counts.
    void Write(wchar_t* out) const
    {
        const std::size_t head = blank_ == std::wstring_view::npos ? text_.size() : blank_;
        out[0] = 0;
        for (std::size_t i = 0; i < head; ++i)
            out[i + 1] = UpperAscii(text_[i]);
        for (std::size_t i = head + 1; i < text_.size(); ++i)
            out[i] = UpperAscii(text_[i]);
        out[Size() + 1] = 0;
    }

  private:
    std::wstring_view text_;
    std::size_t blank_;
};

// A text compared once, written on the stack (or the heap when it is long) for that comparison.
class ScratchText
{
  public:
    explicit ScratchText(std::wstring_view text)
    {
        const ComparedForm form(text);
        size_ = form.Size();
        wchar_t* out = inline_;
        if (size_ + 2 > kInlineLength) {
            spill_ = std::make_unique<wchar_t[]>(size_ + 2);
            out = spill_.get();
        }
        form.Write(out);
        chars_ = out + 1;
    }
    ScratchText(const ScratchText&) = delete;
    ScratchText& operator=(const ScratchText&) = delete;
    const wchar_t* Chars() const { return chars_; }
    std::size_t Size() const { return size_; }

  private:
    static constexpr std::size_t kInlineLength = 64;
    wchar_t inline_[kInlineLength];
    std::unique_ptr<wchar_t[]> spill_;
    std::size_t size_;
    const wchar_t* chars_;
};

// ---- Comparison -------------------------------------------------------------------------------

// The percentage of a whole-number sum (no neighbour credit, d already taken off). Out of line, as
// is the loop below, so that none of its arithmetic can be moved across the control-word changes
// around the call.
__attribute__((noinline)) double WholeSumInExtendedScope(std::size_t sum, std::size_t m)
{
    return StoreAsDouble(static_cast<long double>(sum) / static_cast<long double>(m) * 100.0L);
}

double WholeSumPercentage(std::size_t sum, std::size_t m)
{
    ExtendedArithmeticScope extended;
    return WholeSumInExtendedScope(sum, m);
}

// The comparison in order, for a pair that earned at least one neighbour credit (which only
// positions 1 to m - 2 can earn). Until the first one the sum is a whole number, and adding 1 to it
// is exact in any precision, so it is counted; from there on every step adds in extended precision
// to the stored double and rounds back to double, and the rounding of each step decides results
// that lie on a user's threshold. The sum lives in memory as a double, so each step is one load, one
// addition and one store.
__attribute__((noinline)) double OrderedSumInExtendedScope(const wchar_t* left, const wchar_t* right,
                                                           std::size_t m, std::size_t d)
{
    std::size_t matches = left[0] == right[0];
    std::size_t i = 1;
    for (;; ++i) {
        const wchar_t c = left[i];
        const bool match = c == right[i];
        if (!match && (c == right[i + 1] || c == right[i - 1]))
            break;
        matches += match;
    }
    volatile double sum = static_cast<long double>(matches) + kNeighbourCredit;
    for (++i; i + 1 < m; ++i) {
        const wchar_t c = left[i];
        const bool match = c == right[i];
        const bool neighbour = (c == right[i + 1]) | (c == right[i - 1]);
        if (match | neighbour)
            sum = sum + (match ? 1.0L : kNeighbourCredit);
    }
    if (i < m && left[i] == right[i])
        sum = sum + 1.0L;
    if (static_cast<long double>(d) >= static_cast<long double>(sum))
        return 0;
    sum = sum - static_cast<long double>(d);
    return StoreAsDouble(static_cast<long double>(sum) / static_cast<long double>(m) * 100.0L);
}

double OrderedSumPercentage(const wchar_t* left, const wchar_t* right, std::size_t m, std::size_t d)
{
    ExtendedArithmeticScope extended;
    return OrderedSumInExtendedScope(left, right, m, d);
}

// Both texts as compared, each readable one place beyond either end (see ComparedForm::Write).
double Percentage(const wchar_t* left, std::size_t leftSize, const wchar_t* right, std::size_t rightSize)
{
    const std::size_t m = leftSize < rightSize ? leftSize : rightSize;
    const std::size_t d = leftSize < rightSize ? rightSize - leftSize : leftSize - rightSize;
    // No position earns more than 1, so the sum never exceeds the number of positions that earn
    // something; when that number is not above d, the result is 0 (exactly as computed: 0 / m * 100).
    // With d >= m, m = 0 included, that is known before looking at a character.
    if (d >= m)
        return 0;

    // First count what the positions earn, in any order and without the FPU: most pairs end here.
    // The loop has no branch, which lets the compiler run it on several positions at once. The first
    // and the last position of the shorter length m have no neighbour test, also when the right text
    // is longer.
    std::size_t matches = left[0] == right[0];
    if (m >= 2)
        matches += left[m - 1] == right[m - 1];
    std::size_t neighbours = 0;
    for (std::size_t i = 1; i + 1 < m; ++i) {
        const wchar_t c = left[i];
        const bool match = c == right[i];
        matches += match;
        neighbours += (!match) & ((c == right[i + 1]) | (c == right[i - 1]));
    }
    if (matches + neighbours <= d)
        return 0;
    if (neighbours == 0)
        return WholeSumPercentage(matches - d, m);
    return OrderedSumPercentage(left, right, m, d);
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

TComparedText::TComparedText(std::wstring_view text)
{
    const ComparedForm form(text);
    FChars.resize(form.Size() + 2);
    form.Write(FChars.data());
}

double ComparePercentage(std::wstring_view a, std::wstring_view b)
{
    const ScratchText left(a);
    const ScratchText right(b);
    return Percentage(left.Chars(), left.Size(), right.Chars(), right.Size());
}

double ComparePercentage(const TComparedText& a, const TComparedText& b)
{
    return Percentage(a.FChars.data() + 1, a.FChars.size() - 2, b.FChars.data() + 1, b.FChars.size() - 2);
}

bool EnsureExtendedPrecision()
{
    const ControlWord word = ReadControlWord();
    if ((word & kPrecisionField) == kPrecision64)
        return false;
    WriteControlWord(static_cast<ControlWord>(word | kPrecision64));
    return true;
}
