// The sort's matching of keys against folders and the check of proposed folder names.
#include "main_plan.h"

#include "Convert.h"
#include "main_artist.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace
{

// Checks three pieces of the sort's rules without a window: which folder names are acceptable,
// which keys name an mp3 file, and how a key is matched against folders. The matcher tests share a
// fixture that builds a matcher over a made-up folder list, feeds it one key at a time and
// collects the folders it reports and the names it proposes. Abort, percentage and message pumping
// are plain members of the fixture, so a test can change them before or during a match. No folder
// is created on disk.
TEST(IsValidFolderName, TakesPlainNamesOnly)
{
    // Valid and invalid names sit close together on purpose: COM10 and LPT pass while COM1 and
    // lpt9.txt do not. A device name is refused in either case and also with an extension behind
    // it, even with a blank before the dot.
    const struct {
        const wchar_t* name;
        bool valid;
    } cases[] = {
        {L"MARA", true},
        {L"LENA VORN", true},
        {L"AC.DC", true},
        {L"CONSOLE", true},
        {L"NULL", true},
        {L"COM10", true},
        {L"LPT", true},
        {L"BJ\u00D6RK", true},
        {L"", false},
        {L"A/B", false},
        {L"A\\B", false},
        {L"..\\UP", false},
        {L"C:", false},
        {L"WHAT?", false},
        {L"STAR*", false},
        {L"A|B", false},
        {L"<A>", false},
        {L"SAY \"HI\"", false},
        {L"TAB\tNAME", false},
        {L"MARA.", false},
        {L"MARA ", false},
        {L".", false},
        {L"..", false},
        {L"CON", false},
        {L"con", false},
        {L"Nul", false},
        {L"AUX.MP3", false},
        {L"NUL .TXT", false},
        {L"COM1", false},
        {L"lpt9.txt", false},
        {L"CONOUT$", false},
        {L"COM\u00B9", false},
        // A name whose 8-bit form holds a byte 0x5C in a two-byte character (code page 932).
        {L"\u8868\u984C", true},
    };
    for (const auto& c : cases) {
        // Names the failing case, since all cases share one expectation line.
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.name)));
        EXPECT_EQ(IsValidFolderName(c.name), c.valid);
    }
}

TEST(NamesMp3File, FindsTheExtensionInAnyCase)
{
    EXPECT_TRUE(NamesMp3File(L"MARA.MP3"));
    // The extension counts in the middle of a key too, not just at its end.
    EXPECT_TRUE(NamesMp3File(L"mara.mp3 live"));
    EXPECT_FALSE(NamesMp3File(L"MARA MP3"));
    EXPECT_FALSE(NamesMp3File(L"MARA"));
}

// One matcher run over folders below a root, recording what it reports.
class PlanMatch : public ::testing::Test
{
  protected:
    // Builds two lists that share their index: the full path and the part below the root. The
    // index reported to Rows is a position in them. Rows and Proposed are not cleared here, so
    // results from an earlier matcher stay.
    void SetFolders(const std::vector<std::wstring>& below, std::wstring root = L"D:\\Music")
    {
        std::vector<std::wstring> captions;
        for (const auto& name : below)
            captions.push_back(root + L"\\" + name);
        Matcher = std::make_unique<TPlanMatcher>(captions, below);
        Matcher->SetRoot(root);
    }
    // Appends to Rows and Proposed, so a second call adds to the first one's results unless the
    // test clears them. The result is false when the abort flag stopped the row.
    bool Match(const std::wstring& key)
    {
        return Matcher->MatchKey(
            key, Host, [this](int folder, double value) { Rows.emplace_back(folder, value); },
            [this](const std::wstring& name) { Proposed.push_back(name); });
    }

