// Fuzz target: an archive file's bytes followed by a short script of browsing
// commands. The archive is loaded (from memory, and now and then from a real file,
// which must load the same), then the commands run the view routine in every mode
// (block, step, entry number, date) and compose reports from what it shows. Besides
// crashes and sanitizer findings, a broken promise of the core aborts the run.
//
// Input layout: the last two bytes give the archive's length (the last one its
// high byte), the archive's bytes come from the front, and the commands' settings
// are read backwards from just before the length. A real archive file followed
// by a few settings bytes and its length makes a seed.

// lib
#include "archive_file.h"
#include "record_texts.h"
#include "report_text.h"
#include "table_texts.h"
#include "view_routine.h"

// Std
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <fuzzer/FuzzedDataProvider.h>

namespace {

using namespace ortin;

// Abort rather than an exception or a return value, so that libFuzzer treats the input as a crash
// and keeps it. Unlike assert, the test also stays on in builds with NDEBUG.
void require(bool holds, const char* promise)
{
    if (!holds) {
        std::fprintf(stderr, "broken promise: %s\n", promise);
        std::abort();
    }
}

// Takes the number of continuation bytes from each lead byte and then tests that they are there.
// D0 94, for example, is a lead with a tail of 1, so i moves on by 2. C0 and C1 are refused
// because they could only start overlong forms, and leads above F4 because they lie past U+10FFFF.
bool isUtf8(const std::string& text)
{
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t tail = 0;
        if (lead < 0x80)
            tail = 0;
        else if ((lead & 0xE0) == 0xC0 && lead >= 0xC2)
            tail = 1;
        else if ((lead & 0xF0) == 0xE0)
            tail = 2;
        else if ((lead & 0xF8) == 0xF0 && lead <= 0xF4)
            tail = 3;
        else
            return false;
        // A sequence cut off by the end of the text: a two-byte lead at i = 4 in a text of 5 bytes
        // gives 4 + 1 >= 5. This test must come before the loop, which reads text[i + k].
        if (i + tail >= text.size())
            return false;
        for (std::size_t k = 1; k <= tail; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80)
                return false;
        i += tail + 1;
    }
    return true;
}

bool allFieldsTwoDigits(const ArchiveRecord& r)
{
    return r.Hours <= 99 && r.Minutes <= 99 && r.Seconds <= 99 && r.Day <= 99 && r.Month <= 99 && r.Year <= 99;
}

bool allFieldsNoValue(const ArchiveRecord& r)
{
    return r.Hours == 255 && r.Minutes == 255 && r.Seconds == 255 && r.Day == 255 && r.Month == 255
        && r.Year == 255;
}

// Checks only the length, so it needs no second formatter here. Two-digit fields give 8 characters
// of time, a space and 8 of date, 17 in all; an hour of 100 makes that 18. Six 255s must be tested
// first, since they would otherwise fall into the last case, which wants a long text.
void checkDateTimeText(const ArchiveRecord& r, const std::string& text)
{
    if (allFieldsNoValue(r))
        require(text.empty(), "the date-time text of six 255s is empty");
    else if (allFieldsTwoDigits(r))
        require(text.size() == 17, "the date-time text of two-digit fields has 17 characters");
    else
        require(text.size() > 17, "a field of 100 or more widens the date-time text");
}

// The cells are event, entry, time and date, in that order. The incorrect code is tested before
// blankness, so such a record is held to its own rule whatever its other fields are. For an
// ordinary event the date cell is left open: it may be empty or not.
void checkCells(const ArchiveRecord& r, const RecordCells& cells)
{
    for (const auto& cell : cells)
        require(isUtf8(cell), "cell texts are UTF-8");
    if (r.EventCode == kIncorrectEvent)
        require(!cells[0].empty() && cells[1].empty() && cells[2].empty() && cells[3].empty(),
                "an incorrect record shows its text and three empty cells");
    else if (IsBlankRecord(r))
        require(cells == RecordCells{}, "a blank record shows four empty cells");
    else
        require(!cells[0].empty() && !cells[1].empty() && !cells[2].empty(),
                "an event record always shows its event, entry and time cells");
}

