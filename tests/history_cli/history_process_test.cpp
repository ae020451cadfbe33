// ortin4history as processes: killed in the middle of an add, or adding to one store
// at the same time as another, it never leaves a readout half stored and never
// stores one twice.

#include "history_fixtures.h"
#include "pg_test_server.h"
#include "sql_connection.h"
#include "store_open.h"

// lib
#include <gtest/gtest.h>

// Std
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <thread>

// POSIX
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace ortin::test {
namespace {

// The largest file a program may write, in blocks of ulimit -f (a kibibyte in the
// shell here, half of one in others), as a full disk would stop it: a write past it
// fails (the signal it would send is ignored).
struct FileLimit {
    long Blocks = 0;
};

// A running ortin4history; its standard output is read through a pipe, its standard
// error goes to `errorFile` (or nowhere), and `environment` sets (or, with an empty
// value, unsets) variables of its environment.
class Program {
public:
    explicit Program(const std::vector<std::string>& args, const std::map<std::string, std::string>& environment = {},
                     const std::string& errorFile = "/dev/null", std::optional<FileLimit> limit = std::nullopt)
    {
        std::vector<std::string> argv = {ORTIN4HISTORY_PATH};
        if (limit) {
            argv = {"/bin/sh", "-c", "trap '' XFSZ; ulimit -f " + std::to_string(limit->Blocks) + "; exec \"$0\" \"$@\"",
                    ORTIN4HISTORY_PATH};
        }
        argv.insert(argv.end(), args.begin(), args.end());
        std::vector<char*> pointers;
        for (auto& arg : argv)
            pointers.push_back(arg.data());
        pointers.push_back(nullptr);
        std::vector<std::string> variables;
        for (char** variable = environ; *variable != nullptr; ++variable) {
            const std::string text = *variable;
            if (environment.count(text.substr(0, text.find('='))) == 0)
                variables.push_back(text);
        }
        for (const auto& [name, value] : environment) {
            if (!value.empty())
                variables.push_back(name + "=" + value);
        }
        std::vector<char*> envp;
        for (auto& variable : variables)
            envp.push_back(variable.data());
        envp.push_back(nullptr);
        int ends[2];
        if (::pipe(ends) != 0)
            throw std::runtime_error("pipe");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, ends[1], 1);
        posix_spawn_file_actions_addclose(&actions, ends[0]);
        posix_spawn_file_actions_addopen(&actions, 2, errorFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        const int spawned = posix_spawn(&pid_, argv[0].c_str(), &actions, nullptr, pointers.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        ::close(ends[1]);
        if (spawned != 0)
            throw std::runtime_error("posix_spawn");
        out_ = ::fdopen(ends[0], "r");
    }
    ~Program()
    {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            wait();
        }
        if (out_ != nullptr)
            std::fclose(out_);
    }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // The next line of its output; false at the end.
    bool readLine(std::string& line)
    {
        line.clear();
        for (int c; (c = std::fgetc(out_)) != EOF;) {
            if (c == '\n')
                return true;
            line += static_cast<char>(c);
        }
        return !line.empty();
    }
    std::string readAll()
    {
        std::string all;
        for (std::string line; readLine(line);)
            all += line + "\n";
        return all;
    }
    void kill() { ::kill(pid_, SIGKILL); }
    // Stops reading its output, as `head` does once it has its lines.
    void closeOutput()
    {
        std::fclose(out_);
        out_ = nullptr;
    }
    pid_t pid() const { return pid_; }
    // The exit status, or -1 when it was killed.
    int wait()
    {
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t pid_ = -1;
    FILE* out_ = nullptr;
};

struct Output {
    int Status = -1;
    std::string Text;
};

Output run(const std::vector<std::string>& args, const std::map<std::string, std::string>& environment = {},
           const std::string& errorFile = "/dev/null", std::optional<FileLimit> limit = std::nullopt)
{
    Program program(args, environment, errorFile, limit);
    Output output;
    output.Text = program.readAll();
    output.Status = program.wait();
    return output;
}

// readouts --format csv without the moment each readout was added.
std::string readoutsWithoutTimes(const std::string& store, const std::string& site)
{
    const std::string csv = run({"--store", store, "readouts", "--site", site, "--format", "csv"}).Text;
    std::string out;
    std::size_t start = 0;
    while (start < csv.size()) {
        const std::size_t end = csv.find('\n', start);
        std::string line = csv.substr(start, end - start);
        // site,readout,sha256,file_name,file_bytes,added_at,...: the sixth field goes.
        std::size_t field = 0;
        std::size_t at = 0;
        for (; field < 5 && at != std::string::npos; ++field)
            at = line.find(',', at + 1);
        const std::size_t next = line.find(',', at + 1);
        if (at != std::string::npos && next != std::string::npos)
            line.erase(at, next - at);
        out += line + "\n";
        start = end == std::string::npos ? csv.size() : end + 1;
    }
    return out;
}

// What a store holds of a site, as a script reads it.
std::string storeContent(const std::string& store, const std::string& site)
{
    return run({"--store", store, "report", "--site", site, "--format", "csv"}).Text + readoutsWithoutTimes(store, site);
}

// Readouts of one device: a ring and some records more each time, with a gap.
std::vector<std::string> writeSeries(const TempFolder& folder, std::size_t count, const std::string& prefix = "r")
{
    std::vector<std::string> paths;
    std::size_t written = 1200;
    for (std::size_t k = 0; k < count; ++k) {
        written += k == count / 2 ? 1500 : 130 + k % 7 * 20;
        paths.push_back(folder.file(prefix + std::to_string(k) + ".dat"));
        WriteFile(paths.back(), DeviceFile(written));
    }
    return paths;
}

std::vector<std::string> addArgs(const std::string& store, const std::string& site, const std::vector<std::string>& files)
{
    std::vector<std::string> args = {"--store", store, "add", "--site", site};
    args.insert(args.end(), files.begin(), files.end());
    return args;
}

const auto kEngineName = [](const ::testing::TestParamInfo<Engine>& info) { return EngineName(info.param); };

// New stores of one engine: SQLite files in a folder, or databases of their own on the
// test server. The reference stores the cases compare with are SQLite files.
class Stores {
public:
    Stores(Engine engine, const TempFolder& folder) : engine_(engine), folder_(folder) {}
    std::string make(const std::string& name)
    {
        if (engine_ == Engine::Sqlite)
            return folder_.file(name + ".sqlite");
        databases_.push_back(std::make_unique<TestDatabase>());
        return databases_.back()->uri();
    }

private:
    Engine engine_;
    const TempFolder& folder_;
    std::vector<std::unique_ptr<TestDatabase>> databases_;
};

class KilledAdd : public ::testing::TestWithParam<std::tuple<Engine, int>> {};

TEST_P(KilledAdd, LeavesWholeReadoutsAndTheSameAddCompletesTheStore)
{
    const int after = std::get<1>(GetParam());
    TempFolder folder;
    Stores stores(std::get<0>(GetParam()), folder);
    auto files = writeSeries(folder, 40);
    std::mt19937 shuffle(7);
    std::shuffle(files.begin(), files.end(), shuffle);
    const std::string reference = folder.file("reference.sqlite");
    ASSERT_EQ(run(addArgs(reference, "S", files)).Status, 0);

    const std::string store = stores.make("killed");
    {
        Program adding(addArgs(store, "S", files));
        // Killed after this many readouts were reported, then a random moment later.
        std::string line;
        for (int reported = 0; reported < after && adding.readLine(line);)
            ++reported;
        std::mt19937 delay(static_cast<unsigned>(after));
        std::this_thread::sleep_for(std::chrono::microseconds(delay() % 3000));
        adding.kill();
        EXPECT_EQ(adding.wait(), -1) << "the add ended before it was killed";
    }
    if (std::get<0>(GetParam()) == Engine::Postgres || std::filesystem::exists(store)) {
        // Killed before its first readout was in, it may leave a database without a
        // schema: that reads as no store yet (status 6).
        const auto verify = run({"--store", store, "verify"});
        EXPECT_TRUE(verify.Status == 0 || (after == 0 && verify.Status == 6)) << verify.Text;
    }
    const auto again = run(addArgs(store, "S", files));
    EXPECT_EQ(again.Status, 0);
    EXPECT_EQ(storeContent(store, "S"), storeContent(reference, "S"));
    EXPECT_EQ(run({"--store", store, "verify"}).Status, 0);
}

INSTANTIATE_TEST_SUITE_P(AfterReadouts, KilledAdd,
                         ::testing::Combine(::testing::Values(Engine::Sqlite, Engine::Postgres),
                                            ::testing::Values(0, 1, 5, 19, 33)),
                         [](const auto& row) {
                             return EngineName(std::get<0>(row.param)) + "_" + std::to_string(std::get<1>(row.param));
                         });

class ConcurrentAdds : public ::testing::TestWithParam<Engine> {};

TEST_P(ConcurrentAdds, TwoProcessesAddingTheSameReadoutsStoreEachOnce)
{
    TempFolder folder;
    Stores stores(GetParam(), folder);
    const auto files = writeSeries(folder, 30);
    const std::string reference = folder.file("reference.sqlite");
    ASSERT_EQ(run(addArgs(reference, "S", files)).Status, 0);

    const std::string store = stores.make("shared");
    // The store exists before both start, as on a workstation that used it before.
    ASSERT_EQ(run(addArgs(store, "S", {files[0]})).Status, 0);
    auto reversed = files;
    std::reverse(reversed.begin(), reversed.end());
    Program first(addArgs(store, "S", files));
    Program second(addArgs(store, "S", reversed));
    first.readAll();
    second.readAll();
    EXPECT_EQ(first.wait(), 0);
    EXPECT_EQ(second.wait(), 0);
    EXPECT_EQ(storeContent(store, "S"), storeContent(reference, "S"));
    EXPECT_EQ(run({"--store", store, "verify"}).Status, 0);
}

TEST_P(ConcurrentAdds, TwoSitesAtOnceAndAReaderThatSeesOnlyWholeReadouts)
{
    TempFolder folder;
    Stores stores(GetParam(), folder);
    const auto one = writeSeries(folder, 30, "a");
    const auto two = writeSeries(folder, 30, "b");
    const std::string store = stores.make("shared");
    ASSERT_EQ(run(addArgs(store, "Init", {one[0]})).Status, 0);
    Program first(addArgs(store, "A", one));
    Program second(addArgs(store, "B", two));
    // verify compares every site's history with a fresh merge of its readouts: a half
    // stored readout would show there.
    int checks = 0;
    for (; checks < 200; ++checks) {
        const auto verify = run({"--store", store, "verify"});
        ASSERT_EQ(verify.Status, 0) << verify.Text;
        if (checks >= 3 && ::waitpid(-1, nullptr, WNOHANG) != 0)
            break;
    }
    first.readAll();
    second.readAll();
    first.wait();
    second.wait();

    const std::string reference = folder.file("reference.sqlite");
    run(addArgs(reference, "A", one));
    run(addArgs(reference, "B", two));
    EXPECT_EQ(storeContent(store, "A"), storeContent(reference, "A"));
    EXPECT_EQ(storeContent(store, "B"), storeContent(reference, "B"));
}

TEST(ClosedOutput, AReaderThatStopsEarlyEndsTheReportQuietly)
{
    TempFolder folder;
    const std::string store = folder.file("s.sqlite");
    ASSERT_EQ(run(addArgs(store, "S", writeSeries(folder, 20))).Status, 0);
    for (const char* format : {"text", "csv", "json"}) {
        Program report({"--store", store, "report", "--site", "S", "--format", format});
        std::string line;
        report.readLine(line);
        report.closeOutput();
        EXPECT_EQ(report.wait(), 0) << format;
    }
}

// The same with a server's password typed into the URI, whose hiding stands between the
// report and its reader: a reader that stops early is no write failure either.
TEST(ClosedOutput, AReaderThatStopsEarlyEndsQuietlyAlsoWithAPasswordInTheUri)
{
    const PgServer& server = SharedPgServer();
    const TestDatabase database;
    TempFolder folder;
    ASSERT_EQ(run(addArgs(database.uri(), "S", writeSeries(folder, 20))).Status, 0);
    database.execute("GRANT SELECT ON ALL TABLES IN SCHEMA public TO " + server.PasswordUser);
    const std::string typed = "postgresql://" + server.PasswordUser + ":" + server.Password + "@127.0.0.1:"
        + server.Port + "/" + database.name() + "?sslmode=disable";
    for (const char* format : {"text", "csv", "json"}) {
        const std::string errors = folder.file(std::string("errors-") + format + ".txt");
        Program report({"--store", typed, "report", "--site", "S", "--format", format}, {{"PGPASSWORD", ""}}, errors);
        std::string line;
        report.readLine(line);
        report.closeOutput();
        EXPECT_EQ(report.wait(), 0) << format;
        EXPECT_EQ(ReadFileText(errors), "") << format;
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, ConcurrentAdds, ::testing::Values(Engine::Sqlite, Engine::Postgres), kEngineName);

// Eight processes at a time adding the readouts of twenty sites, each site's readouts
// by two of them in opposite orders: every readout once, and each site's history the
// one that adding its readouts one by one gives.
class ManyWriters : public ::testing::TestWithParam<Engine> {};

TEST_P(ManyWriters, EveryReadoutOnceAndEachHistoryAsAddedOneByOne)
{
    constexpr std::size_t kSites = 20;
    constexpr std::size_t kWriters = 8;
    TempFolder folder;
    Stores stores(GetParam(), folder);
    std::vector<std::vector<std::string>> files(kSites);
    for (std::size_t site = 0; site < kSites; ++site) {
        std::size_t written = 1000 + 53 * site;
        for (std::size_t k = 0; k < 5; ++k) {
            written += k == 3 && site % 3 == 0 ? 1100 : 150 + 10 * site;
            files[site].push_back(folder.file("s" + std::to_string(site) + "-" + std::to_string(k) + ".dat"));
            WriteFile(files[site].back(), DeviceFile(written));
        }
    }
    const auto siteName = [](std::size_t site) { return "Объект " + std::to_string(site); };
    const std::string store = stores.make("shared");
    ASSERT_EQ(run({"--store", store, "init"}).Status, 0);

    // Writer w adds the sites s with s % 8 == w in the order taken, and those with
    // (s + 3) % 8 == w last first.
    std::vector<std::vector<std::pair<std::size_t, bool>>> jobs(kWriters);
    for (std::size_t site = 0; site < kSites; ++site) {
        jobs[site % kWriters].push_back({site, false});
        jobs[(site + 3) % kWriters].push_back({site, true});
    }
    std::mutex failuresGuard;
    std::vector<std::string> failures;
    {
        std::vector<std::jthread> writers;
        for (std::size_t w = 0; w < kWriters; ++w) {
            writers.emplace_back([&, w] {
                for (const auto& [site, reversed] : jobs[w]) {
                    auto list = files[site];
                    if (reversed)
                        std::reverse(list.begin(), list.end());
                    const auto added = run(addArgs(store, siteName(site), list));
                    if (added.Status != 0) {
                        const std::lock_guard lock(failuresGuard);
                        failures.push_back(siteName(site) + ": status " + std::to_string(added.Status));
                    }
                }
            });
        }
    }
    EXPECT_TRUE(failures.empty()) << failures.front();
    EXPECT_EQ(run({"--store", store, "verify"}).Status, 0);

    const std::string reference = folder.file("reference.sqlite");
    for (std::size_t site = 0; site < kSites; ++site) {
        for (const auto& file : files[site])
            ASSERT_EQ(run(addArgs(reference, siteName(site), {file})).Status, 0);
    }
    for (std::size_t site = 0; site < kSites; ++site)
        EXPECT_EQ(storeContent(store, siteName(site)), storeContent(reference, siteName(site))) << siteName(site);
    EXPECT_EQ(run({"--store", store, "sites"}).Text, run({"--store", reference, "sites"}).Text);
}

INSTANTIATE_TEST_SUITE_P(Engines, ManyWriters, ::testing::Values(Engine::Sqlite, Engine::Postgres), kEngineName);

TEST(ServerGoesAway, InTheMiddleOfAnAddThatReadoutIsNamedAndTheSameAddCompletesTheStore)
{
    PrivatePgServer server;
    const TestDatabase database(server.server());
    TempFolder folder;
    auto files = writeSeries(folder, 100);
    const std::string reference = folder.file("reference.sqlite");
    ASSERT_EQ(run(addArgs(reference, "S", files)).Status, 0);

    const std::string store = database.uri();
    const std::string errors = folder.file("errors.txt");
    {
        Program adding(addArgs(store, "S", files), {}, errors);
        std::string line;
        for (int reported = 0; reported < 10 && adding.readLine(line);)
            ++reported;
        server.stop();
        adding.readAll();
        EXPECT_EQ(adding.wait(), 6);
    }
    const std::string message = ReadFileText(errors);
    const std::size_t named = message.find(": не сохранено: связь с сервером хранилища потеряна (");
    ASSERT_NE(named, std::string::npos) << message;
    const std::string failed = message.substr(std::string("ortin4history: ").size(),
                                              named - std::string("ortin4history: ").size());
    const auto failedAt = std::find(files.begin(), files.end(), failed);
    ASSERT_NE(failedAt, files.end()) << message;
    // The files after it were never tried, and the message says how many.
    const auto notTried = std::to_string(files.end() - failedAt - 1);
    EXPECT_NE(message.find("ortin4history: добавление остановлено: файлов не добавлялось: " + notTried + "\n"),
              std::string::npos)
        << message;

    server.start();
    EXPECT_EQ(run({"--store", store, "verify"}).Status, 0);
    const auto again = run(addArgs(store, "S", files));
    EXPECT_EQ(again.Status, 0);
    EXPECT_EQ(storeContent(store, "S"), storeContent(reference, "S"));
    EXPECT_EQ(run({"--store", store, "verify"}).Status, 0);
}

// Outputs that a full disk stops half-way leave nothing behind: neither the file nor a
// piece of it under another name.
TEST(FullDisk, AnOutputThatCannotBeWrittenWholeLeavesNoFile)
{
    TempFolder folder;
    const std::string store = folder.file("s.sqlite");
    ASSERT_EQ(run(addArgs(store, "S", writeSeries(folder, 4))).Status, 0);
    // The store held open here keeps its shared memory made and sized, so the limit
    // meets only the outputs.
    auto reader = history::OpenStore({history::StoreKind::SqliteFile, store, false}, history::StoreAccess::Read);
    ASSERT_TRUE(reader.Store);
    const std::string out = folder.file("out");
    std::filesystem::create_directory(out);
    const std::string errors = folder.file("errors.txt");
    const FileLimit fourKib{4};  // two at the least: less than a readout and the report
    EXPECT_EQ(run({"--store", store, "report", "--site", "S", "-o", out + "/report.txt"}, {}, errors, fourKib).Status, 5);
    EXPECT_EQ(run({"--store", store, "export", "--site", "S", "-o", out + "/dat"}, {}, errors, fourKib).Status, 5);
    EXPECT_EQ(ReadFileText(errors), "ortin4history: " + out + "/report.txt: не удается записать: диск заполнен\n"
                                    "ortin4history: " + out + "/dat/r0.dat: не удается записать: диск заполнен\n");
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(out)) {
        if (!entry.is_directory())
            left.push_back(entry.path().string());
    }
    EXPECT_TRUE(left.empty()) << left.front();
}

// An add that its store's disk stops names the readout it could not store and says
// how many it never tried; run again with room, it completes the store.
TEST(FullDisk, AStoppedAddSaysHowManyFilesItNeverTried)
{
    TempFolder folder;
    const auto files = writeSeries(folder, 40);
    const std::string store = folder.file("s.sqlite");
    const std::string errors = folder.file("errors.txt");
    EXPECT_EQ(run(addArgs(store, "S", files), {}, errors, FileLimit{1024}).Status, 6);
    const std::string message = ReadFileText(errors);
    const std::size_t named = message.find(": не сохранено: ");
    ASSERT_NE(named, std::string::npos) << message;
    const std::string failed = message.substr(std::string("ortin4history: ").size(),
                                              named - std::string("ortin4history: ").size());
    const auto failedAt = std::find(files.begin(), files.end(), failed);
    ASSERT_NE(failedAt, files.end()) << message;
    EXPECT_NE(message.find("ortin4history: добавление остановлено: файлов не добавлялось: "
                           + std::to_string(files.end() - failedAt - 1) + "\n"),
              std::string::npos)
        << message;
    EXPECT_EQ(run(addArgs(store, "S", files)).Status, 0);
    EXPECT_EQ(run({"--store", store, "verify"}).Status, 0);
}

// What `ps` shows of a process's command line.
std::string processCommandLine(pid_t pid)
{
    const std::string command = "ps -ww -o args= -p " + std::to_string(pid);
    FILE* ps = ::popen(command.c_str(), "r");
    std::string text;
    for (int c; ps != nullptr && (c = std::fgetc(ps)) != EOF;)
        text += static_cast<char>(c);
    if (ps != nullptr)
        ::pclose(ps);
    return text;
}

// A password from PGPASSFILE or typed into the URI: in no message, in nothing ps shows.
TEST(ServerPassword, IsNeitherInMessagesNorInTheProcessList)
{
    const PgServer& server = SharedPgServer();
    const TestDatabase database;
    TempFolder folder;
    const auto files = writeSeries(folder, 6);
    ASSERT_EQ(run(addArgs(database.uri(), "S", files)).Status, 0);
    database.execute("GRANT SELECT ON ALL TABLES IN SCHEMA public TO " + server.PasswordUser);

    const std::string passFile = folder.file("pgpass");
    const auto writePassFile = [&](const std::string& password) {
        std::ofstream(passFile) << "127.0.0.1:" << server.Port << ":*:" << server.PasswordUser << ":" << password
                                << "\n";
        std::filesystem::permissions(passFile,
                                     std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    };
    const std::map<std::string, std::string> fromFile = {{"PGPASSFILE", passFile}, {"PGPASSWORD", ""}};
    const std::string uri = database.tcpUri(server.PasswordUser, "sslmode=require");
    const std::string typed = "postgresql://" + server.PasswordUser + ":" + server.Password + "@127.0.0.1:"
        + server.Port + "/" + database.name() + "?sslmode=require";
    const std::string expected = run({"--store", database.uri(), "report", "--site", "S"}).Text;
    ASSERT_GT(expected.size(), 2u * 65'536) << "a report larger than a pipe holds, so that the program waits on it";

    writePassFile(server.Password);
    for (const auto& store : {uri, typed}) {
        const std::string errors = folder.file("errors.txt");
        Program reporting({"--store", store, "report", "--site", "S"}, fromFile, errors);
        // The first line is out, the rest waits in the pipe: the program is running.
        std::string line;
        ASSERT_TRUE(reporting.readLine(line));
        const std::string shown = processCommandLine(reporting.pid());
        EXPECT_NE(shown.find("report --site S"), std::string::npos) << shown;
        EXPECT_EQ(shown.find(server.Password), std::string::npos) << shown;
        EXPECT_EQ(line + "\n" + reporting.readAll(), expected);
        EXPECT_EQ(reporting.wait(), 0);
        EXPECT_EQ(ReadFileText(errors), "");
    }

    // A wrong password in the file, and one typed: the messages name neither.
    const std::string wrong = "Wrong-" + server.Password;
    writePassFile(wrong);
    const std::string errors = folder.file("wrong.txt");
    EXPECT_EQ(run({"--store", uri, "sites"}, fromFile, errors).Status, 6);
    EXPECT_EQ(run({"--store", "postgresql://" + server.PasswordUser + ":" + wrong + "@127.0.0.1:" + server.Port + "/"
                       + database.name(),
                   "sites"},
                  {{"PGPASSFILE", folder.file("none")}, {"PGPASSWORD", ""}}, errors)
                  .Status,
              6);
    // None at all: the server asks for one, and the message says where to put it.
    const std::string none = folder.file("none.txt");
    EXPECT_EQ(run({"--store", uri, "sites"}, {{"PGPASSFILE", folder.file("none")}, {"PGPASSWORD", ""}}, none).Status,
              6);
    EXPECT_NE(ReadFileText(none).find("сервер хранилища требует пароль"), std::string::npos) << ReadFileText(none);
    const std::string messages = ReadFileText(errors);
    EXPECT_NE(messages.find("хранилище не удается открыть"), std::string::npos) << messages;
    EXPECT_EQ(messages.find(server.Password), std::string::npos) << messages;
}

}  // namespace
}  // namespace ortin::test
