#pragma once
// The view routine as a decision: from the view state and the loaded archive it
// works out what the window must show, and moves the state on. The window only
// applies the outcome; tests call these functions with hand-built archives.

#include "archive_file.h"
#include "archive_record.h"
#include "view_messages.h"
#include "view_state.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ortin {

// A row of a view: a record of the ring and the slot it was read from.
struct RecordRow {
    RingOffset Slot;
    ArchiveRecord Record;

    friend bool operator==(const RecordRow&, const RecordRow&) = default;
};

struct ViewOutcome {
    // Text for Edit1: the newest record's date-time; set whenever the archive loaded.
    std::optional<std::string> Edit1Text;
    // New caption line for Label1; none when the run writes no caption.
    std::optional<std::string> Caption;
    // The plain view and a date match enable the two step buttons; nothing disables them.
    bool EnableStepButtons = false;
    // The rows handed to the table, newest first, each record with its slot: the 16
    // records of a block, or the 1..992 matches of an entry-number selection. None when
    // the run stopped early, so the table keeps what it showed.
    std::optional<std::vector<RecordRow>> Rows;
    // A message that ends the run; shown after the rest has been applied.
    ViewMessage Message = ViewMessage::None;

    bool reachedTable() const { return Rows.has_value(); }
};

// One run of the view routine on an already loaded archive. Moves `state`'s
// CursorOffset as the chosen view requires and clears the four one-shot flags on
// every path. Mode order: a step flag, then the entry-number selection, then the
// date search, else the plain view of BlocksBack. The archive is never changed:
// a record with a damaged date simply never matches a date search.
ViewOutcome DecideView(ViewState& state, const LoadResult& loaded);

using ArchiveLoader = std::function<LoadResult(const std::string& path)>;

// Loads state.ArchiveFileName afresh and decides the view.
ViewOutcome RunView(ViewState& state, const ArchiveLoader& load = LoadArchive);

// Caption texts, with their exact blanks; the file name and the date as ShownPath shows
// them (a control character escaped), so that a caption is always one line.
std::string PlainCaption(const std::string& fileName);                        // "Архив: файл " + name
std::string DateCaption(const std::string& fileName, const std::string& date); // + "  " + date
std::string EntryCaption(const std::string& fileName, std::int32_t entry);     // + " вход № " + entry
// The step view's caption for the block whose newest record is `first`: with
// "  время: " and its date-time when every field is in range, else the file name alone.
std::string StepCaption(const std::string& fileName, const ArchiveRecord& first);

// The date-search match: Day, Month and Year each 0..99 and, in two-digit form joined
// by full stops, equal to the first eight characters of `searchDate`.
bool MatchesSearchDate(const ArchiveRecord& record, const std::string& searchDate);

// The entry-number selection's test: not blank, EntryNumber == entry, EventCode <= 4.
bool QualifiesForEntry(const ArchiveRecord& record, std::int32_t entry);

}  // namespace ortin