// The texts the table and a report take from the rows, checked as they would be read.
void readRows(const std::string& caption, const std::vector<ArchiveRecord>& rows)
{
    const auto texts = TableRowTexts(rows);
    require(texts.size() == rows.size(), "one row of texts per record");
    for (std::size_t i = 0; i < rows.size(); ++i) {
        require(texts[i] == RecordCellTexts(rows[i]), "the table uses the one formatter");
        checkCells(rows[i], texts[i]);
    }
    const auto lines = TableReportLines(caption, TableHeaderCells(), texts);
    require(lines.size() == rows.size() + 4, "a report has its caption, two empty lines and its header");
    // Each line is counted with one line feed, and then one is taken off, because the last line
    // has none. Lines "ab" and "c" count 3 + 2 = 5, and the joined text "ab\nc" has 4 characters.
    std::size_t total = 0;
    for (const auto& line : lines)
        total += line.size() + 1;
    require(JoinReportLines(lines).size() == total - 1, "joined lines have a line feed between each two");
}

// The run of a view on a loaded archive, before and after.
void checkView(const ViewState& before, const ViewState& after, const LoadResult& loaded, const ViewOutcome& view)
{
    require(!after.StepForward && !after.StepBack && !after.EntryFilterMode && !after.DateSearchPending,
            "every run clears the four one-shot flags");
    const std::int32_t cursor = after.CursorOffset.bytes();
    // The ring has 992 records of 8 bytes, 7936 bytes in all, so the last slot begins at 991 * 8 =
    // 7928.
    require(cursor >= 0 && cursor <= 7928 && cursor % 8 == 0, "the cursor stays on a slot of the ring");

    if (loaded.Outcome != LoadOutcome::Loaded) {
        require(!view.Rows && !view.Caption && !view.Edit1Text && !view.EnableStepButtons,
                "a failed load changes nothing in the window");
        require(view.Message == MessageFor(loaded.Outcome), "a failed load shows its message");
        require(after.CursorOffset == before.CursorOffset, "a failed load keeps the cursor");
        return;
    }

    const ArchiveRecord newest = loaded.Image.recordAt(loaded.NewestOffset);
    // This holds for every loaded archive, even when the view then stops early, so it is checked
    // before the rows. It also proves that Edit1Text is set, which the dereference below relies
    // on.
    require(view.Edit1Text == FormatRecordDateTime(newest), "Edit1 shows the newest record's date-time");
    checkDateTimeText(newest, *view.Edit1Text);

    if (!view.Rows) {
        require(view.Message == ViewMessage::DateNotFound || view.Message == ViewMessage::NoEvents,
                "a loaded archive stops early only for a date or an entry without records");
        require(!view.Caption && !view.EnableStepButtons, "a view stopped early writes no caption");
        require(after.CursorOffset == loaded.NewestOffset, "a view stopped early leaves the cursor at the newest");
        return;
    }
    require(view.Message == ViewMessage::None, "a view that reaches the table has no message");
    require(view.Caption.has_value() && view.Caption->starts_with(PlainCaption(before.ArchiveFileName)),
            "every caption starts with the file name");

    const auto& rows = *view.Rows;
    // The step flags win over the entry filter: when both were set, the run must give a block and
    // not a selection.
    const bool stepView = before.StepForward || before.StepBack;
    if (!stepView && before.EntryFilterMode) {
        require(!rows.empty() && rows.size() <= kRingRecords, "an entry selection shows 1 to 992 records");
        for (const auto& r : rows)
            require(QualifiesForEntry(r, before.EntryFilter), "an entry selection shows only its entry's events");
        require(after.CursorOffset == loaded.NewestOffset, "an entry selection leaves the cursor at the newest");
        require(!view.EnableStepButtons, "an entry selection leaves the step buttons alone");
    } else {
        require(rows.size() == kBlockRecords, "a block view shows 16 records");
        // The block is the ring walked back from its first record to just before the cursor.
        for (std::size_t k = 0; k < kBlockRecords; ++k)
            require(rows[k] == loaded.Image.recordAt(after.CursorOffset.stepForward(
                                   static_cast<std::int64_t>(kBlockRecords - k))),
                    "a block is 16 consecutive records, newest first, ending before the cursor");
        if (stepView)
            require(!view.EnableStepButtons, "a step view leaves the step buttons alone");
        else
            require(view.EnableStepButtons, "a plain view and a date match enable the step buttons");
    }
    readRows(*view.Caption, rows);
}

