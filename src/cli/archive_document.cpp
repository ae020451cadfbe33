/*
 * Turns an archive into a document of a caption and rows with their slots. Most selections run
 * DecideView on a ViewState of their own, just as the window's commands do, and a view that stops
 * before the table becomes a failure with its message. The whole archive is a chain of step-back
 * views on one state, whose cursor carries the position from view to view. DocumentSince reads its
 * rows straight from the image instead, as many as FindOverlap finds new.
 */
#include "archive_document.h"

#include "since_overlap.h"

// lib
#include "table_texts.h"
#include "utf8_path.h"
#include "view_routine.h"

// Std
#include <filesystem>

namespace ortin::cli {

namespace {

constexpr auto kBlockSteps = static_cast<std::int64_t>(kBlockRecords);
constexpr std::string_view kSinceSeparator = "  новые записи после ";

DocumentRow rowAt(RingOffset slot, const ArchiveRecord& record)
{
    return DocumentRow{slot, record, RecordCellTexts(record)};
}

// Appends the block a view has just filled: its first record lies 16 steps
// forward of where the view left the cursor.
void appendBlock(std::vector<DocumentRow>& rows, const ViewState& state, const std::vector<ArchiveRecord>& block)
{
    RingOffset slot = state.CursorOffset.stepForward(kBlockSteps);
    for (const auto& record : block) {
        rows.push_back(rowAt(slot, record));
        slot = slot.stepBack();
    }
}

// The slots of an entry-number selection: the qualifying records from the newest back.
void appendEntryMatches(std::vector<DocumentRow>& rows, const LoadResult& loaded, std::int32_t entry,
                        const std::vector<ArchiveRecord>& matches)
{
    RingOffset slot = loaded.Image.newestOffset();
    auto next = matches.begin();
    // Repeats the walk and the test of the selection itself, so the matches come up in the same
    // order. The bound of one turn ends the loop in any case.
    for (std::size_t walked = 0; walked < kRingRecords && next != matches.end(); ++walked) {
        const ArchiveRecord record = loaded.Image.recordAt(slot);
        if (QualifiesForEntry(record, entry)) {
            rows.push_back(rowAt(slot, *next));
            ++next;
        }
        slot = slot.stepBack();
    }
}

DocumentOutcome failed(ViewMessage message)
{
    DocumentOutcome outcome;
    outcome.Failure = message;
    return outcome;
}

}  // namespace

std::string FullPathFor(const std::string& argument)
{
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path absolute = fs::absolute(PathFromUtf8(argument), error);
    // When no absolute path can be formed, the argument is returned as given.
    if (error)
        return argument;
    fs::path full;
    for (const auto& part : absolute) {
        // Only "." parts are dropped: in /data, "./a/../b" becomes "/data/a/../b". Removing ".."
        // as text could name another file where "a" is a symbolic link.
        if (part != ".")
            full /= part;
    }
    // The size test below keeps a lone root separator from being cut to nothing.
    std::string text = Utf8OfPath(full);
    // A trailing "/." leaves an empty last part behind.
    if (text.size() > 1 && text.back() == static_cast<char>(fs::path::preferred_separator))
        text.pop_back();
    return text;
}

const RecordCells& DocumentHeaderCells() { return TableHeaderCells(); }

DocumentOutcome DocumentWholeArchive(const std::string& fileName, const LoadResult& loaded)
{
    ViewState state;
    state.ArchiveFileName = fileName;
    // Starts at the newest block; the view leaves the cursor just older than it, where the first
    // step back goes on.
    state.BlocksBack = 1;
    ViewOutcome view = DecideView(state, loaded);
    if (!view.reachedTable())
        return failed(view.Message);

    ArchiveDocument document;
    // Taken before later views replace this one, so the document gets the plain caption and not a
    // step view's time.
    document.Caption = view.Caption.value_or(std::string());
    document.Rows.reserve(kRingRecords);
    for (int pass = 0; pass < kBlockCount; ++pass) {
        appendBlock(document.Rows, state, *view.Rows);
        if (pass + 1 == kBlockCount)
            break;  // the window's 63rd view only brings the newest block back
        // DecideView clears the flag in each run, so it has to be set again for each pass.
        state.StepBack = true;
        view = DecideView(state, loaded);
        if (!view.reachedTable())
            return failed(view.Message);
    }
    DocumentOutcome outcome;
    outcome.Document = std::move(document);
    return outcome;
}

DocumentOutcome DocumentArchive(const CliOptions& options, const std::string& fileName, const LoadResult& loaded)
{
    if (options.Mode == Selection::WholeArchive)
        return DocumentWholeArchive(fileName, loaded);

    ViewState state;
    state.ArchiveFileName = fileName;
    switch (options.Mode) {
    case Selection::Block:
        state.BlocksBack = options.Block;
        break;
    case Selection::Entry:
        state.EntryFilter = options.Entry;
        state.EntryFilterMode = true;
        break;
    case Selection::Date:
        state.SearchDate = options.Date;
        state.DateSearchPending = true;
        break;
    default:
        return DocumentWholeArchive(fileName, loaded);
    }
    const ViewOutcome view = DecideView(state, loaded);
    // An entry without events or a date that is not found ends here, with the view's message.
    if (!view.reachedTable())
        return failed(view.Message);

    ArchiveDocument document;
    document.Caption = view.Caption.value_or(std::string());
    // An entry selection leaves the cursor on the newest record, not behind a block, so the slot
    // arithmetic of appendBlock would not fit it.
    if (options.Mode == Selection::Entry)
        appendEntryMatches(document.Rows, loaded, options.Entry, *view.Rows);
    else
        appendBlock(document.Rows, state, *view.Rows);
    DocumentOutcome outcome;
    outcome.Document = std::move(document);
    return outcome;
}

SinceDocument DocumentSince(const std::string& fileName, const LoadResult& loaded, const std::string& previousName,
                            const LoadResult& previous)
{
    SinceDocument since;
    // With either archive not loaded there is nothing to compare. The whole document is given
    // without a notice, or the failure message if the current archive is the one that did not
    // load.
    if (loaded.Outcome != LoadOutcome::Loaded || previous.Outcome != LoadOutcome::Loaded) {
        since.Outcome = DocumentWholeArchive(fileName, loaded);
        return since;
    }
    const auto overlap = FindOverlap(previous.Image, loaded.Image);
    // Without a common stretch it cannot be told which records are new, so all are given and the
    // notice says why.
    if (!overlap) {
        since.Outcome = DocumentWholeArchive(fileName, loaded);
        since.Notice = SinceNotice::NoOverlap;
        return since;
    }
    ArchiveDocument document;
    document.Caption = PlainCaption(fileName) + std::string(kSinceSeparator) + previousName;
    document.Rows.reserve(overlap->NewRecords);
    RingOffset slot = loaded.Image.newestOffset();
    for (std::size_t i = 0; i < overlap->NewRecords; ++i) {
        document.Rows.push_back(rowAt(slot, loaded.Image.recordAt(slot)));
        slot = slot.stepBack();
    }
    // Nothing new is still a success: a document with a caption and no rows. The test must come
    // before the move below, which gives the rows away.
    if (document.Rows.empty())
        since.Notice = SinceNotice::NothingNew;
    since.Outcome.Document = std::move(document);
    return since;
}

}  // namespace ortin::cli