    bool Abort = false;
    std::uint8_t Percentage = 37;
    int Pumps = 0;
    // Starts as a function that does nothing, because calling an empty std::function throws.
    std::function<void()> OnPump = [] {};
    // Declared after the members it uses, as members are initialized in this order. Tests change
    // Abort and Percentage after the host is built and expect the matcher to see the new values.
    // Pumps is raised before OnPump runs, so the hook's count includes the current call.
    TPlanHost Host{[this] {
                       ++Pumps;
                       OnPump();
                   },
                   Abort, Percentage};
    std::unique_ptr<TPlanMatcher> Matcher;
    std::vector<std::pair<int, double>> Rows;
    std::vector<std::wstring> Proposed;
};

TEST_F(PlanMatch, PercentagesOfTheWorkedExamples)
{
    SetFolders({L"Amra", L"Harbor", L"Mara", L"Mara\\Live"});
    ASSERT_TRUE(Match(L"HARBOUR"));
    ASSERT_EQ(Rows.size(), 1u);
    EXPECT_EQ(Rows[0].first, 1);
    // Compared as text with 15 significant digits, the form in which the plan list shows it.
    EXPECT_EQ(FloatToStr(Rows[0].second), "66.6666666666667");

    // Match appends, so without this the HARBOUR row would still be at index 0.
    Rows.clear();
    ASSERT_TRUE(Match(L"MARA"));
    // Amra and Mara reach 37; the folder one level deeper scores 0.
    ASSERT_EQ(Rows.size(), 2u);
    EXPECT_EQ(Rows[0].first, 0);
    EXPECT_EQ(FloatToStr(Rows[0].second), "61.25");
    EXPECT_EQ(Rows[1].first, 2);
    EXPECT_EQ(FloatToStr(Rows[1].second), "100");
    EXPECT_TRUE(Proposed.empty());
}

TEST_F(PlanMatch, KeysOfThreeCharactersTakeNoPart)
{
    SetFolders({L"ABC", L"ABCD"});
    // With 0 every score is enough, so the missing rows for ABC can come only from its length. The
    // pump count of 0 shows that the folders are not even walked.
    Percentage = 0;
    EXPECT_TRUE(Match(L"ABC"));
    EXPECT_TRUE(Rows.empty());
    EXPECT_EQ(Pumps, 0);
    EXPECT_TRUE(Match(L"ABCD"));
    EXPECT_EQ(Rows.size(), 2u);
}

TEST_F(PlanMatch, PercentageZeroMatchesEveryFolderAndProposesNothing)
{
    SetFolders({L"Amra", L"Tides", L"Zzzz"});
    Percentage = 0;
    Match(L"QQQQ");
    // Three folders give three rows, however little they resemble the key.
    EXPECT_EQ(Rows.size(), 3u);
    EXPECT_TRUE(Proposed.empty());
}

TEST_F(PlanMatch, ScoreEqualToTheSettingMatchesAndStillAllowsAProposal)
{
    // 100 reaches 100 for the plan, but is not above it for the proposal test.
    SetFolders({L"Mara", L"Tides"});
    Percentage = 100;
    Match(L"MARA");
    ASSERT_EQ(Rows.size(), 1u);
    EXPECT_EQ(Rows[0].first, 0);
    EXPECT_EQ(Proposed, std::vector<std::wstring>{L"MARA"});
}

TEST_F(PlanMatch, NoProposalWhenAnyFolderScoresAbove)
{
    SetFolders({L"Mara", L"Tides"});
    Match(L"MARA");
    EXPECT_EQ(Rows.size(), 1u);
    EXPECT_TRUE(Proposed.empty());

    // Proposed still holds whatever the MARA run left, so the exact comparison below also confirms
    // that MARA added nothing.
    Match(L"KESTREL");
    EXPECT_EQ(Proposed, std::vector<std::wstring>{L"KESTREL"});
}

TEST_F(PlanMatch, KeysNamingAnMp3FileAreProposedOnlyWithoutFolders)
{
    SetFolders({L"Tides"});
    Match(L"MARA.MP3");
    EXPECT_TRUE(Proposed.empty());

    SetFolders({});
    Match(L"MARA.MP3");
    // Three characters are too few even when there is no folder at all, so only the mp3 name is
    // proposed.
    Match(L"ABC");
    EXPECT_EQ(Proposed, std::vector<std::wstring>{L"MARA.MP3"});
    EXPECT_TRUE(Rows.empty());
}

