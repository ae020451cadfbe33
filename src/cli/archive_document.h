#pragma once
// What ortin4report documents for one archive: the caption line and the chosen
// records with their slots, chosen by the same view routine as the window's, so
// every format lists the window's records under the window's caption.

#include "cli_options.h"

// lib
#include "archive_file.h"
#include "record_texts.h"
#include "view_messages.h"

// Std
#include <optional>
#include <string>
#include <vector>

namespace ortin::cli {

struct DocumentRow {
    RingOffset Slot;       // where the record lies in the ring
    ArchiveRecord Record;  // its eight bytes
    RecordCells Cells;     // its four table texts
};

struct ArchiveDocument {
    std::string Caption;
    std::vector<DocumentRow> Rows;  // in table order: newest first
};

struct DocumentOutcome {
    std::optional<ArchiveDocument> Document;  // none when the view ended with a message
    ViewMessage Failure = ViewMessage::None;  // why, in the window's words
};

// The full path for the caption line, as the window's file dialog gives it: a
// relative argument is taken from the current folder; "." parts are dropped, ".."
// parts are kept (a lexical "a/.." could name another folder through a link).
std::string FullPathFor(const std::string& argument);

// The document of `loaded` for WholeArchive, Block, Entry or Date, with
// `fileName` in the caption. WholeArchive runs the views of the window's
// whole-archive report (block 1, then 61 steps back: the 62 blocks, all 992 slots
// once, newest first; the window's 63rd view only brings the newest block back to
// the table); Block, Entry and Date run the one view the window would. A failed load
// or an empty selection gives the view's message and no document.
DocumentOutcome DocumentArchive(const CliOptions& options, const std::string& fileName, const LoadResult& loaded);

// The document of the whole archive (the default), as above.
DocumentOutcome DocumentWholeArchive(const std::string& fileName, const LoadResult& loaded);

// The header row of every format: the table's header texts.
const RecordCells& DocumentHeaderCells();

}  // namespace ortin::cli

namespace ortin::cli {

enum class SinceNotice {
    None,
    NoOverlap,   // the rings do not overlap: the whole archive is documented
    NothingNew,  // the newest records are those of the previous readout
};

struct SinceDocument {
    DocumentOutcome Outcome;
    SinceNotice Notice = SinceNotice::None;
};

// The records of `loaded` written since the readout `previous` (see since_overlap.h
// for the rule), newest first, under the caption "Архив: файл " + fileName +
// "  новые записи после " + previousName. Rings that do not overlap, or an empty
// previous archive, give the whole-archive document instead (the first with the
// NoOverlap notice). A failed load of `loaded` gives its message.
SinceDocument DocumentSince(const std::string& fileName, const LoadResult& loaded, const std::string& previousName,
                            const LoadResult& previous);

}  // namespace ortin::cli
