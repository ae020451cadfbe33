#pragma once
// What each browsing command asks of the next run of the view routine (DecideView),
// set in the view state. The window's buttons and boxes, ortin4report's selections and
// the whole-archive report all set the state through these, so that one command means
// the same wherever it is given. None of them runs the routine.

#include "view_state.h"

#include <cstdint>
#include <string>

namespace ortin {

// The plain view of block `blocksBack`: 1 the newest ("Последняя запись", --block 1,
// the whole-archive report's first view), 62 the oldest ("Начало архива"); 0 acts as 1.
// Drops an entry selection not yet run.
void SetBlockView(ViewState& state, std::int32_t blocksBack);

// The block before the one shown, towards the oldest records ("<<  к началу", each
// further view of the whole-archive report). Drops an entry selection not yet run.
void SetStepBack(ViewState& state);

// The block after the one shown, towards the newest records (" к концу  >>"). Drops an
// entry selection not yet run.
void SetStepForward(ViewState& state);

// The events of entry `entry`, 1 to 255 (a number typed into the entry box, --entry).
void SetEntrySelection(ViewState& state, std::int32_t entry);

// The block that starts with the newest record of `date`, "DD.MM.YY" (a day picked in
// the date picker, --date). Leaves an entry selection not yet run as it is: that one
// comes first.
void SetDateSearch(ViewState& state, std::string date);

// Drops an entry selection not yet run ("Показать с заданной даты", which only offers
// the date picker).
void DropEntrySelection(ViewState& state);

}  // namespace ortin
