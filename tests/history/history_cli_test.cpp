// ortin4history from its command line: the outputs a user and a script read, its
// messages and its exit statuses.

#include "history_fixtures.h"

#include "archive_builder.h"
#include "history_run.h"
#include "record_texts.h"
#include "report_text.h"
#include "sha256.h"
#include "table_texts.h"

// lib
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

// Std
#include <fstream>
#include <iterator>
#include <sstream>

namespace ortin::test {
namespace {

using namespace historycli;

struct HistoryRun {
    int Status = -1;
    std::string Out;
    std::string Err;
};

// Calls RunHistory inside the test's own process with string streams for the standard ones, so
// messages can be compared as strings. Input defaults to empty, so a command that reads it meets
// its end at once.
HistoryRun runHistory(std::vector<std::string> args, const std::string& input = {})
{
    std::istringstream in(input);
    std::ostringstream out;
    std::ostringstream err;
    HistoryRun run;
    run.Status = RunHistory(args, in, out, err);
    run.Out = out.str();
    run.Err = err.str();
    return run;
}

// Splits at line feeds and drops them but keeps a carriage return, which is why the CSV tests
// expect \r at the end of a line. A final line feed adds no empty line: "a\n\n" gives "a" and "",
// and empty text gives no lines.
std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);)
        lines.push_back(line);
    return lines;
}

// The stream iterators copy raw bytes without skipping whitespace, and binary mode rules out line
// end conversion. A file that cannot be opened gives an empty vector, so a missing export fails
// the comparison with a readout that has bytes.
std::vector<std::uint8_t> bytesOf(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// A store with the readouts of one site taken after `counts` records.
class HistoryCli : public ::testing::Test {
protected:
    std::string store() const { return folder_.file("h.sqlite"); }

    // Each count is the total the device had written by then, not the records since the readout
    // before: {1200, 1400} puts 200 new records in the second file. Names start at readout-1.dat
    // on each call, so a second call in one test would return the same paths.
    std::vector<std::string> writeReadouts(const std::vector<std::size_t>& counts, const DeviceDamage& damage = {})
    {
        std::vector<std::string> paths;
        for (std::size_t k = 0; k < counts.size(); ++k) {
            paths.push_back(folder_.file("readout-" + std::to_string(k + 1) + ".dat"));
            WriteFile(paths.back(), DeviceFile(counts[k], damage));
        }
        return paths;
    }

    HistoryRun add(const std::string& site, const std::vector<std::string>& files)
    {
        std::vector<std::string> args = {"--store", store(), "add", "--site", site};
        args.insert(args.end(), files.begin(), files.end());
        return runHistory(args);
    }

    // Puts the fixture's store in front, so args start with the command's own name. Empty args
    // leave just --store STORE, which is how the no_command case is made.
    HistoryRun command(std::vector<std::string> args)
    {
        args.insert(args.begin(), {"--store", store()});
        return runHistory(args);
    }

    TempFolder folder_;
};

// With a ring of 992 records, the files hold records 208 to 1199, 408 to 1399 and 1608 to 2599,
// counting from 0. The second still has record 1199, so it adds 1200 to 1399, the 200 in its line.
// The third no longer has 1399, so all its 992 records are new and a gap opens between 1399 and
// 1608.
TEST_F(HistoryCli, ReportLinesAreTheWindowsTextsWithTheGapBetweenTheRecordsItSeparates)
{
    const auto files = writeReadouts({1200, 1400, 2600});
    const auto added = add("Котельная", files);
    ASSERT_EQ(added.Status, kExitOk) << added.Err;
    const auto lines = linesOf(added.Out);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], files[0] + ": первое считывание объекта «Котельная», записей: 992");
    EXPECT_EQ(lines[1], files[1] + ": новых записей: 200");
    EXPECT_EQ(lines[2], files[2] + ": записей: 992; кольцо архива прошло круг между считываниями: события между "
                            + FormatRecordDateTime(DeviceRecord(1399)) + " и "
                            + FormatRecordDateTime(DeviceRecord(2600 - kRingRecords)) + " могли быть потеряны");

    const auto report = command({"report", "--site", "Котельная"});
    ASSERT_EQ(report.Status, kExitOk) << report.Err;
    // The window's report: caption, two empty lines, the table's header, then the cells
    // of each record joined by two tabs.
    const auto joined = [](const RecordCells& cells) {
        return cells[0] + "\t\t" + cells[1] + "\t\t" + cells[2] + "\t\t" + cells[3];
    };
    std::vector<std::string> expected = {"История объекта Котельная", "", "", joined(TableHeaderCells())};
    // The comparison uses i before it is decremented, so the body sees 2599 down to 1608: the
    // report runs from newest to oldest.
    for (std::size_t i = 2600; i-- > 2600 - kRingRecords;)
        expected.push_back(joined(RecordCellTexts(DeviceRecord(i))));
    expected.push_back("-- кольцо архива прошло круг между считываниями: события между "
                       + FormatRecordDateTime(DeviceRecord(1399)) + " и "
                       + FormatRecordDateTime(DeviceRecord(2600 - kRingRecords)) + " могли быть потеряны --");
    // The first two readouts overlap in records 408 to 1199, yet each of these is expected once,
    // in one unbroken run from 1399 down to 208.
    for (std::size_t i = 1400; i-- > 1200 - kRingRecords;)
        expected.push_back(joined(RecordCellTexts(DeviceRecord(i))));
    EXPECT_EQ(linesOf(report.Out), expected);
}

