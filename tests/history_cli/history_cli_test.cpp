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

HistoryRun runHistory(const std::vector<std::string>& args, const std::string& input = {})
{
    return RunInProcess(RunHistory, args, input);
}

using history::Engine;

std::string engineName(Engine engine) { return engine == Engine::Sqlite ? "sqlite" : "postgres"; }
const auto kEngineName = [](const ::testing::TestParamInfo<Engine>& info) { return engineName(info.param); };

// A store of one engine with the readouts of one site taken after `counts` records.
class HistoryCliBase {
protected:
    explicit HistoryCliBase(Engine engine)
    {
        if (engine == Engine::Postgres)
            database_.emplace();
    }

    std::string store() const { return database_ ? database_->uri() : folder_.file("h.sqlite"); }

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

    HistoryRun command(std::vector<std::string> args)
    {
        args.insert(args.begin(), {"--store", store()});
        return runHistory(args);
    }

    TempFolder folder_;
    std::optional<TestDatabase> database_;
};

// Every case on each engine: the same outputs from an SQLite file and from a server.
class HistoryCli : public HistoryCliBase, public ::testing::TestWithParam<Engine> {
protected:
    HistoryCli() : HistoryCliBase(GetParam()) {}
};

class SqliteHistoryCli : public HistoryCliBase, public ::testing::Test {
protected:
    SqliteHistoryCli() : HistoryCliBase(Engine::Sqlite) {}
};

TEST_P(HistoryCli, ReportLinesAreTheWindowsTextsWithTheGapBetweenTheRecordsItSeparates)
{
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
    for (std::size_t i = 2600; i-- > 2600 - kRingRecords;)
        expected.push_back(joined(RecordCellTexts(DeviceRecord(i))));
    expected.push_back("-- кольцо архива прошло круг между считываниями: события между "
                       + FormatRecordDateTime(DeviceRecord(1399)) + " и "
                       + FormatRecordDateTime(DeviceRecord(2600 - kRingRecords)) + " могли быть потеряны --");
    for (std::size_t i = 1400; i-- > 1200 - kRingRecords;)
        expected.push_back(joined(RecordCellTexts(DeviceRecord(i))));
    EXPECT_EQ(LinesOf(report.Out), expected);
}

TEST_P(HistoryCli, CsvAndJsonCarryTheSeqTheReadoutAndTheGaps)
{
    add("S", writeReadouts({1200, 2600}));
    const auto csv = LinesOf(command({"report", "--site", "S", "--format", "csv"}).Out);
    ASSERT_EQ(csv.size(), 1 + 2 * kRingRecords + 1);
    EXPECT_EQ(csv[0], "site,seq,readout,archive,offset,code,event,entry,time,date,entry_number,entry_kind,datetime\r");
    EXPECT_EQ(csv[1].substr(0, 9), "S,1984,2,");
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
    EXPECT_EQ(json["gaps"][0]["after_seq"], kRingRecords);
    EXPECT_EQ(json["gaps"][0]["from"], *IsoDateTime(DeviceRecord(1199)));
}

TEST_P(HistoryCli, TheDateRangeLeavesOutRecordsWithoutADateAndGapsOutsideIt)
{
    DeviceDamage damage;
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

    const auto later = nlohmann::json::parse(command({"report", "--site", "S", "--from", "03.03.24", "--format", "json"}).Out);
    EXPECT_EQ(later["records"].size(), 3000u - 2880u);
    EXPECT_TRUE(later["gaps"].empty());
}

TEST_P(HistoryCli, ExportGivesBackEveryReadoutByteForByte)
{
    const auto files = writeReadouts({1200, 1500, 2900});
    add("S", {files[2], files[0], files[1]});
    const auto exported = command({"export", "--site", "S", "-o", folder_.file("out") + "/"});
    ASSERT_EQ(exported.Status, kExitOk) << exported.Err;
    for (const auto& file : files) {
        const auto name = std::filesystem::path(file).filename().string();
        EXPECT_EQ(ReadFileBytes(folder_.file("out/" + name)), ReadFileBytes(file)) << name;
    }
}

