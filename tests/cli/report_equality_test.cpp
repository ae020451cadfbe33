// ortin4report's text output against the window's reports, composed by the core:
// the two must stay byte-for-byte equal.

#include "cli_fixtures.h"
#include "cli_run.h"

#include "report_text.h"
#include "table_texts.h"
#include "utf8_path.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <functional>

namespace ortin::cli::test {
namespace {

using ortin::test::ArchiveBuilder;
using ortin::test::CaseName;
using ortin::test::PrintTo;
using ortin::test::TempArchiveFile;

// Runs the program on an archive and compares its output with what the core's own functions
// compose from the same file. Whole archives go through ComposeWholeArchiveReport, selections
// through RunView with a ViewState set as the window would set it. The json tests go a step
// further and compare each record with the raw bytes of its slot. Captions name the archive by its
// path, so both sides of a comparison must work on the same temporary file.
struct ArchiveCase {
    const char* name;
    std::function<std::vector<std::uint8_t>()> bytes;
};

// The offset goes to the builder as given, so a case may also name a position where no slot
// begins.
std::vector<std::uint8_t> fullRingAt(std::int32_t writeOffset)
{
    return ArchiveBuilder().fillAll().writeOffset(writeOffset).bytes();
}

// The ring is 992 records of 8 bytes, 7,936 in all. So 7936 is the first offset past the last
// slot, 1003 falls 3 bytes into the slot at 1,000, and 9000 lies outside the ring. These cases do
// not state which record counts as newest then, only that the program and the core decide alike.
const ArchiveCase kArchives[] = {
    {"mixed_records", MixedArchive},
    {"young_ring", YoungArchive},
    {"full_ring_write_offset_0", [] { return fullRingAt(0); }},
    {"full_ring_write_offset_7936", [] { return fullRingAt(7936); }},
    {"write_offset_FFFFFFFF", [] { return ArchiveBuilder().fillAll().writeOffsetBytes(0xFF, 0xFF, 0xFF, 0xFF).bytes(); }},
    {"write_offset_not_a_slot", [] { return fullRingAt(1003); }},
    {"write_offset_past_ring", [] { return fullRingAt(9000); }},
    {"short_file", [] {
         // Cutting at 5,000 bytes leaves 625 whole records and loses the rest of the ring and
         // whatever follows it.
         auto bytes = MixedArchive();
         bytes.resize(5000);
         return bytes;
     }},
    {"long_file", [] {
         // The bytes added at the end are 0x55, not zero, so they would be noticed if they were
         // read as data.
         auto bytes = MixedArchive();
         bytes.resize(9000, 0x55);
         return bytes;
     }},
};

class WholeArchiveReport : public ::testing::TestWithParam<ArchiveCase> {};

TEST_P(WholeArchiveReport, EqualsTheWindowsReport)
{
    const TempArchiveFile file(GetParam().bytes());
    ViewState window;
    window.ArchiveFileName = file.pathString();  // the dialog's full path
    // The ortin:: prefix is needed: inside this namespace the bare name means the test fixture
    // above.
    const ortin::WholeArchiveReport report = ComposeWholeArchiveReport(window);
    ASSERT_TRUE(report.complete());

    const CliRun run = RunWith({file.pathString()});
    EXPECT_EQ(run.Status, 0);
    EXPECT_EQ(run.Err.empty(), GetParam().bytes().size() >= kFileBytes) << run.Err;  // a short file is warned of
    // BetweenLines puts no line end after the last line, while the program does end it, hence the
    // added "\n".
    EXPECT_EQ(run.Out, ReportText(report.Document, LineEnds::BetweenLines) + "\n");
}

INSTANTIATE_TEST_SUITE_P(Archives, WholeArchiveReport, ::testing::ValuesIn(kArchives), CaseName);

// The selections against the window's one-table report after the same view.
struct SelectionCase {
    const char* name;
    std::vector<std::string> args;
    std::function<void(ViewState&)> command;  // what the window's command sets
};

// Each command must set the same fields as its option. The entry and date commands take two, the
// value and the flag that puts it to use; with the flag left out the window side would show
// another view and the comparison would fail for the wrong reason.
const SelectionCase kSelections[] = {
    {"block_1", {"--block", "1"}, [](ViewState& s) { s.BlocksBack = 1; }},
    {"block_17", {"--block", "17"}, [](ViewState& s) { s.BlocksBack = 17; }},
    {"block_62", {"--block", "62"}, [](ViewState& s) { s.BlocksBack = 62; }},
    {"entry_of_a_block", {"--entry", "200"}, [](ViewState& s) { s.EntryFilter = 200; s.EntryFilterMode = true; }},
    {"entry_40", {"--entry", "40"}, [](ViewState& s) { s.EntryFilter = 40; s.EntryFilterMode = true; }},
    {"date_of_newest", {"--date", "13.05.18"}, [](ViewState& s) { s.SearchDate = "13.05.18"; s.DateSearchPending = true; }},
    {"date_further_back", {"--date", "25.09.19"}, [](ViewState& s) { s.SearchDate = "25.09.19"; s.DateSearchPending = true; }},
};

// A table cell in json: its text, null when it is empty.
nlohmann::json cellValue(const std::string& cell) { return cell.empty() ? nlohmann::json() : nlohmann::json(cell); }

class SelectionReport : public ::testing::TestWithParam<SelectionCase> {
protected:
    SelectionReport() : file_(MixedArchive(), "mixed.dat") {}
    TempArchiveFile file_;