// The rings hold records 208 to 1199 and 1608 to 2599, so nothing overlaps and 2 * 992 = 1984
// records are stored. The newest has seq 1984.
TEST_F(HistoryCli, CsvAndJsonCarryTheSeqTheReadoutAndTheGaps)
{
    add("S", writeReadouts({1200, 2600}));
    const auto csv = linesOf(command({"report", "--site", "S", "--format", "csv"}).Out);
    ASSERT_EQ(csv.size(), 1 + 2 * kRingRecords + 1);
    EXPECT_EQ(csv[0], "site,seq,readout,archive,offset,code,event,entry,time,date,entry_number,entry_kind,datetime\r");
    EXPECT_EQ(csv[1].substr(0, 9), "S,1984,2,");
    // Rows run newest first: the header is row 0 and the second readout fills rows 1 to 992, so
    // the gap is row 993. It has no seq, and its datetime field holds both ends of the gap joined
    // by a slash.
    const std::string gapRow = csv[1 + kRingRecords];
    EXPECT_EQ(gapRow, "S,,2," + folder_.file("readout-2.dat") + ",,,пропуск,,,,,,"
                          + *IsoDateTime(DeviceRecord(1199)) + "/" + *IsoDateTime(DeviceRecord(2600 - kRingRecords))
                          + "\r");

    const auto json = nlohmann::json::parse(command({"report", "--site", "S", "--format", "json"}).Out);
    EXPECT_EQ(json["site"], "S");
    ASSERT_EQ(json["records"].size(), 2 * kRingRecords);
    const auto& newest = json["records"][0];
    EXPECT_EQ(newest["seq"], 2 * kRingRecords);
    EXPECT_EQ(newest["readout"], 2);
    EXPECT_EQ(newest["datetime"], *IsoDateTime(DeviceRecord(2599)));
    EXPECT_EQ(newest["bytes"].size(), kRecordBytes);
    ASSERT_EQ(json["gaps"].size(), 1u);
    // Seq 992 belongs to the last record of the first readout, number 1199, so the gap names the
    // record it follows in time although the report lists newest first.
    EXPECT_EQ(json["gaps"][0]["after_seq"], kRingRecords);
    EXPECT_EQ(json["gaps"][0]["from"], *IsoDateTime(DeviceRecord(1199)));
}

TEST_F(HistoryCli, TheDateRangeLeavesOutRecordsWithoutADateAndGapsOutsideIt)
{
    DeviceDamage damage;
    // Record 1500 would fall on 02.03.24 by its place in the log. It is damaged in the first
    // readout, which holds records 608 to 1599, so a filter that let it through would show a
    // record without the day's date.
    damage.Incorrect = {1500};
    add("S", writeReadouts({1600, 3000}, damage));
    // Records are a minute apart from 01.03.24 00:00: 02.03.24 holds records 1440..2879.
    const auto day = command({"report", "--site", "S", "--from", "02.03.24", "--to", "02.03.24", "--format", "json"});
    ASSERT_EQ(day.Status, kExitOk) << day.Err;
    const auto json = nlohmann::json::parse(day.Out);
    EXPECT_EQ(json["caption"], "История объекта S  с 02.03.24  по 02.03.24");
    for (const auto& record : json["records"])
        EXPECT_EQ(record["date"], "02.03.24");
    EXPECT_EQ(json["gaps"].size(), 1u) << "the gap from record 1599 to 2008 falls on 02.03.24";

    // From 03.03.24 on there are records 2880 to 2999, 120 of them. The gap ends at record 2008,
    // before that day, so it is left out.
    const auto later = nlohmann::json::parse(command({"report", "--site", "S", "--from", "03.03.24", "--format", "json"}).Out);
    EXPECT_EQ(later["records"].size(), 3000u - 2880u);
    EXPECT_TRUE(later["gaps"].empty());
}

