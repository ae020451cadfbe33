/*
 * Setters that only write fields of the view state; a flag they raise waits there until DecideView
 * acts on it and clears it.
 */
#include "view_commands.h"

#include <utility>

namespace ortin {

void SetBlockView(ViewState& state, std::int32_t blocksBack)
{
    // DecideView tests the selection before the plain view, so a flag left set would hide the
    // block.
    state.EntryFilterMode = false;
    state.BlocksBack = blocksBack;
}

void SetStepBack(ViewState& state)
{
    state.EntryFilterMode = false;
    state.StepBack = true;
}

void SetStepForward(ViewState& state)
{
    state.EntryFilterMode = false;
    state.StepForward = true;
}

void SetEntrySelection(ViewState& state, std::int32_t entry)
{
    state.EntryFilter = entry;
    state.EntryFilterMode = true;
}

void SetDateSearch(ViewState& state, std::string date)
{
    state.SearchDate = std::move(date);
    state.DateSearchPending = true;
}

void DropEntrySelection(ViewState& state) { state.EntryFilterMode = false; }

}  // namespace ortin
