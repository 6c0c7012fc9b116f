/*
 * Checks the constant tables behind genre names and frame descriptions. Entry i of the genre list
 * must begin with its own index in brackets, and each frame entry is a four-character id, an
 * equals sign and a text, in rising order of id. Lookups go through FindFrameDescription; the
 * other tests read the arrays directly.
 */
#include "ID3Tables.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <set>

TEST(GenreList, EntriesCarryTheirOwnIndex)
{
    for (std::size_t i = 0; i < GenreCount; ++i) {
        const char* entry = GenreList[i];
        ASSERT_EQ(entry[0], '(') << entry;
        // Parsing starts after the bracket and stops at the closing one, so "(17) Rock" gives 17.
        EXPECT_EQ(std::strtoul(entry + 1, nullptr, 10), i) << entry;
        const char* close = std::strchr(entry, ')');
        ASSERT_NE(close, nullptr);
        EXPECT_EQ(close[1], ' ') << entry;
    }
}

TEST(GenreList, KnownEntries)
{
    struct Case {
        std::size_t index;
        const char* text;
    };
    // Compared to the letter, so tidying a spelling such as "Psychadelic" in the table fails here.
    const Case cases[] = {{0, "(0) Blues"},         {7, "(7) Hip - Hop"},    {17, "(17) Rock"},
                          {29, "(29) Jazz + Funk"}, {62, "(62) Pop / Funk"}, {67, "(67) Psychadelic"},
                          {71, "(71) Lo - Fi"},     {79, "(79) Hard Rock"}};
    for (const Case& c : cases)
        EXPECT_STREQ(GenreList[c.index], c.text);
}

TEST(FrameDescriptions, LookupIgnoresLetterCase)
{
    struct Case {
        const char* id;
        bool found;
        const char* description;
    };
    const Case cases[] = {
        {"TIT2", true, "Title"},
        {"tit2", true, "Title"},
        {"TYER", true, "Year"},
        {"COMM", true, "Comments"},
        {"WXXX", true, "User defined URL link frame"},
        {"TPE4", true, "Interpreted, remixed, or otherwise modified by"},
        {"APIC", false, ""},
        {"AENC", false, ""},
        {"ZZZZ", false, ""},
        {"TIT", false, ""},
        {"", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        std::string description = "unchanged";
        EXPECT_EQ(FindFrameDescription(c.id, description), c.found);
        if (c.found) {
            EXPECT_EQ(description, c.description);
        }
    }
}

TEST(FrameDescriptions, SortedWithoutDuplicates)
{
    std::set<std::string> seen;
    // Empty sorts before any id, so the first entry passes the strict comparison.
    std::string previous;
    for (const char* entry : FrameDescriptions) {
        const std::string id(entry, 4);
        EXPECT_EQ(entry[4], '=') << entry;
        EXPECT_TRUE(seen.insert(id).second) << id;
        EXPECT_LT(previous, id);
        previous = id;
    }
}
