// ortin4history from its command line: the outputs a user and a script read, its
// messages and its exit statuses.

#include "history_fixtures.h"
#include "pg_test_server.h"

#include "archive_builder.h"
#include "history_run.h"
#include "program_run.h"
#include "record_texts.h"
#include "report_text.h"
#include "sha256.h"
#include "sqlite_connection.h"
#include "table_texts.h"

// lib
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

// Std
#include <fstream>

namespace ortin::test {
namespace {

using namespace historycli;

using HistoryRun = ProgramRun;

// Runs the command line inside the test process, so a working directory or an environment variable
// set by a test is what the program sees. `input` becomes its standard input. The exit status and
// both outputs come back as strings.
HistoryRun runHistory(const std::vector<std::string>& args, const std::string& input = {})
{
    return RunInProcess(RunHistory, args, input);
}

// Makes the engine's name the suffix of a parameterised test's name, so a failure tells which
// engine it came from.
const auto kEngineName = [](const ::testing::TestParamInfo<Engine>& info) { return EngineName(info.param); };

// A store of one engine with the readouts of one site taken after `counts` records.
class HistoryCliBase {
protected:
    // Whether `database_` is set is the single switch between the engines: store() and tamper()
    // both look at it and at nothing else. Only the PostgreSQL case creates a database; the SQLite
    // file appears when a command first writes it.
    explicit HistoryCliBase(Engine engine)
    {
        if (engine == Engine::Postgres)
            database_.emplace();
    }

    // Gives what goes after --store: the server's URI or the path of a file in the test's own
    // folder. Calling it creates nothing, so a test can ask about a store that was never made.
    std::string store() const { return database_ ? database_->uri() : folder_.file("h.sqlite"); }

    // Each count is how many records the device had written by the time of the readout, not how
    // many the file holds. The ring keeps the last 992, so 1200 gives records 208 to 1199 and 1400
    // gives 408 to 1399, of which 200 are new. File numbers start from 1 on every call: a second
    // call in one test writes over the files of the first, so those must have been added by then.
    std::vector<std::string> writeReadouts(const std::vector<std::size_t>& counts, const DeviceDamage& damage = {})
    {
        std::vector<std::string> paths;
        for (std::size_t k = 0; k < counts.size(); ++k) {
            paths.push_back(folder_.file("readout-" + std::to_string(k + 1) + ".dat"));
            WriteFile(paths.back(), DeviceFile(counts[k], damage));
        }
        return paths;
    }

    // Adds the files in the order given, with a single run of the program. The result is returned
    // unchecked: a test that depends on the add succeeding has to look at the status itself.
    HistoryRun add(const std::string& site, const std::vector<std::string>& files)
    {
        std::vector<std::string> args = {"--store", store(), "add", "--site", site};
        args.insert(args.end(), files.begin(), files.end());
        return runHistory(args);
    }

    // Puts --store and the store in front of the command and its own options, so a test writes
    // only what comes after them.
    HistoryRun command(std::vector<std::string> args)
    {
        args.insert(args.begin(), {"--store", store()});
        return runHistory(args);
    }

    // Runs statements of the engine's own SQL on the store, from outside ortin4history:
    // `sqlite` on the file, `postgres` on the server.
    void tamper(const std::string& sqlite, const std::string& postgres) const
    {
        // Takes both texts because the engines differ in SQL, for example in how a run of zero
        // bytes is written. Only the text for the current engine is run.
        if (database_)
            database_->execute(postgres);
        else
            history::OpenSqlite(store(), history::SqliteOpen::Write)->execute(sqlite);
    }

