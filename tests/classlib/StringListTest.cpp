/*
 * Checks TStringList together with the case-blind comparison and the sort keys behind its order.
 * AnsiCompareText is tested on fixed pairs, AnsiSortKey is then held against it on generated
 * paths, and Sort against a stable sort that uses it, so the three have to agree. The remaining
 * tests cover the two states of a list: unsorted, where items stay where they are put, and sorted,
 * where Add picks the place and placing by hand raises. The last test depends on the user's locale
 * and runs only where that is English.
 */
#include "StringList.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#endif

#include <algorithm>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace
{

// Copies the items into a vector, which can be compared with an expected list in one step.
std::vector<std::string> Items(const TStringList& list)
{
    return std::vector<std::string>(list.begin(), list.end());
}

// The list is built unsorted, so the items keep the order given until a test sorts them.
TStringList ListOf(const std::vector<std::string>& items)
{
    TStringList list;
    for (const std::string& item : items)
        list.Add(item);
    return list;
}

// Only the sign of a comparison has a meaning, so any positive result becomes 1 and any negative
// one -1: for 5 this is 1 - 0, for -5 it is 0 - 1.
int Sign(int value)
{
    return (value > 0) - (value < 0);
}

} // namespace

TEST(AnsiCompareText, IgnoresLetterCaseAndOrdersPrefixesFirst)
{
    struct Case {
        const char* a;
        const char* b;
        int expected;
    };
    // The last row tells case-blind order from byte order: 'B' is 66 and 'a' is 97, so comparing
    // bytes would put "B" first.
    const Case cases[] = {
        {"abc", "ABC", 0},
        {"C:\\Music\\Abba", "c:\\music\\ABBA", 0},
        {"", "", 0},
        {"", "a", -1},
        {"abc", "abd", -1},
        {"ABD", "abc", 1},
        {"C:\\In", "C:\\In\\Rock", -1},
        {"C:\\In\\Rock", "C:\\In", 1},
        {"b", "A", 1},
        {"a", "B", -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Sign(AnsiCompareText(c.a, c.b)), c.expected) << c.a << " vs " << c.b;
        // Swapping the texts must turn the sign round, and equal texts must stay equal; a sort
        // needs both.
        EXPECT_EQ(Sign(AnsiCompareText(c.b, c.a)), -c.expected) << c.b << " vs " << c.a;
    }
}

// Paths from letters of both cases, digits, punctuation and characters beyond ASCII (accented
// letters, ligatures, a sharp s, symbols, a no-break blank), so that case, accents and the
// locale's special weights all come up, with exact and case-changed repeats among them.
std::vector<std::string> MixedPaths(std::size_t count, std::uint32_t seed)
{
    static const char kCharacters[] =
        "aAbBzZ09 -_'.\\,()&+~!\xE9\xC9\xE4\xC4\xDF\xE6\xC6\xF8\x9C\x8C\xB2\xBD\xA0";
    // This generator gives the same numbers for the same seed everywhere, so a failure comes back
    // with the same paths on the next run.
    std::mt19937 random(seed);
    std::vector<std::string> paths;
    // One pass may add two paths, so the count can be passed by one, and the empty text comes on
    // top: 1500 gives 1501 or 1502 items.
    while (paths.size() < count) {
        std::string path = "C:\\Music\\";
        for (std::size_t n = 1 + random() % 8; n > 0; --n)
            path += kCharacters[random() % (sizeof kCharacters - 1)];
        paths.push_back(path);
        if (random() % 3 == 0) {
            // Only a to z are changed; accented letters keep their form, so this copy equals the
            // path before it when case is ignored.
            for (char& c : path)
                if (c >= 'a' && c <= 'z')
                    c = static_cast<char>(c - 'a' + 'A');
            paths.push_back(path);
        }
    }
    paths.push_back("");
    return paths;
}

