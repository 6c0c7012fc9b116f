// The automatic sort's schedule: when a tick of the timer is due, and what a tick does. No window
// here: the main window hands in its clock, its lists and its sort and move, so the rule builds
// and is tested on its own.
#pragma once

#include <functional>

#include "Convert.h"

// True when the automatic sort is due at now: interval or more has passed since lastRun. Both
// clock readings are dates with times; the interval is a time of day taken as a span. Counted in
// whole milliseconds, so a run that ended at 10:55:30 is due again at 11:05:30 exactly. A clock
// set back behind lastRun (a time-zone or daylight-saving change, a correction) counts as due:
// otherwise the sort would stop until the clock caught up.
bool AutoSortDue(TDateTime now, TDateTime lastRun, TDateTime interval);

// What one tick works with.
struct TAutoSortSteps {
    // The current date and time.
    std::function<TDateTime()> Now;
    // The source list holds at least one row, as the last refresh left it.
    std::function<bool()> SourceHasRows;
    // "Start sort"; it refreshes both lists itself.
    std::function<void()> Sort;
    // "Move files" is enabled: the plan holds something to move.
    std::function<bool()> MoveEnabled;
    // "Move files".
    std::function<void()> Move;
};

// One tick of the automatic sort. While busy (a sort or a move runs, started by the timer or by
// the user) it starts nothing. When due, it sorts if the source list has rows, moves if "Move
// files" is then enabled (also when it did not sort: an earlier plan is carried out), and sets
// lastRun to the clock read after that, also when it did neither. An exception from the sort or
// the move ends the tick before lastRun is set, so the next tick tries again.
void AutoSortTick(TDateTime& lastRun, TDateTime interval, bool busy, const TAutoSortSteps& steps);