TEST_F(HistoryCli, ExportGivesBackEveryReadoutByteForByte)
{
    const auto files = writeReadouts({1200, 1500, 2900});
    // Adding the newest readout first checks that each file comes back under its own name even
    // when the order of adding is not the order of taking.
    add("S", {files[2], files[0], files[1]});
    const auto exported = command({"export", "--site", "S", "-o", folder_.file("out") + "/"});
    ASSERT_EQ(exported.Status, kExitOk) << exported.Err;
    for (const auto& file : files) {
        const auto name = std::filesystem::path(file).filename().string();
        EXPECT_EQ(bytesOf(folder_.file("out/" + name)), bytesOf(file)) << name;
    }
}

// A name is the last part of the added path. The second and third x.dat get -2 and -3 before the
// extension, standard input becomes stdin.dat, and "../", which has no last part, is named after
// its place in the list, the fifth.
TEST(ExportNames, KeepTheAddedNamesAndNumberTheRepeats)
{
    EXPECT_EQ(ExportNames({"a/x.dat", "b/x.dat", "x.dat", "-", "../", "c/y"}),
              (std::vector<std::string>{"x.dat", "x-2.dat", "x-3.dat", "stdin.dat", "readout-5.dat", "y"}));
}

TEST_F(HistoryCli, AFileThatCannotBeAddedIsNamedAndTheOthersAreAdded)
{
    const auto files = writeReadouts({1200, 1400});
    WriteFile(folder_.file("empty.dat"), {});
    ArchiveImage emptyArchive;
    emptyArchive.WriteOffset = kEmptyMarker;
    WriteFile(folder_.file("empty-archive.dat"), emptyArchive.toFileBytes());
    const auto whole = DeviceFile(1400);
    WriteFile(folder_.file("short.dat"), std::vector<std::uint8_t>(whole.begin(), whole.begin() + 4000));
    // Good files stand between and after the bad ones, so a run that stopped at the first failure
    // would lose readouts.
    const auto run = add("S", {files[0], folder_.file("missing.dat"), folder_.file("empty.dat"),
                               folder_.file("empty-archive.dat"), folder_.path().string(), files[1],
                               folder_.file("short.dat")});
    EXPECT_EQ(run.Status, kExitFileFailed);
    const auto errors = linesOf(run.Err);
    ASSERT_EQ(errors.size(), 5u) << run.Err;
    EXPECT_EQ(errors[0], "ortin4history: " + folder_.file("missing.dat") + ": Архив не удается открыть: нет такого файла");
    EXPECT_EQ(errors[1], "ortin4history: " + folder_.file("empty.dat") + ": файл пуст: в нем нет ни одного байта");
    EXPECT_EQ(errors[2], "ortin4history: " + folder_.file("empty-archive.dat") + ": архив пуст");
    EXPECT_EQ(errors[3], "ortin4history: " + folder_.path().string() + ": Архив не удается открыть: это каталог");
    EXPECT_EQ(errors[4], "ortin4history: " + folder_.file("short.dat")
                             + ": файл короче архива: 4000 байт из 7940, недостающие байты считаются нулевыми");
    // One header and three readouts: the two whole files and the short one, which gets a message
    // and is still stored.
    EXPECT_EQ(linesOf(command({"readouts", "--site", "S", "--format", "csv"}).Out).size(), 1u + 3u);
}

TEST_F(HistoryCli, StandardInputIsAReadout)
{
    const auto bytes = DeviceFile(1200);
    std::vector<std::string> args = {"--store", store(), "add", "--site", "S", "-"};
    // The string is built from a range, so zero bytes in the archive do not cut it short.
    const auto run = runHistory(args, std::string(bytes.begin(), bytes.end()));
    EXPECT_EQ(run.Status, kExitOk) << run.Err;
    EXPECT_EQ(run.Out, "-: первое считывание объекта «S», записей: 992\n");
}