TEST(AnsiSortKey, KeysCompareAsTheirTextsDo)
{
    const std::vector<std::string> paths = MixedPaths(1500, 3);
    std::vector<std::string> keys;
    for (const std::string& path : paths)
        keys.push_back(AnsiSortKey(path));
    int failures = 0;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        // Compares only items whose indexes leave the same remainder when divided by 5, a fifth of
        // all pairs and still about 450,000. For i = 7 these are j = 2, 7, 12 and so on, which
        // includes the item itself.
        for (std::size_t j = i % 5; j < paths.size(); j += 5) {
            const int texts = Sign(AnsiCompareText(paths[i], paths[j]));
            // The keys are compared byte by byte without regard to locale, so all knowledge of
            // case and accents has to be in the keys already.
            const int byKeys = Sign(keys[i].compare(keys[j]));
            // Only the first ten differences are reported, so that a broken key does not flood the
            // output; one is enough to fail the test.
            if (texts != byKeys && ++failures <= 10)
                ADD_FAILURE() << "\"" << paths[i] << "\" vs \"" << paths[j] << "\": texts " << texts
                              << ", keys " << byKeys;
        }
    }
}

// The sort by keys gives the order a stable sort by AnsiCompareText gives, equal items in the order
// they came.
TEST(StringList, SortByKeysEqualsTheSortByComparisons)
{
    const std::vector<std::string> paths = MixedPaths(3000, 7);
    TStringList list = ListOf(paths);
    list.Sort();
    std::vector<std::string> expected = paths;
    // Equal items may differ in case and the final comparison is exact, so an unstable sort by
    // keys would be noticed.
    std::stable_sort(expected.begin(), expected.end(),
                     [](const std::string& a, const std::string& b) { return AnsiCompareText(a, b) < 0; });
    EXPECT_EQ(Items(list), expected);
}

TEST(StringList, SortsMixedCasePathsCaseBlindWithEachPathBeforeItsChildren)
{
    TStringList list =
        ListOf({"C:\\In\\rock\\Live", "c:\\in\\Pop", "C:\\IN", "C:\\In\\Rock", "c:\\in\\abba"});
    // "C:\IN" is a prefix of all the others when case is ignored, so it comes first, and
    // "C:\In\Rock" comes before "C:\In\rock\Live" for the same reason.
    list.Sort();
    EXPECT_EQ(Items(list), (std::vector<std::string>{"C:\\IN", "c:\\in\\abba", "c:\\in\\Pop", "C:\\In\\Rock",
                                                     "C:\\In\\rock\\Live"}));
}

TEST(StringList, SortKeepsTheOrderOfItemsThatCompareEqual)
{
    TStringList list = ListOf({"b", "ABBA", "a", "abba", "Abba"});
    list.Sort();
    EXPECT_EQ(Items(list), (std::vector<std::string>{"a", "ABBA", "abba", "Abba", "b"}));
}

TEST(StringList, IndexOfFindsCaseBlindInUnsortedAndSortedLists)
{
    TStringList list = ListOf({"C:\\In\\b.MP3", "C:\\In\\a.mp3", "C:\\In\\Pop\\e.mp3"});
    EXPECT_EQ(list.IndexOf("c:\\in\\A.MP3"), 1);
    EXPECT_EQ(list.IndexOf("C:\\In\\missing.mp3"), -1);
    // Turning sorting on orders the items already there, so a.mp3 moves from index 1 to 0 and
    // b.MP3 to 1.
    list.SetSorted(true);
    EXPECT_EQ(list[0], "C:\\In\\a.mp3");
    EXPECT_EQ(list.IndexOf("C:\\IN\\B.mp3"), 1);
    EXPECT_EQ(list.IndexOf("c:\\in\\pop\\E.MP3"), 2);
    EXPECT_EQ(list.IndexOf("C:\\In\\c.mp3"), -1);
    EXPECT_EQ(list.IndexOf(""), -1);
}

TEST(StringList, SortedFindGivesTheFirstOfEqualItems)
{
    TStringList list;
    list.SetSorted(true);
    for (const char* item : {"b", "a", "B", "c", "b"})
        list.Add(item);
    // Duplicates are kept, and a new item goes behind those equal to it: the list grows from "b"
    // to "a b", "a b B", "a b B c" and "a b B b c". Searching for "B" therefore gives 1, where the
    // first "b" stands.
    EXPECT_EQ(Items(list), (std::vector<std::string>{"a", "b", "B", "b", "c"}));
    EXPECT_EQ(list.IndexOf("B"), 1);
}

