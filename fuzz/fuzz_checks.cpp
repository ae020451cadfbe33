/*
 * Turns what the core promises about loading, record texts and views into checks that abort the
 * process when one fails. Each check takes results the caller already has, works out what must
 * follow from them, and reports through Require. CheckView is the widest: it compares the state
 * before and after a run with the loaded image, then passes the rows on to CheckTableTexts, which
 * takes the finished report apart line by line. Only CheckFileLoad touches the disk, through one
 * scratch file that is kept between calls.
 */
#include "fuzz_checks.h"

// lib
#include "archive_writer.h"
#include "report_text.h"
#include "table_texts.h"

// Std
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <stdlib.h>  // mkdtemp

namespace ortin::fuzz {

namespace {

// Only the form of the text is tested, not its wording. A lead byte fixes how many bytes of the
// form 10xxxxxx must follow: E2 82 AC has a tail of 2, so i moves on by 3.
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
        // Must precede the loop below, which would otherwise read past the end for a sequence cut
        // short.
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
    return r.Hours == kNoValue && r.Minutes == kNoValue && r.Seconds == kNoValue && r.Day == kNoValue
        && r.Month == kNoValue && r.Year == kNoValue;
}

// The three cases exclude each other only in this order: six kNoValue fields also fail the
// two-digit test, so they must be taken out before the last case. A single field of 255 among
// two-digit ones gives 18 characters.
void checkDateTimeText(const ArchiveRecord& r, const std::string& text)
{
    constexpr std::size_t kTwoDigitWidth = 17;  // "hh:mm:ss DD.MM.YY"
    if (allFieldsNoValue(r))
        Require(text.empty(), "the date-time text of six 255s is empty");
    else if (allFieldsTwoDigits(r))
        Require(text.size() == kTwoDigitWidth, "the date-time text of two-digit fields has 17 characters");
    else
        Require(text.size() > kTwoDigitWidth, "a field of 100 or more widens the date-time text");
}

// Every record falls under exactly one rule, the incorrect code being asked first. The fourth
// cell, the date, is not required for an ordinary event.
void checkCells(const ArchiveRecord& r, const RecordCells& cells)
{
    for (const auto& cell : cells)
        Require(isUtf8(cell), "cell texts are UTF-8");
    if (r.EventCode == kIncorrectEvent)
        Require(!cells[0].empty() && cells[1].empty() && cells[2].empty() && cells[3].empty(),
                "an incorrect record shows its text and three empty cells");
    else if (IsBlankRecord(r))
        Require(cells == RecordCells{}, "a blank record shows four empty cells");
    else
        Require(!cells[0].empty() && !cells[1].empty() && !cells[2].empty(),
                "an event record always shows its event, entry and time cells");
}

// A folder in memory when there is one: writing a file there costs no disk flush.
std::filesystem::path scratchFolder()
{
    std::error_code ignored;
    const std::filesystem::path shm = "/dev/shm";
    // The error code makes a missing folder answer false instead of throwing, and the system's
    // temporary folder is used then.
    return std::filesystem::is_directory(shm, ignored) ? shm : std::filesystem::temp_directory_path();
}

// A file that holds the archive's bytes, for the loading from disk.
class ScratchFile {
public:
    ScratchFile()
    {
        std::string pattern = (scratchFolder() / "ortin-fuzz-XXXXXX").string();
        // On success the X's in `pattern` have become the real folder name. On failure both
        // members stay empty, which turns off the file checks and the removal in the destructor.
        if (::mkdtemp(pattern.data()) != nullptr) {
            dir_ = pattern;
            path_ = (dir_ / "archive.dat").string();
        }
    }
    ~ScratchFile()
    {
        std::error_code ignored;
        if (!dir_.empty())
            std::filesystem::remove_all(dir_, ignored);
    }
    // Not copyable, because two owners would both remove the one folder.
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;

