// The automatic sort's schedule, on a clock the test sets: when a tick is due, and what a tick does
// with the lists, the sort and the move.
#include "main_schedule.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "Convert.h"

namespace
{
// A date (days since 30 December 1899) with a time of day.
TDateTime At(int day, int hour, int minute, int second, int millisecond = 0)
{
    // TDateTime counts in days, so the time of day is a fraction: At(Day, 12, 0, 0) is 45123.5 and
    // one hour is 1/24.
    return day + EncodeTime(hour, minute, second, millisecond);
}

// The size of the day matters only for rounding: near 45123 a double still resolves less than a
// microsecond, so the rows one millisecond apart stay distinct.
const int Day = 45123;

// Pins the rule down to its edges: a tick is due once now minus lastRun reaches the interval, and
// also whenever now lies before lastRun. Without the second part a clock set back from 12:00 to
// 11:00 would hold the sort up for 70 minutes instead of 10.
TEST(AutoSortDue, IntervalCountsFromTheEndOfTheLastRun)
{
    // Exact arrival must count as due while one millisecond less, about 1.16e-8 of a day, must
    // not, so rounding in these fractions may not tip the answer either way.
    const TDateTime tenMinutes = EncodeTime(0, 10, 0, 0);
    const TDateTime oneHour = EncodeTime(1, 0, 0, 0);
    const struct {
        const char* what;
        TDateTime lastRun;
        TDateTime interval;
        TDateTime now;
        bool due;
    } cases[] = {
        {"one second early", At(Day, 10, 55, 30), tenMinutes, At(Day, 11, 5, 29), false},
        {"one millisecond early", At(Day, 10, 55, 30), tenMinutes, At(Day, 11, 5, 29, 999), false},
        {"exactly on time", At(Day, 10, 55, 30), tenMinutes, At(Day, 11, 5, 30), true},
        {"late", At(Day, 10, 55, 30), tenMinutes, At(Day, 11, 5, 31), true},
        {"before midnight", At(Day, 23, 58, 0), tenMinutes, At(Day, 23, 59, 59), false},
        {"after midnight, early", At(Day, 23, 58, 0), tenMinutes, At(Day + 1, 0, 7, 59), false},
        {"after midnight, on time", At(Day, 23, 58, 0), tenMinutes, At(Day + 1, 0, 8, 0), true},
        {"whole days count", At(Day, 10, 0, 0), tenMinutes, At(Day + 2, 9, 59, 0), true},
        {"an hour, early", At(Day, 12, 0, 0), oneHour, At(Day, 12, 59, 59), false},
        {"an hour, on time", At(Day, 12, 0, 0), oneHour, At(Day, 13, 0, 0), true},
        {"interval zero", At(Day, 12, 0, 0), 0, At(Day, 12, 0, 0), true},
        {"clock set back an hour", At(Day, 12, 0, 0), tenMinutes, At(Day, 11, 0, 0), true},
        {"clock set back a millisecond", At(Day, 12, 0, 0), tenMinutes, At(Day, 11, 59, 59, 999), true},
        {"clock set back a day", At(Day, 0, 5, 0), tenMinutes, At(Day - 1, 23, 0, 0), true},
    };
    for (const auto& c : cases) {
        // All rows share one EXPECT line; the trace names the failing row.
        SCOPED_TRACE(c.what);
        EXPECT_EQ(AutoSortDue(c.now, c.lastRun, c.interval), c.due);
    }
}

// The main window as one tick sees it: a clock that each sort and move moves on, the source
// list's rows and the plan, and a log of the steps run.
class AutoSortTickTest : public ::testing::Test
{
  protected:
    // The members are filled by position: clock, source rows, sort, plan rows, move. The lambdas
    // capture this, so each call sees the fixture's state at that moment, including a plan that
    // the sort has just made.
    TAutoSortSteps Steps()
    {
        return TAutoSortSteps{
            [this] { return Clock; },
            [this] { return SourceRows; },
            [this] {
                // Logged before the throw, so a step that fails still shows as having been
                // started.
                Log.push_back("sort");
                Clock += StepTime;
                if (SortThrows)
                    throw std::runtime_error("sort failed");
                // Reached only when the sort succeeds; a sort that throws leaves the plan as it
                // was.
                PlanRows = SortPlans;
            },
            [this] { return PlanRows; },
            [this] {
                Log.push_back("move");
                Clock += StepTime;
                if (MoveThrows)
                    throw std::runtime_error("move failed");
                // A finished move uses the plan up, while a failed one leaves its rows in place.
                PlanRows = false;
            },
        };
    }

    // The tick writes the time of the run back into LastRun, so successive calls build on one
    // another as timer ticks do.
    void Tick() { AutoSortTick(LastRun, Interval, Busy, Steps()); }

