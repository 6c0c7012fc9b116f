// The sorter's matching rules: the artist key of a file and how much a key resembles a folder name.
// Pure functions without platform dependencies, so they build and are tested on their own.
#pragma once

#include <string>
#include <string_view>

// The artist key of an artist text (a tag's artist, or a file name with its extension when the tag
// has none): upper-cased (ASCII letters only), trimmed, without a leading track number such as
// "007-", cut at the first joining word or separator (" FEAT. ", "&", "-", ...), with the first of
// each of | ! ? ( ) [ ] removed. It may be empty.
std::wstring NormalizeArtist(std::wstring_view text);

// How much `a` (an artist key) resembles `b` (a folder's path below the destination root), from 0 to
// 100. Not symmetric: each character of `a` is tested against `b` at the same position and one
// position either side. The result is bit-exact with the x87 extended-precision steps that define it,
// whatever precision the caller left the FPU in.
double ComparePercentage(std::wstring_view a, std::wstring_view b);

// A text as ComparePercentage sees it: ASCII letters upper-cased, the first blank removed. The sort
// prepares every key and folder name once instead of once per comparison.
class TComparedText
{
  public:
    TComparedText() : TComparedText(std::wstring_view()) {}
    explicit TComparedText(std::wstring_view text);
    std::wstring_view Chars() const { return std::wstring_view(FChars).substr(1, FChars.size() - 2); }

  private:
    friend double ComparePercentage(const TComparedText& a, const TComparedText& b);
    // The characters between two guards, which the comparison may read past either end.
    std::wstring FChars;
};

// The same percentage as ComparePercentage(a, b) of the texts a and b were prepared from.
double ComparePercentage(const TComparedText& a, const TComparedText& b);

// Sets the x87 precision control to 64-bit significands (extended) when the runtime left it at 53 or
// 24 bits; true when it had to change it. Called once at program start.
bool EnsureExtendedPrecision();