    bool write(std::span<const std::uint8_t> bytes) const { return WriteArchiveFile(path_, bytes); }
    std::vector<std::uint8_t> read() const
    {
        // Opened at its end, so that tellg gives the size. If the file cannot be opened tellg
        // gives -1, which is raised to 0 and yields an empty vector instead of a huge allocation.
        std::ifstream in(path_, std::ios::binary | std::ios::ate);
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(std::max<std::streamoff>(in.tellg(), 0)));
        in.seekg(0);
        in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return bytes;
    }
    const std::string& path() const { return path_; }

private:
    std::filesystem::path dir_;
    std::string path_;
};

}  // namespace

// Stays active in every build, unlike assert, and ends the process at the first failure, so the
// message printed last names the promise that broke.
void Require(bool holds, const char* promise)
{
    if (!holds) {
        std::fprintf(stderr, "broken promise: %s\n", promise);
        std::abort();
    }
}

void CheckBytesLoad(const LoadResult& loaded)
{
    // Both directions are tested: the marker must give Empty, and any other write offset must give
    // Loaded.
    Require(loaded.Outcome == (loaded.Image.WriteOffset == kEmptyMarker ? LoadOutcome::Empty : LoadOutcome::Loaded),
            "bytes load, or are the empty archive");
}

void CheckFileLoad(std::span<const std::uint8_t> bytes, const LoadResult& fromMemory)
{
    // Made on the first call and reused, so a folder is not created for each input. When there is
    // no folder or the write fails, the check is skipped without a failure.
    static ScratchFile file;
    if (file.path().empty() || !file.write(bytes))
        return;
    const LoadResult fromFile = LoadArchive(file.path());
    Require(fromFile.Outcome == fromMemory.Outcome, "a file loads as its bytes do");
    if (fromFile.Outcome == LoadOutcome::Loaded)
        Require(fromFile.Image.Ring == fromMemory.Image.Ring && fromFile.Image.WriteOffset == fromMemory.Image.WriteOffset,
                "a file gives the image of its bytes");
    const std::vector<std::uint8_t> after = file.read();
    // The form of equal with four iterators compares the lengths too, so a file that grew or
    // shrank is noticed.
    Require(std::equal(after.begin(), after.end(), bytes.begin(), bytes.end()), "loading never writes the file");
}

void CheckRecordTexts(const ArchiveRecord& record)
{
    checkDateTimeText(record, FormatRecordDateTime(record));
    checkCells(record, RecordCellTexts(record));
}

// Works backwards from the finished text instead of trusting the pieces it was built from. The
// line count alone already shows that no cell holds a line feed and that the text does not end
// with one: 16 rows must give exactly 20 lines.
void CheckTableTexts(const std::string& caption, const std::vector<RecordRow>& rows)
{
    const auto texts = TableRowTexts(rows);
    Require(texts.size() == rows.size(), "one row of texts per record");
    for (std::size_t i = 0; i < rows.size(); ++i) {
        Require(texts[i] == RecordCellTexts(rows[i].Record), "the table uses the one formatter");
        checkCells(rows[i].Record, texts[i]);
    }
    const auto lines = LinesOf(TableReportText(caption, rows));
    Require(lines.size() == kReportFirstRowLine + rows.size(),
            "a report has its caption, two empty lines and its header");
    Require(lines[0] == caption && lines[1].empty() && lines[2].empty(), "the caption, then two empty lines");
    Require(lines[kReportHeaderLine] == CellsJoined(TableHeaderCells()), "the header line is at index 3");
    for (std::size_t i = 0; i < rows.size(); ++i)
        Require(lines[kReportFirstRowLine + i] == CellsJoined(texts[i]), "a report line holds the table's texts");
}

// Keeps empty lines and always returns at least one: "a\n\nb" gives "a", "" and "b", "a\n" gives
// "a" and "", and an empty text gives one empty line. The part after the last line feed is added
// after the loop.
std::vector<std::string> LinesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', start)) {
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    lines.push_back(text.substr(start));
    return lines;
}

// Spells out the report's line format here, so the core's own joining is compared with something
// independent of it. Empty cells keep their separators: a blank record is a line of six tabs.
std::string CellsJoined(const RecordCells& cells)
{
    return cells[0] + "\t\t" + cells[1] + "\t\t" + cells[2] + "\t\t" + cells[3];
}

