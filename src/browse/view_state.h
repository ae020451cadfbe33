#pragma once
// The state through which the browsing commands talk to the view routine.
// Every command sets one or two of these through its setter (view_commands.h)
// and runs the routine; the routine clears the four one-shot flags at the end of
// every run.

#include "ring_offset.h"

#include <cstdint>
#include <string>

namespace ortin {

struct ViewState {
    std::string ArchiveFileName;  // native path bytes; empty: no file chosen
    std::int32_t BlocksBack = 0;  // plain view block: 1 newest .. 62 oldest; 0 acts as 1
    std::int32_t EntryFilter = 0; // entry number 1..255 of the entry-number selection
    std::string SearchDate;       // "DD.MM.YY" sought by the date search
    RingOffset CursorOffset;      // the slot the view works at; kept between runs
    std::int32_t RowsShown = 0;   // data rows written by the last table fill

    // One-shot flags, consumed by the next run of the view routine.
    bool StepForward = false;
    bool StepBack = false;
    bool EntryFilterMode = false;
    bool DateSearchPending = false;

    void clearOneShotFlags() { StepForward = StepBack = EntryFilterMode = DateSearchPending = false; }
};

}  // namespace ortin