TEST(ExportNames, KeepTheAddedNamesAndNumberTheRepeats)
{
    EXPECT_EQ(ExportNames({"a/x.dat", "b/x.dat", "x.dat", "-", "../", "c/y"}),
              (std::vector<std::string>{"x.dat", "x-2.dat", "x-3.dat", "stdin.dat", "readout-5.dat", "y"}));
    // A readout named as a repeat's number would be keeps its own name.
    EXPECT_EQ(ExportNames({"a/x.dat", "b/x.dat", "x-2.dat"}), (std::vector<std::string>{"x.dat", "x-3.dat", "x-2.dat"}));
}

TEST_P(HistoryCli, AFileThatCannotBeAddedIsNamedAndTheOthersAreAdded)
{
    const auto files = writeReadouts({1200, 1400});
    WriteFile(folder_.file("empty.dat"), {});
    ArchiveImage emptyArchive;
    emptyArchive.WriteOffset = kEmptyMarker;
    WriteFile(folder_.file("empty-archive.dat"), emptyArchive.toFileBytes());
    const auto whole = DeviceFile(1400);
    WriteFile(folder_.file("short.dat"), std::vector<std::uint8_t>(whole.begin(), whole.begin() + 4000));
    const auto run = add("S", {files[0], folder_.file("missing.dat"), folder_.file("empty.dat"),
                               folder_.file("empty-archive.dat"), folder_.path().string(), files[1],
                               folder_.file("short.dat")});
    EXPECT_EQ(run.Status, kExitFileFailed);
    const auto errors = LinesOf(run.Err);
    ASSERT_EQ(errors.size(), 5u) << run.Err;
    EXPECT_EQ(errors[0], "ortin4history: " + folder_.file("missing.dat") + ": Архив не удается открыть: нет такого файла");
    EXPECT_EQ(errors[1], "ortin4history: " + folder_.file("empty.dat") + ": файл пуст: в нем нет ни одного байта");
    EXPECT_EQ(errors[2], "ortin4history: " + folder_.file("empty-archive.dat") + ": архив пуст");
    EXPECT_EQ(errors[3], "ortin4history: " + folder_.path().string() + ": Архив не удается открыть: это каталог");
    EXPECT_EQ(errors[4], "ortin4history: " + folder_.file("short.dat")
                             + ": файл короче архива: 4000 байт из 7940, недостающие байты считаются нулевыми");
    EXPECT_EQ(LinesOf(command({"readouts", "--site", "S", "--format", "csv"}).Out).size(), 1u + 3u);
}