void CheckView(const ViewState& before, const ViewState& after, const LoadResult& loaded, const ViewOutcome& view)
{
    Require(!after.StepForward && !after.StepBack && !after.EntryFilterMode && !after.DateSearchPending,
            "every run clears the four one-shot flags");
    const auto cursor = static_cast<std::size_t>(after.CursorOffset.bytes());
    // The sign is tested on the offset itself, because the cast to an unsigned type has already
    // turned a negative value into a large one.
    Require(after.CursorOffset.bytes() >= 0 && cursor < kRingBytes && cursor % kRecordBytes == 0,
            "the cursor stays on a slot of the ring");

    if (loaded.Outcome != LoadOutcome::Loaded) {
        Require(!view.Rows && !view.Caption && !view.Edit1Text && !view.EnableStepButtons,
                "a failed load changes nothing in the window");
        Require(view.Message == MessageFor(loaded.Outcome), "a failed load shows its message");
        Require(after.CursorOffset == before.CursorOffset, "a failed load keeps the cursor");
        return;
    }

    const ArchiveRecord newest = loaded.Image.recordAt(loaded.Image.newestOffset());
    Require(view.Edit1Text == FormatRecordDateTime(newest), "Edit1 shows the newest record's date-time");
    checkDateTimeText(newest, *view.Edit1Text);

    // No rows after a successful load is allowed, but only with one of two messages, and the
    // cursor must already have moved to the newest record.
    if (!view.Rows) {
        Require(view.Message == ViewMessage::DateNotFound || view.Message == ViewMessage::NoEvents,
                "a loaded archive stops early only for a date or an entry without records");
        Require(!view.Caption && !view.EnableStepButtons, "a view stopped early writes no caption");
        Require(after.CursorOffset == loaded.Image.newestOffset(), "a view stopped early leaves the cursor at the newest");
        return;
    }
    Require(view.Message == ViewMessage::None, "a view that reaches the table has no message");
    Require(view.Caption.has_value() && view.Caption->starts_with(PlainCaption(before.ArchiveFileName)),
            "every caption starts with the file name");
    // A line break here would also shift every later line of the report, and the fixed line
    // numbers in CheckTableTexts would no longer fit.
    Require(view.Caption->find_first_of("\r\n") == std::string::npos,
            "a caption is one line, whatever the file name and the search date");

    const auto& rows = *view.Rows;
    // With each record tied to its slot here, the checks below need to compare only slots to prove
    // which records are shown.
    for (const RecordRow& row : rows)
        Require(row.Record == loaded.Image.recordAt(row.Slot), "a row is the record at its slot");
    // Taken from `before`, since the run has cleared the flags. A step outranks the entry filter,
    // so both together must give a block.
    const bool stepView = before.StepForward || before.StepBack;
    if (!stepView && before.EntryFilterMode) {
        Require(!rows.empty() && rows.size() <= kRingRecords, "an entry selection shows 1 to 992 records");
        for (const RecordRow& row : rows)
            Require(QualifiesForEntry(row.Record, before.EntryFilter), "an entry selection shows only its entry's events");
        Require(after.CursorOffset == loaded.Image.newestOffset(), "an entry selection leaves the cursor at the newest");
        Require(!view.EnableStepButtons, "an entry selection leaves the step buttons alone");
    } else {
        Require(rows.size() == kBlockRecords, "a block view shows 16 records");
        // The block is the ring walked back from its first record to just before the cursor.
        for (std::size_t k = 0; k < kBlockRecords; ++k)
            Require(rows[k].Slot == after.CursorOffset.stepForward(static_cast<std::int64_t>(kBlockRecords - k)),
                    "a block is 16 consecutive records, newest first, ending before the cursor");
        if (stepView)
            Require(!view.EnableStepButtons, "a step view leaves the step buttons alone");
        else
            Require(view.EnableStepButtons, "a plain view and a date match enable the step buttons");
    }
    CheckTableTexts(*view.Caption, rows);
}

}  // namespace ortin::fuzz
