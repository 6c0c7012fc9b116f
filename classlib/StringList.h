// A list of 8-bit strings that compares, sorts and finds without regard to letter case in the
// user's locale (CompareStringA, LOCALE_USER_DEFAULT, NORM_IGNORECASE on Windows; an ASCII
// case-blind comparison elsewhere).
#pragma once

#include <string>
#include <vector>

#include "SysUtils.h"

// <0, 0, >0 as CompareStringA orders a and b in the user's locale, ignoring case.
int AnsiCompareText(const std::string& a, const std::string& b);
// The text's sort key (LCMapStringA, LCMAP_SORTKEY, the same locale and flags): two keys compare
// byte for byte as AnsiCompareText compares their texts, and are equal exactly when the texts
// compare equal. One key costs about one comparison, so sorting many texts or finding equal ones
// by their keys saves most of the comparisons.
std::string AnsiSortKey(const std::string& text);

class TStringList
{
  public:
    int Count() const { return static_cast<int>(FItems.size()); }
    // Raises EListError "List index out of bounds (%d)" for an index outside 0 .. Count-1.
    const std::string& Strings(int index) const;
    // Raises EListError "Operation not allowed on sorted list" while Sorted.
    void SetString(int index, const std::string& text);
    // Changing an item through this reference while Sorted breaks the order; use SetString.
    std::string& operator[](int index);
    const std::string& operator[](int index) const { return Strings(index); }

    // Appends (or, while Sorted, inserts in order after any equal items); returns the new item's
    // index. Duplicates are kept.
    int Add(const std::string& text);
    // index 0 .. Count; raises EListError "Operation not allowed on sorted list" while Sorted.
    void Insert(int index, const std::string& text);
    void Delete(int index);
    void Clear() { FItems.clear(); }

    // Index of the first item equal to text (case-blind), or -1.
    int IndexOf(const std::string& text) const;
    // Sorts ascending by AnsiCompareText (stable), by way of the items' sort keys.
    void Sort();
    // While Sorted, Add keeps the order and IndexOf searches by halving.
    bool Sorted() const { return FSorted; }
    void SetSorted(bool sorted);

    // All items joined with CR LF after each, as a memo shows them.
    std::string Text() const;

    std::vector<std::string>::const_iterator begin() const { return FItems.begin(); }
    std::vector<std::string>::const_iterator end() const { return FItems.end(); }

  private:
    // Sorted lists: index at which text is or would go.
    bool Find(const std::string& text, int& index) const;
    void CheckIndex(int index) const;

    std::vector<std::string> FItems;
    bool FSorted = false;
};