TEST_F(PlanMatch, ProposalTestComparesTheListedFirstCells)
{
    // The plan compares the path below the current root; the proposal test the cell the list shows.
    Matcher = std::make_unique<TPlanMatcher>(std::vector<std::wstring>{L"D:\\Music\\Zzzz"},
                                             std::vector<std::wstring>{L"Mara"});
    // The two lists disagree here: the path gives Zzzz, which earns no row, while the shown cell
    // Mara scores 100, above 37, and so blocks the proposal.
    Matcher->SetRoot(L"D:\\Music");
    Match(L"MARA");
    EXPECT_TRUE(Rows.empty());
    EXPECT_TRUE(Proposed.empty());
}

TEST_F(PlanMatch, ProposalNameIsTheKeyNormalizedAgain)
{
    SetFolders({L"Tides"});
    Match(L"KESTREL & CO");
    // The part from the ampersand on is dropped, so the proposed name differs from the key passed
    // in.
    EXPECT_EQ(Proposed, std::vector<std::wstring>{L"KESTREL"});
}

TEST_F(PlanMatch, PathsBelowARootEndingWithABackslash)
{
    Matcher = std::make_unique<TPlanMatcher>(std::vector<std::wstring>{L"C:\\Mara"},
                                             std::vector<std::wstring>{L"Mara"});
    // Built by hand because SetFolders would put a second backslash after this root. Cutting one
    // character more than the root's three would leave "ara" and the score would fall below 100.
    Matcher->SetRoot(L"C:\\");
    Match(L"MARA");
    ASSERT_EQ(Rows.size(), 1u);
    EXPECT_EQ(Rows[0].second, 100.0);
}

TEST_F(PlanMatch, RootGivenStaysWhileMessagesRun)
{
    SetFolders({L"Tides", L"Mara"});
    // Messages run at every folder while the row is matched (a handler may point the destination
    // box elsewhere meanwhile); the folders are still compared below the root given.
    Match(L"MARA");
    EXPECT_GE(Pumps, 3);
    ASSERT_EQ(Rows.size(), 1u);
    EXPECT_EQ(Rows[0].first, 1);
    EXPECT_EQ(Rows[0].second, 100.0);
}

TEST_F(PlanMatch, AbortEndsTheRowWithTheRowsSoFar)
{
    SetFolders({L"Mara", L"Mara", L"Mara"});
    // The flag goes up at the second pump. All three folders would match, so a single row shows
    // that the matching stopped after the first.
    OnPump = [this] { Abort = Pumps >= 2; };
    EXPECT_FALSE(Match(L"MARA"));
    EXPECT_EQ(Rows.size(), 1u);
}

TEST_F(PlanMatch, AbortBeforeTheRowMatchesNothing)
{
    SetFolders({L"Mara"});
    Abort = true;
    EXPECT_FALSE(Match(L"MARA"));
    EXPECT_TRUE(Rows.empty());
}

TEST_F(PlanMatch, ReusedValuesEqualFreshOnes)
{
    // Many folders around the setting: the answers with the proposal test's reuse equal a plain
    // comparison of each pair.
    std::vector<std::wstring> names = {L"Mara", L"Amra", L"Marta", L"Harbor", L"Maraa", L"Tides", L"Ram"};
    SetFolders(names);
    Percentage = 50;
    Match(L"MARA");
    std::vector<std::pair<int, double>> expected;
    for (int i = 0; i < static_cast<int>(names.size()); ++i) {
        // Scores each pair directly and keeps those at or above the setting, in folder order. The
        // comparison below is exact, so a reused value has to be the same double and not just a
        // close one.
        const double value = ComparePercentage(L"MARA", names[static_cast<size_t>(i)]);
        if (value >= 50)
            expected.emplace_back(i, value);
    }
    EXPECT_EQ(Rows, expected);
}

} // namespace