// Expects the state as the report left it, because the cursor is part of the promise. With the
// newest record at slot 100 the cursor must end at slot 84, as if the first block had just been
// viewed.
void checkWholeReport(const ViewState& after, const LoadResult& loaded, const WholeArchiveReport& report)
{
    if (!report.complete()) {
        require(report.Lines.empty(), "a failed report has no lines");
        return;
    }
    require(loaded.Outcome == LoadOutcome::Loaded, "a report is complete only for a loaded archive");
    require(report.Lines.size() == kWholeArchiveReportLines, "the whole archive is 996 lines");
    require(report.Lines[0] == PlainCaption(after.ArchiveFileName), "the report's caption is the plain view's");
    require(report.Lines[1].empty() && report.Lines[2].empty(), "two empty lines follow the caption");
    require(report.Lines[kReportHeaderLine] == ReportLine(TableHeaderCells()), "the header line is at index 3");
    for (std::size_t k = 0; k < kRingRecords; ++k)
        require(report.Lines[4 + k]
                    == ReportLine(RecordCellTexts(
                        loaded.Image.recordAt(loaded.NewestOffset.stepBack(static_cast<std::int64_t>(k))))),
                "the report walks the whole ring back from the newest record");
    require(report.LastShownView && report.LastShownView->Rows, "a complete report leaves a view to show");
    require(after.CursorOffset == loaded.NewestOffset.stepBack(static_cast<std::int64_t>(kBlockRecords)),
            "after a report a step back goes on with the second block");
}

// A file that holds the archive's bytes, for the loading from disk.
class ScratchFile {
public:
    // mkdtemp replaces the X's inside the string itself, so the pattern must be a writable copy.
    // If it fails, path_ stays empty, and that is how the caller learns there is no folder to use.
    ScratchFile()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "ortin-fuzz-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr) {
            dir_ = pattern;
            path_ = (dir_ / "archive.dat").string();
        }
    }
    ~ScratchFile()
    {
        // The overload with an error code keeps a failed removal from throwing out of the
        // destructor.
        std::error_code ignored;
        if (!dir_.empty())
            std::filesystem::remove_all(dir_, ignored);
    }
    // The object owns its folder: a copy would remove it while the other one still used it.
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;

    bool write(const std::vector<std::uint8_t>& bytes) const
    {
        // The same path serves one input after another, so the old content is truncated; otherwise
        // a shorter archive would keep the tail of a longer one. Binary mode keeps bytes from
        // being translated as line ends.
        std::ofstream out(path_, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return static_cast<bool>(out);
    }
    std::vector<std::uint8_t> read() const
    {
        std::ifstream in(path_, std::ios::binary);
        // The empty braces are the end-of-stream iterator, so the vector takes everything up to
        // the end of the file.
        return {std::istreambuf_iterator<char>(in), {}};
    }
    const std::string& path() const { return path_; }

private:
    std::filesystem::path dir_;
    std::string path_;
};

void checkFileLoad(const std::vector<std::uint8_t>& bytes, const LoadResult& fromMemory)
{
    // Static, so one folder is made on first use and serves all later inputs of the process.
    // Without a folder or a successful write the comparison is skipped, since that says nothing
    // about the core.
    static ScratchFile file;
    if (file.path().empty() || !file.write(bytes))
        return;
    const LoadResult fromFile = LoadArchive(file.path());
    require(fromFile.Outcome == fromMemory.Outcome, "a file loads as its bytes do");
    if (fromFile.Outcome == LoadOutcome::Loaded)
        require(fromFile.Image.Ring == fromMemory.Image.Ring && fromFile.Image.WriteOffset == fromMemory.Image.WriteOffset
                    && fromFile.NewestOffset == fromMemory.NewestOffset,
                "a file gives the image of its bytes");
    // Read back after the load, so a loader that opened the file for writing and changed it would
    // be caught here.
    require(file.read() == bytes, "loading never writes the file");
}