    // Holds the readouts and outputs on both engines, and the store too when it is an SQLite file.
    TempFolder folder_;
    std::optional<TestDatabase> database_;
};

// Every case on each engine: the same outputs from an SQLite file and from a server.
class HistoryCli : public HistoryCliBase, public ::testing::TestWithParam<Engine> {
protected:
    HistoryCli() : HistoryCliBase(GetParam()) {}
};

// For cases about the store as a file: its journals, its pages, its path. They mean nothing on a
// server, so they run once and not per engine.
class SqliteHistoryCli : public HistoryCliBase, public ::testing::Test {
protected:
    SqliteHistoryCli() : HistoryCliBase(Engine::Sqlite) {}
};

// The three readouts cover one of each outcome. The first holds records 208 to 1199, the second
// 408 to 1399 and so adds 200, and the third 1608 to 2599. The third shares nothing with the
// second, so a gap lies between records 1399 and 1608.
TEST_P(HistoryCli, ReportLinesAreTheWindowsTextsWithTheGapBetweenTheRecordsItSeparates)
{
    // The step from 1400 to 2600 is 1200 records, more than the 992 of the ring, which is what
    // makes the overlap vanish. A step of 992 or less would leave no gap to report.
    const auto files = writeReadouts({1200, 1400, 2600});
    const auto added = add("Котельная", files);
    ASSERT_EQ(added.Status, kExitOk) << added.Err;
    const auto lines = LinesOf(added.Out);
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
    // The condition compares before it decrements, so the body sees 2599 down to 1608, both
    // included. The report goes from the newest record to the oldest.
    for (std::size_t i = 2600; i-- > 2600 - kRingRecords;)
        expected.push_back(joined(RecordCellTexts(DeviceRecord(i))));
    // The gap's line stands between the records it separates: after 1608, the oldest of the third
    // readout, and before 1399, the newest of the second.
    expected.push_back("-- кольцо архива прошло круг между считываниями: события между "
                       + FormatRecordDateTime(DeviceRecord(1399)) + " и "
                       + FormatRecordDateTime(DeviceRecord(2600 - kRingRecords)) + " могли быть потеряны --");
    // Runs from 1399 down to 208. The 792 records that the first two readouts share are expected
    // once, not twice.
    for (std::size_t i = 1400; i-- > 1200 - kRingRecords;)
        expected.push_back(joined(RecordCellTexts(DeviceRecord(i))));
    EXPECT_EQ(LinesOf(report.Out), expected);
}

// The readouts hold records 208 to 1199 and 1608 to 2599. With nothing shared, seq runs from 1 to
// 1984 and one gap lies in the middle, which makes all the positions below easy to compute.
TEST_P(HistoryCli, CsvAndJsonCarryTheSeqTheReadoutAndTheGaps)
{
    add("S", writeReadouts({1200, 2600}));
    const auto csv = LinesOf(command({"report", "--site", "S", "--format", "csv"}).Out);
    // One header line, 1984 records and one row for the gap: 1986 lines.
    ASSERT_EQ(csv.size(), 1 + 2 * kRingRecords + 1);
    // The carriage return stays at the end of each compared row because CSV lines end in CR LF and
    // the text is split at the line feed alone.
    EXPECT_EQ(csv[0], "site,seq,readout,archive,offset,code,event,entry,time,date,entry_number,entry_kind,datetime\r");
    // Newest first: the first data row is seq 1984, from readout 2.
    EXPECT_EQ(csv[1].substr(0, 9), "S,1984,2,");
    // Index 993: the header is at 0 and the 992 records of readout 2 fill 1 to 992. The gap's row
    // has no seq, since it is no record. It carries the number and the file of the readout that
    // follows the gap, and an interval "from/to" in the datetime column.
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
    // The gap is tied to the record before it: seq 992 is the last of the first readout, device
    // record 1199, whose time is the gap's start.
    EXPECT_EQ(json["gaps"][0]["after_seq"], kRingRecords);
    EXPECT_EQ(json["gaps"][0]["from"], *IsoDateTime(DeviceRecord(1199)));
}

// The readouts hold records 608 to 1599 and 2008 to 2999. The gap between them starts at 02:39 and
// ends at 09:28 of 02.03.24, inside the day asked for first and before the one asked for second.
TEST_P(HistoryCli, TheDateRangeLeavesOutRecordsWithoutADateAndGapsOutsideIt)
{
    DeviceDamage damage;
    // Record 1500 lies among those of 02.03.24 by its position, so a filter that went by
    // neighbours and not by the record's own date would let it through.
    damage.Incorrect = {1500};
    add("S", writeReadouts({1600, 3000}, damage));
    // Records are a minute apart from 01.03.24 00:00: 02.03.24 holds records 1440..2879.
    const auto day = command({"report", "--site", "S", "--from", "02.03.24", "--to", "02.03.24", "--format", "json"});
    ASSERT_EQ(day.Status, kExitOk) << day.Err;
    const auto json = nlohmann::json::parse(day.Out);
    EXPECT_EQ(json["caption"], "История объекта S  с 02.03.24  по 02.03.24");
    // Holds for every record returned, so a record without a date would fail here.
    for (const auto& record : json["records"])
        EXPECT_EQ(record["date"], "02.03.24");
    EXPECT_EQ(json["gaps"].size(), 1u) << "the gap from record 1599 to 2008 falls on 02.03.24";

    const auto later = nlohmann::json::parse(command({"report", "--site", "S", "--from", "03.03.24", "--format", "json"}).Out);
    // A day has 1440 minutes, so 03.03.24 starts at record 2880 and the last readout reaches 2999:
    // 120 records. With no --to, the range is open at its end.
    EXPECT_EQ(later["records"].size(), 3000u - 2880u);
    EXPECT_TRUE(later["gaps"].empty());
}

// The files are handed over with the newest first, so what comes back must not depend on the order
// of the arguments.
TEST_P(HistoryCli, ExportGivesBackEveryReadoutByteForByte)
{
    const auto files = writeReadouts({1200, 1500, 2900});
    add("S", {files[2], files[0], files[1]});
    // The trailing slash names a folder that does not exist yet; export creates it.
    const auto exported = command({"export", "--site", "S", "-o", folder_.file("out") + "/"});
    ASSERT_EQ(exported.Status, kExitOk) << exported.Err;
    // Compares by file name: an exported readout keeps the name it was added under, without the
    // folder it came from.
    for (const auto& file : files) {
        const auto name = std::filesystem::path(file).filename().string();
        EXPECT_EQ(ReadFileBytes(folder_.file("out/" + name)), ReadFileBytes(file)) << name;
    }
}

// Folders are dropped, so three different paths meet in x.dat: the first keeps the name and the
// others become x-2.dat and x-3.dat. Standard input gets a name of its own, and "../", which has
// no file name in it, is called after its place in the list, the fifth.
TEST(ExportNames, KeepTheAddedNamesAndNumberTheRepeats)
{
    EXPECT_EQ(ExportNames({"a/x.dat", "b/x.dat", "x.dat", "-", "../", "c/y"}),
              (std::vector<std::string>{"x.dat", "x-2.dat", "x-3.dat", "stdin.dat", "readout-5.dat", "y"}));
    // A readout named as a repeat's number would be keeps its own name.
    EXPECT_EQ(ExportNames({"a/x.dat", "b/x.dat", "x-2.dat"}), (std::vector<std::string>{"x.dat", "x-3.dat", "x-2.dat"}));
}

// Seven arguments, of which five fail, each for a different reason, and two are added. One failure
// is enough for the failed-file status, though the good files are stored all the same.
TEST_P(HistoryCli, AFileThatCannotBeAddedIsNamedAndTheOthersAreAdded)
{
    const auto files = writeReadouts({1200, 1400});
    WriteFile(folder_.file("empty.dat"), {});
    ArchiveImage emptyArchive;
    // The file has its full length and only the marker says that nothing was recorded. It must
    // therefore be refused as empty, not for its size.
    emptyArchive.WriteOffset = kEmptyMarker;
    WriteFile(folder_.file("empty-archive.dat"), emptyArchive.toFileBytes());
    const auto whole = DeviceFile(1400);
    // The first 4000 bytes of a good readout, as a copy broken off halfway would leave.
    WriteFile(folder_.file("short.dat"), std::vector<std::uint8_t>(whole.begin(), whole.begin() + 4000));
    // The failing files stand between the two good ones and after them, so stopping at the first
    // failure would lose the second good file. The folder itself is passed as a readout too.
    const auto run = add("S", {files[0], folder_.file("missing.dat"), folder_.file("empty.dat"),
                               folder_.file("empty-archive.dat"), folder_.path().string(), files[1],
                               folder_.file("short.dat")});
    EXPECT_EQ(run.Status, kExitFileFailed);
    // The messages come in the order of the arguments, one line per refused file.
    const auto errors = LinesOf(run.Err);
    ASSERT_EQ(errors.size(), 5u) << run.Err;
    EXPECT_EQ(errors[0], "ortin4history: " + folder_.file("missing.dat") + ": Архив не удается открыть: нет такого файла");
    EXPECT_EQ(errors[1], "ortin4history: " + folder_.file("empty.dat") + ": в файле нет ни одного байта");
    EXPECT_EQ(errors[2], "ortin4history: " + folder_.file("empty-archive.dat") + ": архив пуст");
    EXPECT_EQ(errors[3], "ortin4history: " + folder_.path().string() + ": Архив не удается открыть: это каталог");
    EXPECT_EQ(errors[4], "ortin4history: " + folder_.file("short.dat")
                             + ": это не считывание архива прибора: в файле 4000 байт, а в считывании 7940");
    // The header and the two good readouts: the refused files left no rows.
    EXPECT_EQ(LinesOf(command({"readouts", "--site", "S", "--format", "csv"}).Out).size(), 1u + 2u);
}

// A lone dash stands for standard input, and the messages name the readout by that dash.
TEST_P(HistoryCli, StandardInputIsAReadout)
{
    const auto bytes = DeviceFile(1200);
    std::vector<std::string> args = {"--store", store(), "add", "--site", "S", "-"};
    // Built from a pair of iterators, the string keeps zero bytes; built from a pointer it would
    // end at the first one.
    const auto run = runHistory(args, std::string(bytes.begin(), bytes.end()));
    EXPECT_EQ(run.Status, kExitOk) << run.Err;
    EXPECT_EQ(run.Out, "-: первое считывание объекта «S», записей: 992\n");
}

// One command line with the status and message it must end with. The store already holds site S
// when it runs, so a failure comes from the arguments and not from a missing store.
struct StatusCase {
    const char* name;
    std::vector<std::string> args;  // after --store STORE
    int status;
    // An empty text matches whatever was written, so it checks nothing; the cases that succeed use
    // it.
    const char* message;            // the start of the first line on standard error
};

// Runs on SQLite alone: the table is about arguments, and no case in it depends on the engine.
class HistoryStatus : public HistoryCliBase, public ::testing::TestWithParam<StatusCase> {
protected:
    HistoryStatus() : HistoryCliBase(Engine::Sqlite) {}
};

TEST_P(HistoryStatus, EndsWithItsStatusAndMessage)
{
    add("S", writeReadouts({1200}));
    const auto run = command(GetParam().args);
    EXPECT_EQ(run.Status, GetParam().status) << run.Err;
    // Compares only as many bytes as the expected text has. A message that ends in a line feed is
    // thereby checked to the end of its line, others only at their start.
    EXPECT_EQ(run.Err.substr(0, std::string(GetParam().message).size()), GetParam().message);
}

// Some values are close to valid ones. 30.02.24 has the right form but is no day, even in a leap
// year; 1.3.24 is a day but lacks the leading zeros; 0 is just below the lowest entry number. An
// unknown site has a status of its own, apart from that of a mistyped command line.
INSTANTIATE_TEST_SUITE_P(
    Lines, HistoryStatus,
    ::testing::Values(
        StatusCase{"no_command", {}, kExitUsage, "ortin4history: не указана команда"},
        StatusCase{"report_without_site", {"report"}, kExitUsage, "ortin4history: "},
        StatusCase{"no_such_day", {"report", "--site", "S", "--from", "30.02.24"}, kExitUsage,
                   "ortin4history: --from: дня 30.02.24 нет в календаре\n"},
        StatusCase{"not_a_date", {"report", "--site", "S", "--to", "1.3.24"}, kExitUsage,
                   "ortin4history: --to: нужна дата вида ДД.ММ.ГГ, например 31.05.24, а не «1.3.24»\n"},
        StatusCase{"unknown_command", {"lsit"}, kExitUsage, "ortin4history: неизвестная команда «lsit»"},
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

// The file alone is the whole store once no program has it open: neither add nor a
// reading command leaves its journal or shared memory behind.
TEST_F(SqliteHistoryCli, NoCommandLeavesFilesBesideTheStore)
{
    add("S", writeReadouts({1200, 1400}));
    // SQLite names its write-ahead log and shared memory after the database file with these two
    // endings.
    const auto beside = [&] {
        return std::filesystem::exists(store() + "-wal") || std::filesystem::exists(store() + "-shm");
    };
    EXPECT_FALSE(beside()) << "add";
    // Checks after each command and not once at the end, so that files left by one command are not
    // removed by the next before anyone looks.
    for (const auto& args : std::vector<std::vector<std::string>>{{"sites"},
                                                                  {"readouts", "--site", "S"},
                                                                  {"report", "--site", "S"},
                                                                  {"export", "--site", "S", "-o", folder_.file("out")},
                                                                  {"verify"}}) {
        EXPECT_EQ(command(args).Status, kExitOk) << args[0];
        EXPECT_FALSE(beside()) << args[0];
    }
}

// Random bytes written over a page of the records, as a failing disk would: every
// reading command gives what it gave before, or fails; none gives less as if whole.
TEST_F(SqliteHistoryCli, APageOfRecordsOverwrittenIsNeverReadAsAWholeHistory)
{
    // Four readouts give 2484 distinct records, records 208 to 1499 and 1908 to 3099, enough for
    // the table to fill several pages.
    add("S", writeReadouts({1200, 1500, 2900, 3100}));
    // The first two read all records. The others read only a part or the lists, and may miss the
    // damaged page; for them an unchanged output is as good as a failure.
    const std::vector<std::vector<std::string>> commands = {
        {"report", "--site", "S", "--format", "csv"}, {"report", "--site", "S"},
        {"report", "--site", "S", "--entry", "7"},    {"sites"},
        {"readouts", "--site", "S", "--format", "csv"}};
    // The outputs of the undamaged store, in the order of `commands`: the loop below pairs them by
    // index.
    std::vector<std::string> before;
    for (const auto& args : commands)
        before.push_back(command(args).Out);
    // Collects the leaf pages of the records table, those that hold its rows. The connection lives
    // in the inner block only, so it is closed before the file is rewritten under it.
    std::vector<std::int64_t> pages;
    {
        const auto db = history::OpenSqlite(store(), history::SqliteOpen::Read);
        // dbstat is SQLite's own table of how pages are used. It exists only in a library built
        // with that option, so this test depends on the build.
        const auto rows = db->query("SELECT pageno FROM dbstat WHERE name = 'records' AND pagetype = 'leaf' "
                                    "ORDER BY pageno", {});
        while (rows->next())
            pages.push_back(rows->integer(0));
    }
    // With at least five pages the middle one is neither the first nor the last, so sound records
    // remain on both sides of the damage.
    ASSERT_GT(pages.size(), 4u);
    auto bytes = ReadFileBytes(store());
    // A fixed start gives the same bytes on each run, so a failure can be repeated.
    std::uint32_t state = 600;
    // SQLite counts pages from 1, so page p begins at (p - 1) * 4096; this relies on a page size
    // of 4096. Starting 300 bytes in spares the page's header, and 600 bytes end at 900, well
    // inside the page: the damage stays in one page of one table.
    const std::size_t at = static_cast<std::size_t>(pages[pages.size() / 2] - 1) * 4096 + 300;
    for (std::size_t i = at; i < at + 600; ++i) {
        state = state * 1664525u + 1013904223u;
        // Takes the top byte, since the low bits of such a generator repeat after a short period.
        bytes[i] = static_cast<std::uint8_t>(state >> 24);
    }
    WriteFile(store(), bytes);
    int failed = 0;
    for (std::size_t k = 0; k < commands.size(); ++k) {
        const auto run = command(commands[k]);
        // Success is accepted only with the output from before the damage. A shorter report with a
        // success status is exactly what this test rules out.
        if (run.Status == kExitOk)
            EXPECT_EQ(run.Out, before[k]) << commands[k][0];
        else
            ++failed;
    }
    // Without this the loop would also pass if the damage had hit nothing that the commands read.
    EXPECT_GT(failed, 0) << "the whole history's report reads every record";
    EXPECT_NE(command({"verify"}).Status, kExitOk);
}

// Tries one command that reads a store and one that makes it, since they open it in different
// ways; both must give the same message.
TEST_F(SqliteHistoryCli, AStoreThatIsAFolderIsSaidToBeOne)
{
    std::filesystem::create_directory(folder_.file("folder.sqlite"));
    for (const char* command : {"sites", "init"}) {
        const auto run = runHistory({"--store", folder_.file("folder.sqlite"), command});
        EXPECT_EQ(run.Status, kExitStoreFailed);
        EXPECT_EQ(run.Err, "ortin4history: " + folder_.file("folder.sqlite") + ": это папка, а не файл хранилища\n");
    }
}

TEST_F(SqliteHistoryCli, AStoreThatIsMissingOrNoStoreStopsTheCommand)
{
    // A mistyped path must not leave an empty store behind, which later commands would take for a
    // history with no sites.
    const auto missing = runHistory({"--store", folder_.file("none.sqlite"), "sites"});
    EXPECT_EQ(missing.Status, kExitStoreFailed);
    EXPECT_EQ(missing.Err, "ortin4history: " + folder_.file("none.sqlite")
                               + ": хранилища нет (его создает первая команда add)\n");
    EXPECT_FALSE(std::filesystem::exists(folder_.file("none.sqlite"))) << "reading never creates a store";

    // A file that exists but has no SQLite header. The words in brackets at the end of the message
    // are SQLite's own.
    WriteFile(folder_.file("text.sqlite"), std::vector<std::uint8_t>(100, 'x'));
    const auto text = runHistory({"--store", folder_.file("text.sqlite"), "report", "--site", "S"});
    EXPECT_EQ(text.Status, kExitStoreFailed);
    EXPECT_EQ(text.Err, "ortin4history: " + folder_.file("text.sqlite") + ": это не хранилище истории (file is not a database)\n");
}

// /dev/full is a Linux device that opens like a file and fails each write with "no space left".
// The error thus shows up only when data is written out, not when the output is opened.
TEST_P(HistoryCli, AReportThatCannotBeWrittenEndsWithStatusFive)
{
    add("S", writeReadouts({1200}));
    const auto run = command({"report", "--site", "S", "-o", "/dev/full"});
    EXPECT_EQ(run.Status, kExitWriteFailed);
    EXPECT_EQ(run.Err, "ortin4history: /dev/full: не удается записать: диск заполнен\n");
}

// The readouts share 792 records, 408 to 1199. Verify must accept such an overlap as normal and
// find nothing to report.
TEST_P(HistoryCli, VerifySaysItFoundNothingOrWhat)
{
    add("S", writeReadouts({1200, 1400}));
    const auto sound = command({"verify"});
    EXPECT_EQ(sound.Status, kExitOk);
    EXPECT_EQ(sound.Out, "Итог: расхождений нет\n");
}

// A store whose rows were changed behind the program's back: every reading command
// notices what it cheaply can and says the store is damaged, never giving less than
// was added as if it were whole.
TEST_P(HistoryCli, ReadingCommandsNoticeRecordsMissingFromTheStore)
{
    // The third readout, records 1908 to 2899, shares nothing with the others, so no other readout
    // could make up for what is deleted from it.
    add("S", writeReadouts({1200, 1500, 2900}));
    // Shows that the report worked before the rows were deleted, so the failures below come from
    // the deletion.
    const auto csvBefore = command({"report", "--site", "S", "--format", "csv"});
    ASSERT_EQ(csvBefore.Status, kExitOk);
    // BETWEEN includes both ends, so the deletion covers 401 values of idx in the third readout by
    // place. The readout's own row stays, so the store still says the readout is there. Both
    // engines take this text as it is.
    const std::string lost = "DELETE FROM records WHERE idx BETWEEN 100 AND 500 AND readout_id = "
                             "(SELECT id FROM readouts ORDER BY place LIMIT 1 OFFSET 2)";
    tamper(lost, lost);
    const std::string file = folder_.file("report.csv");
    // Covers the three formats, output to a file, and reports cut by entry or by date. Those would
    // be shorter anyway, so a loss in them is the hardest to see. The two lists are covered as
    // well.
    for (const auto& args : std::vector<std::vector<std::string>>{
             {"report", "--site", "S"},
             {"report", "--site", "S", "--format", "csv", "-o", file},
             {"report", "--site", "S", "--format", "json"},
             {"report", "--site", "S", "--entry", "5"},
             {"report", "--site", "S", "--from", "02.03.24"},
             {"sites"},
             {"readouts", "--site", "S"}}) {
        const auto run = command(args);
        EXPECT_EQ(run.Status, kExitStoreFailed) << args[0] << " " << args.size() << "\n" << run.Err;
        EXPECT_NE(run.Err.find(": хранилище повреждено: "), std::string::npos) << run.Err;
    }
    EXPECT_FALSE(std::filesystem::exists(file)) << "a damaged report leaves no file";
    // The same loss has another status here: for verify a discrepancy is the result it was asked
    // for, while the reading commands above fail because of it.
    EXPECT_EQ(command({"verify"}).Status, kExitDiffers);
}

// The first readout's bytes are replaced by as many zeros. The size still fits, so only the
// SHA-256 can tell.
TEST_P(HistoryCli, ExportAndCopyGiveBackOnlyTheBytesThatWereAdded)
{
    const auto files = writeReadouts({1200, 1500});
    add("S", files);
    const std::string first = " WHERE id = (SELECT id FROM readouts ORDER BY place LIMIT 1)";
    // zeroblob exists only in SQLite; PostgreSQL gets the same 7940 bytes by decoding a string of
    // hex digits.
    tamper("UPDATE readouts SET bytes = zeroblob(7940)" + first,
           "UPDATE readouts SET bytes = decode(repeat('00', 7940), 'hex')" + first);
    const std::string out = folder_.file("out");
    const auto exported = command({"export", "--site", "S", "-o", out});
    // One bad readout sets the failed status, yet the other is still exported: the command goes on
    // past the damage and says which file it did not write.
    EXPECT_EQ(exported.Status, kExitStoreFailed);
    EXPECT_EQ(exported.Err, "ortin4history: " + store() + ": хранилище повреждено: считывание 1 объекта «S» ("
                                + files[0] + ") не совпадает со своими SHA-256 и размером; файл " + out
                                + "/readout-1.dat не записан\n");
    EXPECT_FALSE(std::filesystem::exists(out + "/readout-1.dat"));
    // The second readout must arrive whole, although the export as a whole has failed.
    EXPECT_EQ(ReadFileBytes(out + "/readout-2.dat"), ReadFileBytes(files[1]));

    // The copy must hold to the same check, or the damaged bytes would pass into a new store as if
    // they had been added there.
    const auto copied = command({"copy-store", "--to", folder_.file("copy.sqlite")});
    EXPECT_EQ(copied.Status, kExitStoreFailed);
    EXPECT_NE(copied.Err.find("считывание 1 объекта «S» (" + files[0] + ") не совпадает со своими SHA-256 и размером; не скопировано"),
              std::string::npos)
        << copied.Err;
}

// Only the second of the two target files exists beforehand. Since the first is not written
// either, the targets must be checked before any writing starts.
TEST_P(HistoryCli, ExportWritesOverNoFileUnlessAsked)
{
    const auto files = writeReadouts({1200, 1500});
    add("S", files);
    const std::string out = folder_.file("out");
    std::filesystem::create_directory(out);
    WriteFile(out + "/readout-2.dat", {1, 2, 3});
    const auto refused = command({"export", "--site", "S", "-o", out});
    EXPECT_EQ(refused.Status, kExitWriteFailed);
    EXPECT_EQ(refused.Err, "ortin4history: " + out + "/readout-2.dat: файл уже есть; чтобы заменить его, задайте --force\n");
    EXPECT_FALSE(std::filesystem::exists(out + "/readout-1.dat")) << "nothing is written while a file is in the way";
    EXPECT_EQ(ReadFileBytes(out + "/readout-2.dat"), (std::vector<std::uint8_t>{1, 2, 3}));

    // With --force both files are written: the one in the way is replaced and the one held back by
    // the refusal appears.
    const auto forced = command({"export", "--site", "S", "-o", out, "--force"});
    EXPECT_EQ(forced.Status, kExitOk) << forced.Err;
    EXPECT_EQ(ReadFileBytes(out + "/readout-2.dat"), ReadFileBytes(files[1]));
    EXPECT_EQ(ReadFileBytes(out + "/readout-1.dat"), ReadFileBytes(files[0]));
}

TEST_P(HistoryCli, ASiteNameThatIsNotTextIsRefused)
{
    const auto files = writeReadouts({1200});
    // Three kinds of unusable name: bytes that cannot occur in UTF-8, spaces alone, and a tab with
    // a no-break space (C2 A0 in UTF-8), which looks empty though it is not made of plain spaces.
    for (const std::string site : {"\xff\xfe объект", "   ", "\t\xc2\xa0"}) {
        const auto run = add(site, files);
        EXPECT_EQ(run.Status, kExitUsage) << run.Err;
        // 22 is the length of the expected start, 15 for the program's name with its colon and
        // space and 7 for "--site:".
        EXPECT_EQ(run.Err.substr(0, 22), "ortin4history: --site:") << run.Err;
    }
    // Even listing the sites fails, so the name is refused before the store is created.
    EXPECT_EQ(command({"sites"}).Status, kExitStoreFailed) << "nothing was stored, not even the store";
}

// The site's name has a line feed, which would split a row in two, and an escape sequence that
// turns terminal text red. The text output shows them as \n and \x1B, so one site stays one line.
TEST_P(HistoryCli, ControlCharactersOfNamesAreShownEscapedOnATerminal)
{
    const std::string name = folder_.file("line\nfeed.dat");
    WriteFile(name, DeviceFile(1200));
    ASSERT_EQ(add("Объект\n\x1b[31mкрасный", {name}).Status, kExitOk);
    const auto sites = command({"sites"});
    EXPECT_EQ(LinesOf(sites.Out).size(), 1u) << sites.Out;
    EXPECT_EQ(sites.Out.substr(0, sites.Out.find('\t')), "Объект\\n\\x1B[31mкрасный");
    // The option takes the name as it is stored, with the real control characters, not the escaped
    // form that the list displays.
    const auto readouts = command({"readouts", "--site", "Объект\n\x1b[31mкрасный"});
    const auto lines = LinesOf(readouts.Out);
    ASSERT_EQ(lines.size(), 2u) << readouts.Out;
    EXPECT_EQ(lines[0], "Считывания объекта Объект\\n\\x1B[31mкрасный");
    // The row begins with "1" and a tab, so the search from position 2 finds the tab after the
    // file's name and the comparison covers number and name.
    EXPECT_EQ(lines[1].substr(0, lines[1].find('\t', 2)), "1\t" + folder_.file("line\\nfeed.dat"));
    // The data forms keep the names as they are.
    EXPECT_EQ(command({"sites", "--format", "csv"}).Out.find("Объект\\n"), std::string::npos);
}

TEST_P(HistoryCli, AReadoutOfAnotherDeviceIsRefused)
{
    add("S", writeReadouts({1200}));
    // Another device over the same hours: its ring overlaps none of the site's records,
    // and its newest record is the later, so it would follow them after a gap that ends
    // before it begins.
    ArchiveImage other;
    // Records 600 to 1591 fill the ring exactly. The site holds 208 to 1199, so the times overlap,
    // and the gap would run from record 1199 back to record 600.
    for (std::size_t k = 600; k < 600 + kRingRecords; ++k) {
        ArchiveRecord record = DeviceRecord(k);
        // Shifting the entry numbers is enough to make each record differ from the site's record
        // of the same minute, while the times stay the same.
        record.EntryNumber = static_cast<std::uint8_t>(record.EntryNumber + 100);
        other.writeNext(record);
    }
    const std::string file = folder_.file("other.dat");
    WriteFile(file, other.toFileBytes());
    const auto run = add("S", {file});
    EXPECT_EQ(run.Status, kExitFileFailed);
    EXPECT_EQ(run.Err, "ortin4history: " + file
                           + ": это не считывание архива прибора этого объекта: с ним в истории был бы пропуск, "
                             "который кончается ("
                           + FormatRecordDateTime(DeviceRecord(600)) + ") раньше, чем начинается ("
                           + FormatRecordDateTime(DeviceRecord(1199))
                           + "): это считывание другого прибора, или часы прибора переводили назад\n");
    // The header and the one readout from before: the refused file added nothing.
    EXPECT_EQ(LinesOf(command({"readouts", "--site", "S", "--format", "csv"}).Out).size(), 2u);
}

// The argument has to begin with a dash to be mistaken for options, which a full path does not.
// The test therefore moves into the folder and passes the bare name.
TEST_P(HistoryCli, DoubleDashEndsTheOptions)
{
    const std::string file = folder_.file("-rf.dat");
    WriteFile(file, DeviceFile(1200));
    // The working directory belongs to the whole process. It is put back right after the run,
    // before the checks, so that later tests do not start in a folder that is about to be removed.
    const auto cwd = std::filesystem::current_path();
    std::filesystem::current_path(folder_.path());
    const auto run = command({"add", "--site", "S", "--", "-rf.dat"});
    std::filesystem::current_path(cwd);
    EXPECT_EQ(run.Status, kExitOk) << run.Err;
    EXPECT_EQ(run.Out, "-rf.dat: первое считывание объекта «S», записей: 992\n");
}

// What add takes for a readout: a whole archive file of the device, nothing else.
struct FileCase {
    const char* name;
    std::vector<std::uint8_t> bytes;
    // A null pointer means the file must be accepted. Otherwise this is the whole message after
    // the file's name, without the line feed.
    const char* refusal;  // none: added
};

// Needs no engine: each case makes a folder and an SQLite store of its own, so a file accepted in
// one case cannot affect the next.
class ReadoutFile : public ::testing::TestWithParam<FileCase> {};

// A good ring of 1200 records in which the write position alone is replaced, so a refusal can only
// be due to that position.
std::vector<std::uint8_t> withWriteOffset(std::int32_t offset)
{
    ArchiveImage image = DeviceRing(1200);
    image.WriteOffset = offset;
    return image.toFileBytes();
}

TEST_P(ReadoutFile, IsAddedOnlyWhenItIsAWholeReadout)
{
    TempFolder folder;
    const std::string file = folder.file("r.dat");
    WriteFile(file, GetParam().bytes);
    const auto run = runHistory({"--store", folder.file("h.sqlite"), "add", "--site", "S", file});
    if (GetParam().refusal == nullptr) {
        EXPECT_EQ(run.Status, kExitOk) << run.Err;
        return;
    }
    EXPECT_EQ(run.Status, kExitFileFailed);
    // Compares the whole of standard error, so a second message or a different ending would fail
    // too.
    EXPECT_EQ(run.Err, "ortin4history: " + file + ": " + GetParam().refusal + "\n");
    EXPECT_EQ(runHistory({"--store", folder.file("h.sqlite"), "sites"}).Out, "") << "nothing of it is stored";
}

// Bytes of the same generator with a fixed start. The refusal expected for them quotes the write
// position they happen to contain, so a change of the start or of either constant changes that
// number too.
std::vector<std::uint8_t> randomBytes(std::size_t count)
{
    std::vector<std::uint8_t> bytes(count);
    std::uint32_t state = 2024;
    for (auto& byte : bytes) {
        state = state * 1664525u + 1013904223u;
        byte = static_cast<std::uint8_t>(state >> 24);
    }
    return bytes;
}

// `bytes` made `size` long: cut, or followed by zeros.
std::vector<std::uint8_t> resized(std::vector<std::uint8_t> bytes, std::size_t size)
{
    bytes.resize(size);
    return bytes;
}

// A readout is a ring of 7936 bytes, 992 records of 8, followed by 4 bytes of write position: 7940
// in all. A position may be 0 to 7936 in steps of 8, the end of the ring included, so 7936 is
// accepted while 12 and -1 are not. A file that is too short is told its size; one that is too
// long is only said to exceed 7940 bytes.
INSTANTIATE_TEST_SUITE_P(
    Files, ReadoutFile,
    ::testing::Values(
        FileCase{"whole_readout", DeviceFile(1200), nullptr},
        FileCase{"write_position_at_the_ring_end", withWriteOffset(7936), nullptr},
        FileCase{"one_byte", {7}, "это не считывание архива прибора: в файле 1 байт, а в считывании 7940"},
        FileCase{"hello", {'h', 'e', 'l', 'l', 'o', '\n'},
                 "это не считывание архива прибора: в файле 6 байт, а в считывании 7940"},
        FileCase{"ring_without_write_position", resized(DeviceFile(1200), 7936),
                 "это не считывание архива прибора: в файле 7936 байт, а в считывании 7940"},
        FileCase{"followed_by_zeros", resized(DeviceFile(1200), 7940 + 1'040'000),
                 "это не считывание архива прибора: файл длиннее 7940 байт"},
        FileCase{"random_bytes", randomBytes(7940),
                 "это не считывание архива прибора: позиция записи -1307639646 вне допустимых пределов (от 0 до 7936, кратна 8)"},
        FileCase{"write_position_minus_one", withWriteOffset(-1),
                 "это не считывание архива прибора: позиция записи -1 вне допустимых пределов (от 0 до 7936, кратна 8)"},
        FileCase{"write_position_not_a_slot", withWriteOffset(12),
                 "это не считывание архива прибора: позиция записи 12 вне допустимых пределов (от 0 до 7936, кратна 8)"},
        FileCase{"empty_archive", withWriteOffset(kEmptyMarker), "архив пуст"}),
    CaseName);

// What --store (or --to, or the environment) may name: a file's path or a server's URI.
struct StoreTextCase {
    const char* name;
    std::string store;
    // The same text is expected after "--to: ", since both options go through the same rules.
    const char* message;  // after "ortin4history: --store: "
};

// The parameters are texts that must be refused by their form alone, before a file is opened or a
// server is called.
class StoreText : public ::testing::TestWithParam<StoreTextCase> {};

TEST_P(StoreText, IsRefusedWithoutCreatingAnythingOrQuotingAPassword)
{
    TempFolder folder;
    const std::string file = folder.file("r.dat");
    WriteFile(file, DeviceFile(1200));
    const auto cwd = std::filesystem::current_path();
    // Most of these texts would be valid relative file names. If one were taken for a path, its
    // file would appear in this folder and be counted below.
    std::filesystem::current_path(folder.path());
    const auto run = runHistory({"--store", GetParam().store, "add", "--site", "S", file});
    // The source store does not exist either. The usage status therefore shows that --to is
    // checked before the source is opened.
    const auto copied = runHistory({"--store", folder.file("h.sqlite"), "copy-store", "--to", GetParam().store});
    std::filesystem::current_path(cwd);
    EXPECT_EQ(run.Status, kExitUsage);
    // Compares the first line with its line feed; more lines may follow it. Output with no line
    // feed at all gives an empty string here and fails.
    EXPECT_EQ(run.Err.substr(0, run.Err.find('\n') + 1), "ortin4history: --store: " + std::string(GetParam().message) + "\n");
    EXPECT_EQ(copied.Status, kExitUsage);
    EXPECT_EQ(copied.Err.substr(0, copied.Err.find('\n') + 1), "ortin4history: --to: " + std::string(GetParam().message) + "\n");
    // Looks for pieces and not for the full password: a password with an unescaped sign falls
    // apart when the URI is read, and its tail "ss1234" could be quoted as part of the host.
    for (const auto& said : {run.Err, copied.Err}) {
        EXPECT_EQ(said.find("Secret"), std::string::npos) << said;
        EXPECT_EQ(said.find("ss1234"), std::string::npos) << said;
    }
    // Counts the entries of the folder: r.dat and nothing else, neither a store named by the text
    // nor h.sqlite.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1) << "only the readout is there";
}

// In a URI a slash ends the part with user and host, and an at sign separates the two, so an
// unescaped one in a password moves those borders. The expected message says how to write them and
// does not guess where the password ends.
INSTANTIATE_TEST_SUITE_P(
    Stores, StoreText,
    ::testing::Values(
        StoreTextCase{"empty", "", "не задано хранилище: нужен путь к файлу хранилища или адрес сервера postgresql://"},
        StoreTextCase{"in_memory", ":memory:", "хранилище в памяти и адреса вида file: не принимаются: нужен путь к "
                                              "файлу хранилища или адрес сервера postgresql://"},
        StoreTextCase{"memory_uri", "file:x?mode=memory", "хранилище в памяти и адреса вида file: не принимаются: "
                                                          "нужен путь к файлу хранилища или адрес сервера postgresql://"},
        StoreTextCase{"file_uri", "file:uri.sqlite", "хранилище в памяти и адреса вида file: не принимаются: нужен "
                                                     "путь к файлу хранилища или адрес сервера postgresql://"},
        StoreTextCase{"key_value_string", "host=127.0.0.1 password=Secret-1 dbname=h",
                      "строка параметров сервера вида ключ=значение не принимается: задайте сервер адресом "
                      "postgresql://ПОЛЬЗОВАТЕЛЬ@УЗЕЛ:ПОРТ/БАЗА, а пароль — в ~/.pgpass"},
        StoreTextCase{"slash_in_password", "postgresql://u:Pa/ss1234@127.0.0.1:1/db",
                      "пароль в адресе сервера содержит знак «@» или «/»: в адресе они пишутся как %40 и %2F (а "
                      "лучше храните пароль в ~/.pgpass)"},
        StoreTextCase{"at_sign_in_password", "postgresql://u:Pa@ss1234@127.0.0.1:1/db",
                      "пароль в адресе сервера содержит знак «@» или «/»: в адресе они пишутся как %40 и %2F (а "
                      "лучше храните пароль в ~/.pgpass)"}),
    CaseName);

TEST(StoreTextFromTheEnvironment, IsCheckedAsTheOptionIs)
{
    const TempFolder folder;
    ::setenv("ORTIN4HISTORY_STORE", ":memory:", 1);
    // No --store is given, so the variable is what names the store. It is unset right after the
    // run, because it would otherwise reach the tests that follow in this process.
    const auto run = runHistory({"sites"});
    ::unsetenv("ORTIN4HISTORY_STORE");
    EXPECT_EQ(run.Status, kExitUsage);
    // 35 is the length of the expected start: 15 for the program's name with its colon and space,
    // 20 for the variable's name and its colon. The message must name the variable, as the user
    // typed no option.
    EXPECT_EQ(run.Err.substr(0, 35), "ortin4history: ORTIN4HISTORY_STORE:");
}

// Runs all HistoryCli cases twice, once per engine, with the same expectations.
INSTANTIATE_TEST_SUITE_P(Engines, HistoryCli, ::testing::Values(Engine::Sqlite, Engine::Postgres), kEngineName);

// A URI typed where it does not belong is quoted back without its password.
TEST(HistoryCliPassword, IsNotQuotedBackFromAMisplacedUri)
{
    const TempFolder folder;
    // Three places for a stray URI: an extra argument, an argument after an unknown option, and a
    // readout to add. The last is taken for a file name and fails as a file, hence its other
    // status. The second case also has a password in the query part of --store, not only before
    // the host.
    for (const auto& [args, status] : std::vector<std::pair<std::vector<std::string>, int>>{
             {{"sites", "postgresql://u:Hidden-Pass@h/db"}, kExitUsage},
             {{"--store=postgres://u@h/db?password=Hidden-Pass", "sites", "--bogus", "postgres://v:Hidden-Pass@h"},
              kExitUsage},
             {{"--store", folder.file("h.sqlite"), "add", "--site", "S", "postgresql://u:Hidden-Pass@h/db"},
              kExitFileFailed}}) {
        const auto run = runHistory(args);
        EXPECT_EQ(run.Status, status);
        // Requires the mask to be there, so a message that dropped the URI altogether would fail
        // as well.
        EXPECT_NE(run.Err.find("***"), std::string::npos) << run.Err;
        EXPECT_EQ(run.Err.find("Hidden"), std::string::npos) << run.Err;
    }
}

// copy-store from a store of one engine to one of the other and back gives every
// readout byte for byte, the same lists and the same report.
class CopyStore : public HistoryCliBase, public ::testing::TestWithParam<Engine> {
protected:
    // The parameter is the engine of the source store; the test chooses the target itself.
    CopyStore() : HistoryCliBase(GetParam()) {}
};

TEST_P(CopyStore, MovesAStoreToTheOtherEngineAndBackLosslessly)
{
    add("Котельная", writeReadouts({1200, 1400, 2600, 3000}));
    // Writes over readout-1.dat and readout-2.dat of the first site, which were already added. The
    // files on disk are therefore no longer the originals, and the bytes are compared below
    // between two exports. 300 and 900 records also cover rings that are not yet full.
    add("Склад «Север»", writeReadouts({300, 900}));
    // Declared outside the condition so that the server's database lives until the end of the
    // test.
    std::optional<TestDatabase> otherDatabase;
    std::string other = folder_.file("other.sqlite");
    if (GetParam() == Engine::Sqlite) {
        otherDatabase.emplace();
        other = otherDatabase->uri();
    }
    // The last store is a file for either parameter, apart from the source, so the three stores
    // can be compared side by side.
    const std::string back = folder_.file("back.sqlite");

    const auto copied = command({"copy-store", "--to", other});
    ASSERT_EQ(copied.Status, kExitOk) << copied.Err;
    EXPECT_EQ(copied.Out, "Объект «Котельная»: считываний скопировано: 4\n"
                          "Объект «Склад «Север»»: считываний скопировано: 2\n"
                          "Проверка: объекты, считывания и отчеты в обоих хранилищах совпадают\n");
    const auto returned = runHistory({"--store", other, "copy-store", "--to", back});
    ASSERT_EQ(returned.Status, kExitOk) << returned.Err;

    // Compares both copies with the source, so a loss in the first copy that the second merely
    // repeats is still found.
    for (const auto& target : {other, back}) {
        for (const auto& format : {"text", "json"})
            EXPECT_EQ(runHistory({"--store", target, "sites", "--format", format}).Out,
                      command({"sites", "--format", format}).Out);
        for (const auto& site : {"Котельная", "Склад «Север»"}) {
            EXPECT_EQ(runHistory({"--store", target, "readouts", "--site", site, "--format", "csv"}).Out,
                      command({"readouts", "--site", site, "--format", "csv"}).Out);
            for (const auto& format : {"text", "csv", "json"})
                EXPECT_EQ(runHistory({"--store", target, "report", "--site", site, "--format", format}).Out,
                          command({"report", "--site", site, "--format", format}).Out);
        }
        EXPECT_EQ(runHistory({"--store", target, "verify"}).Status, kExitOk);
    }
    const std::string original = folder_.file("original");
    const std::string exported = folder_.file("exported");
    // Exports from the source and from the end of the chain: bytes that are the same in both have
    // passed through two copies unchanged.
    ASSERT_EQ(command({"export", "--site", "Котельная", "-o", original}).Status, kExitOk);
    ASSERT_EQ(runHistory({"--store", back, "export", "--site", "Котельная", "-o", exported}).Status, kExitOk);
    for (std::size_t k = 1; k <= 4; ++k) {
        const std::string name = "/readout-" + std::to_string(k) + ".dat";
        EXPECT_EQ(ReadFileBytes(exported + name), ReadFileBytes(original + name)) << name;
        // Two files that were both empty or cut short would pass the comparison alone.
        EXPECT_EQ(ReadFileBytes(exported + name).size(), kFileBytes) << name;
    }

    // Again into the same store: nothing twice, and the check still finds them equal.
    const auto again = command({"copy-store", "--to", other});
    EXPECT_EQ(again.Status, kExitOk) << again.Err;
    // The first site's four readouts are recognised as already present. A repeated copy is thus
    // harmless, and an interrupted one can simply be run again.
    EXPECT_NE(again.Out.find("считываний скопировано: 0, уже были в хранилище: 4"), std::string::npos) << again.Out;
}

// The target already has site B. After the copy it lists A and B while the source lists only A, so
// the check at the end finds a difference although nothing failed to copy; the status says
// "differs" and not "failed".
TEST_P(CopyStore, IntoAStoreThatHoldsMoreSaysTheyDiffer)
{
    add("A", writeReadouts({1200}));
    const std::string other = folder_.file("other.sqlite");
    // B gets the same readout file as A: the stores differ in their sites, not in the bytes they
    // hold.
    ASSERT_EQ(runHistory({"--store", other, "add", "--site", "B", folder_.file("readout-1.dat")}).Status, kExitOk);
    const auto copied = command({"copy-store", "--to", other});
    EXPECT_EQ(copied.Status, kExitDiffers);
    EXPECT_NE(copied.Out.find("Списки объектов (sites) различаются"), std::string::npos) << copied.Out;
}

INSTANTIATE_TEST_SUITE_P(From, CopyStore, ::testing::Values(Engine::Sqlite, Engine::Postgres), kEngineName);

// A site whose name a server cannot hold (one kept by a file from before names were
// checked) is passed over and named; the sites after it are copied all the same.
TEST(CopyStoreNames, ASiteTheOtherStoreCannotNameIsPassedOverAndNamed)
{
    const TempFolder folder;
    const std::string source = folder.file("h.sqlite");
    {
        // Goes through the library because the command line refuses such a name. The block closes
        // the store before the program opens the same file.
        auto opened = history::OpenStore({history::StoreKind::SqliteFile, source, false}, history::StoreAccess::Write);
        ASSERT_TRUE(opened.Store);
        opened.Store->add("A", "a.dat", DeviceFile(1200), "2024-06-01T12:00:00Z");
        // The byte FF cannot occur in UTF-8, and the server takes only valid text. The bad name
        // stands between two good ones, so the copy has to go on past it.
        opened.Store->add("B\xff", "b.dat", DeviceFile(1300), "2024-06-01T12:00:00Z");
        opened.Store->add("C", "c.dat", DeviceFile(1400), "2024-06-01T12:00:00Z");
    }
    const TestDatabase database;
    const auto copied = runHistory({"--store", source, "copy-store", "--to", database.uri()});
    // The site passed over makes the run fail as a whole, though the other two are in the target.
    EXPECT_EQ(copied.Status, kExitStoreFailed);
    EXPECT_EQ(LinesOf(copied.Err).at(0),
              "ortin4history: " + source + ": объект «B\xff» не скопирован: имя объекта не в кодировке UTF-8");
    EXPECT_EQ(LinesOf(runHistory({"--store", database.uri(), "sites"}).Out).size(), 2u) << "A and C are there";
}

// A role allowed only to read: every reading command works, add fails with a clear
// message and changes nothing.
TEST(PostgresCli, ARoleAllowedOnlyToReadCannotAdd)
{
    const TempFolder folder;
    const TestDatabase database;
    const std::string readout = folder.file("a.dat");
    WriteFile(readout, DeviceFile(1200));
    ASSERT_EQ(runHistory({"--store", database.uri(), "add", "--site", "S", readout}).Status, kExitOk);
    // The grant covers only tables that exist at that moment, so it has to come after the add that
    // creates them.
    database.execute("GRANT SELECT ON ALL TABLES IN SCHEMA public TO " + SharedPgServer().Reader);
    const std::string reader = database.uri(SharedPgServer().Reader);
    // The owner's report serves twice: the reader must get the same text, and it must be unchanged
    // after the refused add.
    const std::string report = runHistory({"--store", database.uri(), "report", "--site", "S"}).Out;

    EXPECT_EQ(runHistory({"--store", reader, "sites"}).Status, kExitOk);
    EXPECT_EQ(runHistory({"--store", reader, "readouts", "--site", "S"}).Status, kExitOk);
    EXPECT_EQ(runHistory({"--store", reader, "report", "--site", "S"}).Out, report);
    EXPECT_EQ(runHistory({"--store", reader, "export", "--site", "S", "-o", folder.file("out")}).Status, kExitOk);
    EXPECT_EQ(runHistory({"--store", reader, "verify"}).Status, kExitOk);

    // A later readout with 200 new records, so a successful add would change the report compared
    // at the end.
    WriteFile(folder.file("b.dat"), DeviceFile(1400));
    const auto added = runHistory({"--store", reader, "add", "--site", "S", folder.file("b.dat")});
    EXPECT_EQ(added.Status, kExitStoreFailed);
    EXPECT_EQ(added.Err, "ortin4history: " + reader + ": хранилище доступно только для чтения, добавлять в него нельзя\n");
    EXPECT_EQ(runHistory({"--store", database.uri(), "report", "--site", "S"}).Out, report);
}

// A role with no right even to read the store is told so, whatever it asks.
TEST(PostgresCli, ARoleWithNoRightsIsToldItMayNotRead)
{
    const TempFolder folder;
    const TestDatabase database;
    const std::string readout = folder.file("a.dat");
    WriteFile(readout, DeviceFile(1200));
    // Creates the tables without granting anything. The role can then connect and find a store,
    // and what stops it is the missing right to read.
    ASSERT_EQ(runHistory({"--store", database.uri(), "init"}).Status, kExitOk);
    const std::string nobody = database.uri(SharedPgServer().Reader);
    for (const auto& args : std::vector<std::vector<std::string>>{{"add", "--site", "S", readout}, {"sites"}}) {
        std::vector<std::string> line = {"--store", nobody};
        line.insert(line.end(), args.begin(), args.end());
        const auto run = runHistory(line);
        EXPECT_EQ(run.Status, kExitStoreFailed);
        // Compares up to the first bracket; the details inside it are left unchecked.
        EXPECT_EQ(run.Err.substr(0, run.Err.find('(')), "ortin4history: " + nobody + ": нет прав на чтение хранилища ")
            << args[0];
    }
}

// A store this user may only read: a read-only file, or a file in a read-only folder
// (where the journal cannot go beside it). It serves every reading command and refuses
// add, changing nothing. Root writes anyway: this case runs as an unprivileged user.
struct ReadOnlyCase {
    const char* name;
    // True takes the write permission from the folder and leaves the file writable; false does the
    // reverse.
    bool folderReadOnly;
};

class ReadOnlySqliteStore : public ::testing::TestWithParam<ReadOnlyCase> {};

TEST_P(ReadOnlySqliteStore, ServesReadingAndRefusesAdding)
{
    TempFolder folder;
    const std::string storeFolder = folder.file("store");
    std::filesystem::create_directory(storeFolder);
    const std::string store = storeFolder + "/h.sqlite";
    WriteFile(folder.file("a.dat"), DeviceFile(1200));
    WriteFile(folder.file("b.dat"), DeviceFile(1400));
    ASSERT_EQ(runHistory({"--store", store, "add", "--site", "S", folder.file("a.dat")}).Status, kExitOk);

    namespace fs = std::filesystem;
    // Only one of the two is locked, so each case shows one obstacle by itself.
    const fs::path locked = GetParam().folderReadOnly ? fs::path(storeFolder) : fs::path(store);
    // Removes the permission for owner, group and others alike. On a folder this prevents new
    // files in it, while those already there can still be opened.
    fs::permissions(locked, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    // Permissions do not bind root, so the test tries what should be impossible and skips if it
    // succeeds. Opening for appending leaves the store's contents alone.
    if (std::ofstream(store, std::ios::app).is_open() && !GetParam().folderReadOnly)
        GTEST_SKIP() << "this user writes any file";
    if (GetParam().folderReadOnly && std::ofstream(storeFolder + "/probe").is_open())
        GTEST_SKIP() << "this user writes into any folder";

    // The first reader finds no journal beside the file: nobody writes it meanwhile.
    const auto report = runHistory({"--store", store, "report", "--site", "S"});
    EXPECT_EQ(report.Status, kExitOk) << report.Err;
    // Caption, two empty lines, the table's header and the 992 records.
    EXPECT_EQ(LinesOf(report.Out).size(), 4 + kRingRecords);
    EXPECT_EQ(runHistory({"--store", store, "sites"}).Status, kExitOk);
    EXPECT_EQ(runHistory({"--store", store, "readouts", "--site", "S"}).Status, kExitOk);
    EXPECT_EQ(runHistory({"--store", store, "export", "--site", "S", "-o", folder.file("out/")}).Status, kExitOk);
    const auto verify = runHistory({"--store", store, "verify"});
    EXPECT_EQ(verify.Status, kExitOk) << verify.Out << verify.Err;
    // Nothing was made beside it that its owner could not write in turn.
    EXPECT_FALSE(fs::exists(store + "-wal"));
    EXPECT_FALSE(fs::exists(store + "-shm"));

    const auto added = runHistory({"--store", store, "add", "--site", "S", folder.file("b.dat")});
    EXPECT_EQ(added.Status, kExitStoreFailed);
    EXPECT_EQ(added.Err, "ortin4history: " + store + ": хранилище доступно только для чтения, добавлять в него нельзя\n");
    // Gives the owner write permission again, so the last report runs on an ordinary store and the
    // folder can be removed.
    fs::permissions(locked, fs::perms::owner_write, fs::perm_options::add);
    EXPECT_EQ(runHistory({"--store", store, "report", "--site", "S"}).Out, report.Out) << "nothing was added";
}

INSTANTIATE_TEST_SUITE_P(Stores, ReadOnlySqliteStore,
                         ::testing::Values(ReadOnlyCase{"read_only_file", false}, ReadOnlyCase{"read_only_folder", true}),
                         CaseName);

// The command fails, and its message still quotes the URI so that the user sees which server was
// meant, with three asterisks where the password stood.
TEST(PostgresCli, APasswordInTheUriIsNeverInAMessage)
{
    const TestDatabase database;
    const std::string secret = "Very-Secret-9";
    const std::string uri = "postgresql://" + SharedPgServer().PasswordUser + ":" + secret + "@127.0.0.1:"
        + SharedPgServer().Port + "/" + database.name() + "?sslmode=disable";
    const auto run = runHistory({"--store", uri, "sites"});
    EXPECT_EQ(run.Status, kExitStoreFailed);
    EXPECT_EQ(run.Err.find(secret), std::string::npos) << run.Err;
    EXPECT_NE(run.Err.find(":***@127.0.0.1"), std::string::npos) << run.Err;
}

}  // namespace
}  // namespace ortin::test