    // Starts from a fresh ViewState on each call, so nothing is carried over from an earlier view.
    ViewOutcome windowView() const
    {
        ViewState window;
        window.ArchiveFileName = file_.pathString();
        GetParam().command(window);
        return RunView(window);
    }
    // The archive's path goes last, after the selection and any extra options.
    std::vector<std::string> argsWith(std::vector<std::string> extra) const
    {
        std::vector<std::string> args = GetParam().args;
        args.insert(args.end(), extra.begin(), extra.end());
        args.push_back(file_.pathString());
        return args;
    }
};

TEST_P(SelectionReport, EqualsTheWindowsTableReport)
{
    const ViewOutcome view = windowView();
    // The checks come before Caption is dereferenced: a view that never reached its table may have
    // none.
    ASSERT_TRUE(view.reachedTable());
    ASSERT_TRUE(view.Caption.has_value());
    const std::string windowReport = TableReportText(*view.Caption, view.Rows);

    const CliRun run = RunWith(argsWith({}));
    EXPECT_EQ(run.Status, 0);
    EXPECT_EQ(run.Out, windowReport + "\n");
}

TEST_P(SelectionReport, JsonGivesEachRecordsSlotBytesAndTexts)
{
    const ViewOutcome view = windowView();
    ASSERT_TRUE(view.reachedTable());
    // Built anew instead of read from the file, which works because MixedArchive gives the same
    // bytes on each call.
    const auto archive = MixedArchive();

    const CliRun run = RunWith(argsWith({"--format", "json"}));
    ASSERT_EQ(run.Status, 0);
    const auto json = nlohmann::json::parse(run.Out);
    EXPECT_EQ(json.at("caption"), *view.Caption);
    const auto& records = json.at("records");
    ASSERT_EQ(records.size(), view.Rows->size());
    for (std::size_t i = 0; i < records.size(); ++i) {
        const auto& record = records[i];
        const auto offset = record.at("offset").get<std::size_t>();
        // Both checks stop the test before the slice below: an offset that is no slot start would
        // compare the wrong bytes, and one past the ring could run off the end of the vector.
        ASSERT_EQ(offset % kRecordBytes, 0U);
        ASSERT_LT(offset, kRingBytes);
        const std::vector<std::uint8_t> slotBytes(archive.begin() + static_cast<std::ptrdiff_t>(offset),
                                                  archive.begin() + static_cast<std::ptrdiff_t>(offset + kRecordBytes));
        EXPECT_EQ(record.at("bytes").get<std::vector<std::uint8_t>>(), slotBytes) << "row " << i;
        // The cells come in the order event, entry, time, date. An empty cell must be null in
        // json, not an empty string, which is what cellValue provides.
        const RecordCells cells = RecordCellTexts((*view.Rows)[i].Record);
        EXPECT_EQ(record.at("event"), cellValue(cells[0]));
        EXPECT_EQ(record.at("entry"), cellValue(cells[1]));
        EXPECT_EQ(record.at("time"), cellValue(cells[2]));
        EXPECT_EQ(record.at("date"), cellValue(cells[3]));
    }
}

INSTANTIATE_TEST_SUITE_P(Selections, SelectionReport, ::testing::ValuesIn(kSelections), CaseName);

TEST(WholeArchiveJson, ListsEverySlotOnceFromTheNewest)
{
    const TempArchiveFile file(MixedArchive());
    const CliRun run = RunWith({"--format", "json", file.pathString()});
    ASSERT_EQ(run.Status, 0);
    const auto records = nlohmann::json::parse(run.Out).at("records");
    ASSERT_EQ(records.size(), kRingRecords);
    // Write position 1,000: the newest record is in the slot at 992, the oldest at 1,000.
    EXPECT_EQ(records.front().at("offset"), 992);
    EXPECT_EQ(records.back().at("offset"), 1000);
    // With the count and both ends fixed, single steps back prove that no slot is missing or
    // repeated: from 992 down to 0 there are 125 records, then the ring wraps to 7928 and goes
    // down to 1000 for another 867, together 992.
    for (std::size_t i = 1; i < records.size(); ++i) {
        const int newer = records[i - 1].at("offset");
        const int older = records[i].at("offset");
        EXPECT_EQ(older, RingOffset::atByte(newer).stepBack().bytes());
    }
}

// The caption names the file by its full path as the window's dialog gives it: a
// ".." is taken out, as the window takes it out of a name given at its start.
struct CaptionPathCase {
    const char* name;
    std::string argument;  // under the archive's folder, which holds "sub/" and "a.dat"
};

class CaptionPath : public ::testing::TestWithParam<CaptionPathCase> {};

TEST_P(CaptionPath, IsTheWindowsFullPath)
{
    const TempArchiveFile file(YoungArchive(), "a.dat");
    const std::filesystem::path folder = file.path().parent_path();
    // The folder has to exist: on POSIX systems a path through "sub/.." opens only if "sub" is
    // there.
    std::filesystem::create_directory(folder / "sub");
    const CliRun run = RunWith({"--block", "1", Utf8OfPath(folder) + GetParam().argument});
    ASSERT_EQ(run.Status, kExitOk) << run.Err;
    // The caption is the first line of a one-table report. It is compared with the path as
    // TempArchiveFile gives it, so the four spellings must all come out the same.
    EXPECT_EQ(run.Out.substr(0, run.Out.find('\n')), PlainCaption(file.pathString()));
}

INSTANTIATE_TEST_SUITE_P(Arguments, CaptionPath,
                         ::testing::Values(CaptionPathCase{"plain", "/a.dat"},
                                           CaptionPathCase{"dot_parts", "/./sub/./../a.dat"},
                                           CaptionPathCase{"dotdot", "/sub/../a.dat"},
                                           CaptionPathCase{"doubled_separators", "//sub//..//a.dat"}),
                         CaseName);

}  // namespace
}  // namespace ortin::cli::test