struct StatusCase {
    const char* name;
    std::vector<std::string> args;  // after --store STORE
    int status;
    const char* message;            // the start of the first line on standard error
};

class HistoryStatus : public HistoryCli, public ::testing::WithParamInterface<StatusCase> {};

TEST_P(HistoryStatus, EndsWithItsStatusAndMessage)
{
    // Each case runs on a store that holds site S, so none can fail merely because the store is
    // missing.
    add("S", writeReadouts({1200}));
    const auto run = command(GetParam().args);
    EXPECT_EQ(run.Status, GetParam().status) << run.Err;
    // Compares only as many characters as the expected message has. An empty message matches any
    // output, so help and version are checked by status alone.
    EXPECT_EQ(run.Err.substr(0, std::string(GetParam().message).size()), GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, HistoryStatus,
    ::testing::Values(
        StatusCase{"no_command", {}, kExitUsage, "ortin4history: не указана команда"},
        StatusCase{"report_without_site", {"report"}, kExitUsage, "ortin4history: "},
        StatusCase{"no_such_day", {"report", "--site", "S", "--from", "30.02.24"}, kExitUsage,
                   "ortin4history: --from: нужна дата вида ДД.ММ.ГГ"},
        StatusCase{"from_after_to", {"report", "--site", "S", "--from", "02.03.24", "--to", "01.03.24"}, kExitUsage,
                   "ortin4history: --from: дата 02.03.24 позже"},
        StatusCase{"entry_zero", {"report", "--site", "S", "--entry", "0"}, kExitUsage,
                   "ortin4history: --entry: номер входа должен быть от 1 до 255"},
        StatusCase{"unknown_kind", {"report", "--site", "S", "--kind", "input"}, kExitUsage,
                   "ortin4history: --kind: допустимы вход, ФБ и реле"},
        StatusCase{"json_in_cp1251", {"report", "--site", "S", "--format", "json", "--encoding", "cp1251"},
                   kExitUsage, "ortin4history: json всегда"},
        StatusCase{"unknown_option", {"sites", "--bogus"}, kExitUsage, "ortin4history: лишние или неизвестные"},
        StatusCase{"no_such_site", {"report", "--site", "Другой"}, kExitNoSuchSite,
                   "ortin4history: Другой: такого объекта в хранилище нет"},
        StatusCase{"site_only_for_commands_of_a_site", {"readouts"}, kExitUsage, "ortin4history: "},
        StatusCase{"help", {"report", "--help"}, kExitOk, ""},
        StatusCase{"version", {"--version"}, kExitOk, ""}),
    CaseName);

TEST_F(HistoryCli, AStoreThatIsMissingOrNoStoreStopsTheCommand)
{
    const auto missing = runHistory({"--store", folder_.file("none.sqlite"), "sites"});
    EXPECT_EQ(missing.Status, kExitStoreFailed);
    EXPECT_EQ(missing.Err, "ortin4history: " + folder_.file("none.sqlite")
                               + ": хранилища нет (его создает первая команда add)\n");
    EXPECT_FALSE(std::filesystem::exists(folder_.file("none.sqlite"))) << "reading never creates a store";

    WriteFile(folder_.file("text.sqlite"), std::vector<std::uint8_t>(100, 'x'));
    const auto text = runHistory({"--store", folder_.file("text.sqlite"), "report", "--site", "S"});
    EXPECT_EQ(text.Status, kExitStoreFailed);
    EXPECT_NE(text.Err.find("это не хранилище истории или оно повреждено"), std::string::npos) << text.Err;
}

TEST_F(HistoryCli, AReportThatCannotBeWrittenEndsWithStatusFive)
{
    add("S", writeReadouts({1200}));
    // /dev/full is a Linux device that can be opened but fails writes with no space left, which
    // gives a full disk without filling one.
    const auto run = command({"report", "--site", "S", "-o", "/dev/full"});
    EXPECT_EQ(run.Status, kExitWriteFailed);
    EXPECT_EQ(run.Err, "ortin4history: /dev/full: не удается записать: диск заполнен\n");
}

TEST_F(HistoryCli, VerifySaysItFoundNothingOrWhat)
{
    // The second readout continues the first, so verify runs on a history joined from two files.
    add("S", writeReadouts({1200, 1400}));
    const auto sound = command({"verify"});
    EXPECT_EQ(sound.Status, kExitOk);
    EXPECT_EQ(sound.Out, "Итог: расхождений нет\n");
}

}  // namespace
}  // namespace ortin::test