TEST_P(HistoryCli, StandardInputIsAReadout)
{
    const auto bytes = DeviceFile(1200);
    std::vector<std::string> args = {"--store", store(), "add", "--site", "S", "-"};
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

class HistoryStatus : public HistoryCliBase, public ::testing::TestWithParam<StatusCase> {
protected:
    HistoryStatus() : HistoryCliBase(Engine::Sqlite) {}
};

TEST_P(HistoryStatus, EndsWithItsStatusAndMessage)
{
    add("S", writeReadouts({1200}));
    const auto run = command(GetParam().args);
    EXPECT_EQ(run.Status, GetParam().status) << run.Err;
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

TEST_F(SqliteHistoryCli, AStoreThatIsMissingOrNoStoreStopsTheCommand)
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

TEST_P(HistoryCli, AReportThatCannotBeWrittenEndsWithStatusFive)
{
    add("S", writeReadouts({1200}));
    const auto run = command({"report", "--site", "S", "-o", "/dev/full"});
    EXPECT_EQ(run.Status, kExitWriteFailed);
    EXPECT_EQ(run.Err, "ortin4history: /dev/full: не удается записать: диск заполнен\n");
}

TEST_P(HistoryCli, VerifySaysItFoundNothingOrWhat)
{
    add("S", writeReadouts({1200, 1400}));
    const auto sound = command({"verify"});
    EXPECT_EQ(sound.Status, kExitOk);
    EXPECT_EQ(sound.Out, "Итог: расхождений нет\n");
}

INSTANTIATE_TEST_SUITE_P(Engines, HistoryCli, ::testing::Values(Engine::Sqlite, Engine::Postgres), kEngineName);

// A URI typed where it does not belong is quoted back without its password.
TEST(HistoryCliPassword, IsNotQuotedBackFromAMisplacedUri)
{
    const TempFolder folder;
    for (const auto& [args, status] : std::vector<std::pair<std::vector<std::string>, int>>{
             {{"sites", "postgresql://u:Hidden-Pass@h/db"}, kExitUsage},
             {{"--store=postgres://u@h/db?password=Hidden-Pass", "sites", "--bogus", "postgres://v:Hidden-Pass@h"},
              kExitUsage},
             {{"--store", folder.file("h.sqlite"), "add", "--site", "S", "postgresql://u:Hidden-Pass@h/db"},
              kExitFileFailed}}) {
        const auto run = runHistory(args);
        EXPECT_EQ(run.Status, status);
        EXPECT_NE(run.Err.find("***"), std::string::npos) << run.Err;
        EXPECT_EQ(run.Err.find("Hidden"), std::string::npos) << run.Err;
    }
}

// copy-store from a store of one engine to one of the other and back gives every
// readout byte for byte, the same lists and the same report.
class CopyStore : public HistoryCliBase, public ::testing::TestWithParam<Engine> {
protected:
    CopyStore() : HistoryCliBase(GetParam()) {}
};

TEST_P(CopyStore, MovesAStoreToTheOtherEngineAndBackLosslessly)
{
    add("Котельная", writeReadouts({1200, 1400, 2600, 3000}));
    add("Склад «Север»", writeReadouts({300, 900}));
    std::optional<TestDatabase> otherDatabase;
    std::string other = folder_.file("other.sqlite");
    if (GetParam() == Engine::Sqlite) {
        otherDatabase.emplace();
        other = otherDatabase->uri();
    }
    const std::string back = folder_.file("back.sqlite");

    const auto copied = command({"copy-store", "--to", other});
    ASSERT_EQ(copied.Status, kExitOk) << copied.Err;
    EXPECT_EQ(copied.Out, "Объект «Котельная»: считываний скопировано: 4\n"
                          "Объект «Склад «Север»»: считываний скопировано: 2\n"
                          "Проверка: объекты, считывания и отчеты в обоих хранилищах совпадают\n");
    const auto returned = runHistory({"--store", other, "copy-store", "--to", back});
    ASSERT_EQ(returned.Status, kExitOk) << returned.Err;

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
    ASSERT_EQ(command({"export", "--site", "Котельная", "-o", original}).Status, kExitOk);
    ASSERT_EQ(runHistory({"--store", back, "export", "--site", "Котельная", "-o", exported}).Status, kExitOk);
    for (std::size_t k = 1; k <= 4; ++k) {
        const std::string name = "/readout-" + std::to_string(k) + ".dat";
        EXPECT_EQ(ReadFileBytes(exported + name), ReadFileBytes(original + name)) << name;
        EXPECT_EQ(ReadFileBytes(exported + name).size(), kFileBytes) << name;
    }

    // Again into the same store: nothing twice, and the check still finds them equal.
    const auto again = command({"copy-store", "--to", other});
    EXPECT_EQ(again.Status, kExitOk) << again.Err;
    EXPECT_NE(again.Out.find("считываний скопировано: 0, уже были в хранилище: 4"), std::string::npos) << again.Out;
}

TEST_P(CopyStore, IntoAStoreThatHoldsMoreSaysTheyDiffer)
{
    add("A", writeReadouts({1200}));
    const std::string other = folder_.file("other.sqlite");
    ASSERT_EQ(runHistory({"--store", other, "add", "--site", "B", folder_.file("readout-1.dat")}).Status, kExitOk);
    const auto copied = command({"copy-store", "--to", other});
    EXPECT_EQ(copied.Status, kExitDiffers);
    EXPECT_NE(copied.Out.find("Списки объектов (sites) различаются"), std::string::npos) << copied.Out;
}

INSTANTIATE_TEST_SUITE_P(From, CopyStore, ::testing::Values(Engine::Sqlite, Engine::Postgres), kEngineName);

// A role allowed only to read: every reading command works, add fails with a clear
// message and changes nothing.
TEST(PostgresCli, ARoleAllowedOnlyToReadCannotAdd)
{
    const TempFolder folder;
    const TestDatabase database;
    const std::string readout = folder.file("a.dat");
    WriteFile(readout, DeviceFile(1200));
    ASSERT_EQ(runHistory({"--store", database.uri(), "add", "--site", "S", readout}).Status, kExitOk);
    database.execute("GRANT SELECT ON ALL TABLES IN SCHEMA public TO " + SharedPgServer().Reader);
    const std::string reader = database.uri(SharedPgServer().Reader);
    const std::string report = runHistory({"--store", database.uri(), "report", "--site", "S"}).Out;

    EXPECT_EQ(runHistory({"--store", reader, "sites"}).Status, kExitOk);
    EXPECT_EQ(runHistory({"--store", reader, "readouts", "--site", "S"}).Status, kExitOk);
    EXPECT_EQ(runHistory({"--store", reader, "report", "--site", "S"}).Out, report);
    EXPECT_EQ(runHistory({"--store", reader, "export", "--site", "S", "-o", folder.file("out")}).Status, kExitOk);
    EXPECT_EQ(runHistory({"--store", reader, "verify"}).Status, kExitOk);

    WriteFile(folder.file("b.dat"), DeviceFile(1400));
    const auto added = runHistory({"--store", reader, "add", "--site", "S", folder.file("b.dat")});
    EXPECT_EQ(added.Status, kExitStoreFailed);
    EXPECT_EQ(added.Err, "ortin4history: " + reader + ": хранилище доступно только для чтения, добавлять в него нельзя\n");
    EXPECT_EQ(runHistory({"--store", database.uri(), "report", "--site", "S"}).Out, report);
}

// A store this user may only read: a read-only file, or a file in a read-only folder
// (where the journal cannot go beside it). It serves every reading command and refuses
// add, changing nothing. Root writes anyway: this case runs as an unprivileged user.
struct ReadOnlyCase {
    const char* name;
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
    const fs::path locked = GetParam().folderReadOnly ? fs::path(storeFolder) : fs::path(store);
    fs::permissions(locked, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    if (std::ofstream(store, std::ios::app).is_open() && !GetParam().folderReadOnly)
        GTEST_SKIP() << "this user writes any file";
    if (GetParam().folderReadOnly && std::ofstream(storeFolder + "/probe").is_open())
        GTEST_SKIP() << "this user writes into any folder";

    // The first reader finds no journal beside the file: nobody writes it meanwhile.
    const auto report = runHistory({"--store", store, "report", "--site", "S"});
    EXPECT_EQ(report.Status, kExitOk) << report.Err;
    EXPECT_EQ(LinesOf(report.Out).size(), 4 + kRingRecords);
    EXPECT_EQ(runHistory({"--store", store, "sites"}).Status, kExitOk);
    EXPECT_EQ(runHistory({"--store", store, "readouts", "--site", "S"}).Status, kExitOk);
    EXPECT_EQ(runHistory({"--store", store, "export", "--site", "S", "-o", folder.file("out/")}).Status, kExitOk);
    const auto verify = runHistory({"--store", store, "verify"});
    EXPECT_EQ(verify.Status, kExitOk) << verify.Out << verify.Err;

    const auto added = runHistory({"--store", store, "add", "--site", "S", folder.file("b.dat")});
    EXPECT_EQ(added.Status, kExitStoreFailed);
    EXPECT_EQ(added.Err, "ortin4history: " + store + ": хранилище доступно только для чтения, добавлять в него нельзя\n");
    fs::permissions(locked, fs::perms::owner_write, fs::perm_options::add);
    EXPECT_EQ(runHistory({"--store", store, "report", "--site", "S"}).Out, report.Out) << "nothing was added";
}

INSTANTIATE_TEST_SUITE_P(Stores, ReadOnlySqliteStore,
                         ::testing::Values(ReadOnlyCase{"read_only_file", false}, ReadOnlyCase{"read_only_folder", true}),
                         CaseName);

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