    const TDateTime StepTime = EncodeTime(0, 0, 3, 0);
    const TDateTime Interval = EncodeTime(0, 10, 0, 0);
    // Start must stay declared above LastRun and Clock, because members are initialised in the
    // order of their declaration.
    const TDateTime Start = At(Day, 10, 55, 30);
    TDateTime LastRun = Start;
    TDateTime Clock = Start;
    bool Busy = false;
    bool SourceRows = true;
    bool SortPlans = true;
    bool PlanRows = false;
    bool SortThrows = false;
    bool MoveThrows = false;
    std::vector<std::string> Log;
};

// An empty source list skips the sort but not the move of an earlier plan, and the time is noted
// even when no step ran. A busy program blocks the whole tick, so its time stays at Start although
// 11:30 is long past due.
TEST_F(AutoSortTickTest, EachCaseRunsItsStepsAndNotesTheTimeAfterThem)
{
    using Steps = std::vector<std::string>;
    const struct {
        const char* what;
        TDateTime now;
        bool busy;
        bool sourceRows;
        bool sortPlans;
        bool earlierPlan;
        Steps steps;
        bool noted;
    } cases[] = {
        {"not due", At(Day, 11, 5, 29), false, true, true, false, {}, false},
        {"due: sort, then move the plan",
         At(Day, 11, 5, 30),
         false,
         true,
         true,
         false,
         {"sort", "move"},
         true},
        {"a sort or move runs", At(Day, 11, 30, 0), true, true, true, true, {}, false},
        {"the sort plans nothing", At(Day, 11, 30, 0), false, true, false, false, {"sort"}, true},
        {"empty source list", At(Day, 11, 30, 0), false, false, true, false, {}, true},
        {"empty source list, earlier plan", At(Day, 11, 30, 0), false, false, true, true, {"move"}, true},
        {"clock set back", At(Day, 10, 0, 0), false, true, true, false, {"sort", "move"}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The rows share one fixture object, so everything a tick can change is set anew for each.
        LastRun = Start;
        Clock = c.now;
        Busy = c.busy;
        SourceRows = c.sourceRows;
        SortPlans = c.sortPlans;
        PlanRows = c.earlierPlan;
        Log.clear();
        Tick();
        EXPECT_EQ(Log, c.steps);
        // The time noted is the clock read after the last step.
        const TDateTime expected = c.noted ? c.now + static_cast<double>(c.steps.size()) * StepTime : Start;
        // For the row due at 11:05:30 two steps of 3 seconds give 11:05:36. The tolerance, 1e-9 of
        // a day, is under a tenth of a millisecond.
        EXPECT_NEAR(LastRun, expected, 1e-9);
    }
}

TEST_F(AutoSortTickTest, NextRunIsDueAnIntervalAfterTheEndOfThePreviousOne)
{
    // The run starts at 11:05:30 and ends at 11:05:36, so the next one is due at 11:15:36 and not
    // at 11:15:35.
    Clock = At(Day, 11, 5, 30);
    Tick();
    ASSERT_EQ(Log.size(), 2u);
    EXPECT_NEAR(LastRun, At(Day, 11, 5, 36), 1e-9);
    Clock = At(Day, 11, 15, 35);
    Tick();
    // Counted from the start of the run, 11:15:35 would already have been due and the log would
    // have grown.
    EXPECT_EQ(Log.size(), 2u);
    Clock = At(Day, 11, 15, 36);
    Tick();
    EXPECT_EQ(Log.size(), 4u);
}

// The exception passes through the tick before the time is noted, so a tick one second later is
// due again instead of waiting a whole interval.
TEST_F(AutoSortTickTest, FailingSortOrMoveLeavesTheTimeSoTheNextTickTriesAgain)
{
    Clock = At(Day, 11, 30, 0);
    SortThrows = true;
    EXPECT_THROW(Tick(), std::runtime_error);
    EXPECT_EQ(Log, (std::vector<std::string>{"sort"}));
    EXPECT_EQ(LastRun, Start);

    SortThrows = false;
    MoveThrows = true;
    Clock += EncodeTime(0, 0, 1, 0);
    EXPECT_THROW(Tick(), std::runtime_error);
    // The log is not cleared between ticks: one entry from the first, two from the second, and two
    // more from the last make five.
    EXPECT_EQ(Log, (std::vector<std::string>{"sort", "sort", "move"}));
    EXPECT_EQ(LastRun, Start);

    MoveThrows = false;
    Clock += EncodeTime(0, 0, 1, 0);
    Tick();
    EXPECT_EQ(Log.size(), 5u);
    EXPECT_NEAR(LastRun, Clock, 1e-9);
}
} // namespace