// A search date: the date of a record of the archive (so that searches can match),
// or any bytes.
std::string searchDate(FuzzedDataProvider& in, const LoadResult& loaded, bool& ofRecord)
{
    ofRecord = in.ConsumeBool();
    if (ofRecord) {
        const auto slot = in.ConsumeIntegralInRange<std::int64_t>(0, kRingRecords - 1);
        const ArchiveRecord r = loaded.Image.recordAt(RingOffset::atByte(slot * 8));
        std::string date = TwoDigitForm(r.Day) + '.' + TwoDigitForm(r.Month) + '.' + TwoDigitForm(r.Year);
        if (in.ConsumeBool())
            date += static_cast<char>(in.ConsumeIntegral<std::uint8_t>());  // a tail that plays no part
        ofRecord = r.Day <= 99 && r.Month <= 99 && r.Year <= 99;
        return date;
    }
    // Up to 10 bytes, so the text can be empty, shorter than the 8 characters of a date, or
    // longer.
    std::string date(in.ConsumeIntegralInRange<std::size_t>(0, 10), '\0');
    for (auto& c : date)
        c = static_cast<char>(in.ConsumeIntegral<std::uint8_t>());
    return date;
}

// The command is drawn as a byte modulo the number of values, so bytes 7 and 16 both mean
// WholeReport. FileName must stay last, because kLastCommand is taken from it; a value inserted in
// between changes what saved inputs do.
enum class Command { Plain, StepBack, StepForward, BothSteps, Entry, Date, AnyFlags, WholeReport, FileName };
constexpr int kLastCommand = static_cast<int>(Command::FileName);

// Half of the draws stay in a range where something is likely to be found, the other half take any
// 32-bit value, negative ones included. For BlocksBack the small limit is 63: the ring holds 992 /
// 16 = 62 blocks, numbered 0 to 61, so 62 and 63 go just past it.
std::int32_t anyOrSmall(FuzzedDataProvider& in, std::int32_t smallLast)
{
    return in.ConsumeBool() ? in.ConsumeIntegralInRange<std::int32_t>(0, smallLast) : in.ConsumeIntegral<std::int32_t>();
}

// Any bytes at all, so zero bytes, line feeds and invalid UTF-8 can occur, as can an empty name.
std::string anyName(FuzzedDataProvider& in)
{
    std::string name(in.ConsumeIntegralInRange<std::size_t>(0, 12), '\0');
    for (auto& c : name)
        c = static_cast<char>(in.ConsumeIntegral<std::uint8_t>());
    return name;
}

}  // namespace

