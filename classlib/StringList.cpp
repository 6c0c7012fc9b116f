/*
 * Keeps a list of strings that can be held in order, comparing them without regard to letter case.
 * Ordering rests on two routes that must agree: a direct comparison of two texts, and a sort key
 * whose bytes compare the same way. The sorted flag decides how the items are used: while it is
 * set, adding and lookup share one binary search, and placing text by index is refused. Setting
 * the flag sorts the items first, because the search relies on their order.
 */
#include "StringList.h"

#include <algorithm>
#include <limits>
#include <utility>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif

namespace
{
const char* const kSortedListError = "Operation not allowed on sorted list";

unsigned char FoldAscii(char c)
{
    // Unsigned, so bytes above 127 order after the ASCII ones instead of as negative values.
    const auto byte = static_cast<unsigned char>(c);
    return (byte >= 'A' && byte <= 'Z') ? static_cast<unsigned char>(byte + ('a' - 'A')) : byte;
}
} // namespace

int AnsiCompareText(const std::string& a, const std::string& b)
{
#ifdef _WIN32
    const int result = CompareStringA(LOCALE_USER_DEFAULT, NORM_IGNORECASE, a.data(),
                                      static_cast<int>(a.size()), b.data(), static_cast<int>(b.size()));
    // The call returns 1, 2 or 3 for less, equal or greater, and 0 on failure; taking away
    // CSTR_EQUAL (2) gives -1, 0 or 1.
    if (result != 0)
        return result - CSTR_EQUAL;
        // Only invalid arguments make the call fail; the ASCII order below still gives sorting a
        // consistent answer.
#endif
    const size_t common = std::min(a.size(), b.size());
    for (size_t i = 0; i < common; ++i) {
        const unsigned char ca = FoldAscii(a[i]);
        const unsigned char cb = FoldAscii(b[i]);
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

std::string AnsiSortKey(const std::string& text)
{
#ifdef _WIN32
    // The bound keeps the cast to int below from overflowing; longer texts get the ASCII key.
    if (text.size() < static_cast<size_t>(std::numeric_limits<int>::max() / 8)) {
        const DWORD flags = LCMAP_SORTKEY | NORM_IGNORECASE;
        const int length = static_cast<int>(text.size());
        char buffer[1024];
        int made = LCMapStringA(LOCALE_USER_DEFAULT, flags, text.data(), length, buffer, sizeof buffer);
        // A key that does not fit the buffer makes the call return 0; only then is the length
        // asked for and a string of that size filled.
        if (made > 0)
            return std::string(buffer, static_cast<size_t>(made));
        const int needed = LCMapStringA(LOCALE_USER_DEFAULT, flags, text.data(), length, nullptr, 0);
        if (needed > 0) {
            std::string key(static_cast<size_t>(needed), '\0');
            made = LCMapStringA(LOCALE_USER_DEFAULT, flags, text.data(), length, &key[0], needed);
            if (made > 0) {
                key.resize(static_cast<size_t>(made));
                return key;
            }
        }
        // As for AnsiCompareText, only invalid arguments make the call fail; the ASCII order below
        // still gives sorting a consistent answer.
    }
#endif
    // std::string compares bytes as unsigned and puts a prefix first, so these keys order as the
    // ASCII loop of AnsiCompareText does.
    std::string key(text.size(), '\0');
    std::transform(text.begin(), text.end(), key.begin(),
                   [](char c) { return static_cast<char>(FoldAscii(c)); });
    return key;
}

void TStringList::CheckIndex(int index) const
{
    if (index < 0 || index >= Count())
        throw EListError(Format("List index out of bounds (%d)", index));
}

const std::string& TStringList::Strings(int index) const
{
    CheckIndex(index);
    return FItems[static_cast<size_t>(index)];
}

void TStringList::SetString(int index, const std::string& text)
{
    if (FSorted)
        throw EListError(kSortedListError);
    CheckIndex(index);
    FItems[static_cast<size_t>(index)] = text;
}

std::string& TStringList::operator[](int index)
{
    CheckIndex(index);
    return FItems[static_cast<size_t>(index)];
}

int TStringList::Add(const std::string& text)
{
    int index = Count();
    if (FSorted) {
        // The result is ignored: found or not, index becomes the first place whose item is not
        // less than text. With a, B, b and a new "B", Find gives 1 and the loop moves on to 3.
        Find(text, index);
        // Equal items keep the order in which they were added.
        while (index < Count() && AnsiCompareText(FItems[static_cast<size_t>(index)], text) == 0)
            ++index;
    }
    FItems.insert(FItems.begin() + index, text);
    return index;
}

void TStringList::Insert(int index, const std::string& text)
{
    if (FSorted)
        throw EListError(kSortedListError);
    // Count itself is allowed here, unlike in CheckIndex, and appends.
    if (index < 0 || index > Count())
        throw EListError(Format("List index out of bounds (%d)", index));
    FItems.insert(FItems.begin() + index, text);
}

void TStringList::Delete(int index)
{
    CheckIndex(index);
    FItems.erase(FItems.begin() + index);
}

bool TStringList::Find(const std::string& text, int& index) const
{
    int low = 0;
    int high = Count();
    // Items before low are less than text, and those from high on are not. An equal item moves
    // high down, so the search ends at the first of several equals.
    while (low < high) {
        const int middle = low + (high - low) / 2;
        if (AnsiCompareText(FItems[static_cast<size_t>(middle)], text) < 0)
            low = middle + 1;
        else
            high = middle;
    }
    index = low;
    return low < Count() && AnsiCompareText(FItems[static_cast<size_t>(low)], text) == 0;
}

int TStringList::IndexOf(const std::string& text) const
{
    if (FSorted) {
        int index = 0;
        return Find(text, index) ? index : -1;
    }
    for (int i = 0; i < Count(); ++i)
        if (AnsiCompareText(FItems[static_cast<size_t>(i)], text) == 0)
            return i;
    return -1;
}

void TStringList::Sort()
{
    // One key per item instead of a comparison of the system's for every pair the sort looks at.
    std::vector<std::pair<std::string, std::string>> keyed;
    keyed.reserve(FItems.size());
    // std::move only casts here, so the key is made from the intact text before the pair takes the
    // string over.
    for (std::string& item : FItems)
        keyed.emplace_back(AnsiSortKey(item), std::move(item));
    // Only the keys are compared; comparing whole pairs would reorder equal items by their exact
    // text.
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (size_t i = 0; i < keyed.size(); ++i)
        FItems[i] = std::move(keyed[i].second);
}

void TStringList::SetSorted(bool sorted)
{
    // Clearing the flag leaves the items in their present order.
    if (sorted && !FSorted)
        Sort();
    FSorted = sorted;
}

std::string TStringList::Text() const
{
    std::string text;
    for (const std::string& item : FItems) {
        text += item;
        text += "\r\n";
    }
    return text;
}
