// The automatic sort: each tick of AutoTimer runs the sort and the move once the interval has
// passed since the last automatic run (the rule is in main_schedule.h).
#include "main.h"

#include "main_schedule.h"
#include "main_settings.h"
#include "main_state.h"

void TfrmMain::AutoTimerTimer(TObject* Sender)
{
    // SortBusy: ticks keep coming while a sort or move lets pending messages run; none of them
    // may start a run inside it.
    AutoSortTick(LastAutoSort, AutoTime, SortBusy,
                 TAutoSortSteps{[] { return Now(); }, [this] { return ListSource->Count() > 0; },
                                [this, Sender] { btnSorterenClick(Sender); },
                                [this] { return btnVerplaats->Enabled(); },
                                [this, Sender] { btnVerplaatsClick(Sender); }});
}