// The order of the Consume calls is the input format: adding, removing or moving one gives saved
// inputs another meaning. When the bytes run out, each draw returns the lowest value of its range.
// An empty input is thus an archive of no bytes, checked from disk too, with the cursor at slot 0
// and one Plain command.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider in(data, size);
    const auto archiveLength = in.ConsumeIntegralInRange<std::size_t>(0, 8191);
    const std::vector<std::uint8_t> bytes = in.ConsumeBytes<std::uint8_t>(archiveLength);
    const LoadResult loaded = LoadArchiveBytes(bytes);
    // Bytes in memory have just two outcomes, whatever their length, and the write offset alone
    // decides between them.
    require(loaded.Outcome == (loaded.Image.WriteOffset == kEmptyMarker ? LoadOutcome::Empty : LoadOutcome::Loaded),
            "bytes load, or are the empty archive");
    if (in.ConsumeIntegralInRange<int>(0, 7) == 0)
        checkFileLoad(bytes, loaded);

    // The texts of every record the input holds, as the table and the reports show
    // them (now and then only: the views and reports below format records as well).
    const auto slotsGiven = static_cast<std::int64_t>(std::min(bytes.size(), kRingBytes) / kRecordBytes);
    const std::int64_t slotsChecked = in.ConsumeIntegralInRange<int>(0, 3) == 0 ? slotsGiven : 0;
    for (std::int64_t slot = 0; slot < slotsChecked; ++slot) {
        const ArchiveRecord r = loaded.Image.recordAt(RingOffset::atByte(slot * 8));
        checkDateTimeText(r, FormatRecordDateTime(r));
        checkCells(r, RecordCellTexts(r));
    }

    // Stands in for reading the disk, so that every command sees the same archive. It captures
    // `loaded` by reference, which is fine while both live in this call.
    const ArchiveLoader load = [&loaded](const std::string& path) {
        if (path.empty())
            return LoadResult{};  // NoFileName, as for the real file
        return loaded;
    };

    // One state goes through all the commands, so a step continues from the cursor the previous
    // command left, and the entry and date settings stay until they are replaced.
    ViewState state;
    state.ArchiveFileName = "archive.dat";
    state.CursorOffset = RingOffset::atByte(8 * in.ConsumeIntegralInRange<std::int64_t>(0, kRingRecords - 1));
    const int commands = in.ConsumeIntegralInRange<int>(1, 12);
    for (int i = 0; i < commands; ++i) {
        const auto command = static_cast<Command>(in.ConsumeIntegralInRange<int>(0, kLastCommand));
        bool dateOfRecord = false;
        switch (command) {
        case Command::Plain:
            state.BlocksBack = anyOrSmall(in, 63);
            state.EntryFilterMode = false;
            break;
        case Command::StepBack:
            state.StepBack = true;
            break;
        case Command::StepForward:
            state.StepForward = true;
            break;
        case Command::BothSteps:
            state.StepBack = state.StepForward = true;
            break;
        case Command::Entry:
            // A number taken from a record of the archive gives the selection something to find;
            // random numbers alone would mostly end in NoEvents.
            if (in.ConsumeBool()) {
                const auto slot = in.ConsumeIntegralInRange<std::int64_t>(0, kRingRecords - 1);
                state.EntryFilter = loaded.Image.recordAt(RingOffset::atByte(slot * 8)).EntryNumber;
            } else {
                state.EntryFilter = anyOrSmall(in, 256);
            }
            state.EntryFilterMode = true;
            break;
        case Command::Date:
            state.SearchDate = searchDate(in, loaded, dateOfRecord);
            state.DateSearchPending = true;
            break;
        // Sets the flags independently, which reaches combinations the other commands do not, such
        // as a step together with an entry filter and a pending date.
        case Command::AnyFlags:
            state.StepForward = in.ConsumeBool();
            state.StepBack = in.ConsumeBool();
            state.EntryFilterMode = in.ConsumeBool();
            state.DateSearchPending = in.ConsumeBool();
            state.BlocksBack = anyOrSmall(in, 63);
            state.EntryFilter = anyOrSmall(in, 256);
            state.SearchDate = anyName(in);
            break;
        case Command::WholeReport: {
            const auto report = ComposeWholeArchiveReport(state, load);
            checkWholeReport(state, loaded, report);
            if (report.LastShownView && report.LastShownView->Rows)
                readRows(report.LastShownView->Caption.value_or(std::string()), *report.LastShownView->Rows);
            // Goes on with the next command: the report has run its own views, so the shared run
            // below the switch is skipped.
            continue;
        }
        case Command::FileName:
            state.ArchiveFileName = in.ConsumeBool() ? std::string() : anyName(in);
            continue;
        }
        // A copy, because RunView changes `state` in place and the check needs both.
        const ViewState before = state;
        const ViewOutcome view = RunView(state, load);
        // An empty name makes the loader return a default LoadResult, so the check must be given
        // the same one instead of the archive.
        checkView(before, state, before.ArchiveFileName.empty() ? LoadResult{} : loaded, view);
        // A match is promised only if the archive was really loaded for this run; an empty archive
        // or an empty file name fails before any search.
        if (dateOfRecord && loaded.Outcome == LoadOutcome::Loaded && !before.ArchiveFileName.empty()) {
            require(view.Rows.has_value(), "the date of a record of the archive is found");
            require(MatchesSearchDate(view.Rows->front(), before.SearchDate),
                    "a date search shows a record of that date first");
        }
    }
    return 0;
}
