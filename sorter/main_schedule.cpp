/*
 * Decides whether a timer tick is due, then runs sort and move in that order.
 */
#include "main_schedule.h"

#include <cmath>
#include <cstdint>

namespace
{
std::int64_t Milliseconds(TDateTime span)
{
    // TDateTime counts days of 86400000 ms; rounding makes ten minutes, stored as an inexact
    // fraction, exactly 600000.
    return static_cast<std::int64_t>(std::llround(span * 86400000.0));
}
} // namespace

bool AutoSortDue(TDateTime now, TDateTime lastRun, TDateTime interval)
{
    const std::int64_t elapsed = Milliseconds(now - lastRun);
    return elapsed < 0 || elapsed >= Milliseconds(interval);
}

void AutoSortTick(TDateTime& lastRun, TDateTime interval, bool busy, const TAutoSortSteps& steps)
{
    if (busy || !AutoSortDue(steps.Now(), lastRun, interval))
        return;
    if (steps.SourceHasRows())
        steps.Sort();
    if (steps.MoveEnabled())
        steps.Move();
    lastRun = steps.Now();
}