TEST(StringList, SortedAddReturnsTheIndexWhereTheItemWent)
{
    TStringList list;
    list.SetSorted(true);
    EXPECT_EQ(list.Add("m"), 0);
    EXPECT_EQ(list.Add("z"), 1);
    // "A" goes in front of "m" and "z" and moves both up, so "n" then lands between them at index
    // 2.
    EXPECT_EQ(list.Add("A"), 0);
    EXPECT_EQ(list.Add("n"), 2);
    EXPECT_EQ(Items(list), (std::vector<std::string>{"A", "m", "n", "z"}));
}

TEST(StringList, UnsortedListKeepsInsertionOrder)
{
    TStringList list;
    EXPECT_EQ(list.Add("b"), 0);
    EXPECT_EQ(list.Add("a"), 1);
    list.Insert(0, "c");
    // An index equal to the count is allowed and appends.
    list.Insert(3, "d");
    EXPECT_EQ(Items(list), (std::vector<std::string>{"c", "b", "a", "d"}));
    list.Delete(1);
    list.SetString(0, "x");
    EXPECT_EQ(Items(list), (std::vector<std::string>{"x", "a", "d"}));
    // Each item ends with a carriage return and line feed, the last one too, while an empty list
    // gives an empty text.
    EXPECT_EQ(list.Text(), "x\r\na\r\nd\r\n");
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.Text(), "");
}

TEST(StringList, BadIndexRaisesListErrorNamingTheIndex)
{
    TStringList list = ListOf({"a", "b"});
    // Runs one action that must raise EListError and compares the whole message, so that the index
    // named in it is checked as well.
    const auto expectListError = [](const std::function<void()>& action, const std::string& message) {
        try {
            action();
            ADD_FAILURE() << "no error for " << message;
        } catch (const EListError& error) {
            EXPECT_EQ(error.Message, message);
        }
    };
    expectListError([&] { list.Strings(2); }, "List index out of bounds (2)");
    expectListError([&] { list.Strings(-1); }, "List index out of bounds (-1)");
    expectListError([&] { list[5]; }, "List index out of bounds (5)");
    expectListError([&] { list.Delete(2); }, "List index out of bounds (2)");
    expectListError([&] { list.SetString(7, "x"); }, "List index out of bounds (7)");
    // Insert accepts one index more than the other calls: 2 would append to this list, so 3 is the
    // first that fails.
    expectListError([&] { list.Insert(3, "x"); }, "List index out of bounds (3)");
    EXPECT_EQ(Items(list), (std::vector<std::string>{"a", "b"}));
}

TEST(StringList, SortedListRefusesPlacingItemsByHand)
{
    TStringList list = ListOf({"b", "a"});
    list.SetSorted(true);
    EXPECT_THROW(list.Insert(0, "z"), EListError);
    EXPECT_THROW(list.SetString(0, "z"), EListError);
    EXPECT_EQ(Items(list), (std::vector<std::string>{"a", "b"}));
    // Switching sorting off leaves the order as it is and only allows placing by hand again.
    list.SetSorted(false);
    list.Insert(0, "z");
    EXPECT_EQ(list[0], "z");
}

#ifdef _WIN32
// The user's locale, not the byte order, decides: in English an accented capital sorts among its
// base letter and matches its small form.
TEST(AnsiCompareText, FollowsTheUsersLocaleBeyondAscii)
{
    // Only the language part of the locale is compared, so English of any region runs the test.
    if (PRIMARYLANGID(LANGIDFROMLCID(GetUserDefaultLCID())) != LANG_ENGLISH)
        GTEST_SKIP() << "the expected order holds in English locales";
    // The byte C4 is greater than that of "Z", so byte order would put this item last; the locale
    // files it under A. The escape ends before the "r" because that is no hexadecimal digit; a
    // letter from a to f would be taken into it.
    TStringList list = ListOf({"Zappa", "\xC4rzte", "Abba", "Beatles"});
    list.Sort();
    EXPECT_EQ(Items(list), (std::vector<std::string>{"Abba", "\xC4rzte", "Beatles", "Zappa"}));
    EXPECT_EQ(AnsiCompareText("\xC4rzte", "\xE4RZTE"), 0);
    EXPECT_EQ(list.IndexOf("\xE4RZTE"), 1);
}
#endif
