// ortin4history's store on a PostgreSQL server on this machine, started for the run
// (tests/history/pg_server_start.sh, with the server's usual durability: fsync and
// synchronous commits on) in a temporary folder and stopped at the end:
//
// - readouts added per second by 1, 4 and 8 ortin4history processes at once, each
//   adding the same 200 successive readouts to a site of its own, against one process
//   adding them to an SQLite store (WAL, synchronous=FULL);
// - the csv report of a history of about 200,000 records against a floor of libpq's
//   COPY ... TO STDOUT of the same rows in the same order.

#include "history_run.h"

#include "sample_series.h"

#include "bench_figures.h"
#include "bench_support.h"

// lib
#include <benchmark/benchmark.h>
#include <libpq-fe.h>

// Std
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>

// POSIX
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace ortin;

// Sizes the series written by addSeries and scales the rates in derived. The benchmark names spell
// out 200 as text, so they have to change with it.
constexpr int kReadoutsPerClient = 200;
const std::string kSqliteAdd = "SQLite store, 1 client: 200 readouts";
// A printf format, filled in by addName. The finished names also serve as keys: derived looks the
// medians up by the very strings main registered.
const std::string kServerAdd = "server, %d client(s): 200 readouts each";
const std::string kCopyFloor = "report floor: COPY ... TO STDOUT of the rows";
const std::string kReport = "ortin4history report --format csv";

// The server of the run: its socket folder and port, from the start script's state.
struct Server {
    std::string Socket;
    std::string Port;
    std::string User;
};

// The first call starts the server and later calls return the same settings. If the start throws,
// the static stays unset, so another call would try to start it again.
const Server& server()
{
    static const Server started = [] {
        const std::string state = (bench::WorkFolder("ortin-bench-server") / "server").string();
        // The script's path is a string literal joined in by the preprocessor. The assignment in
        // front sets the variable for this one command, and the quotes keep the state path a
        // single shell word.
        const std::string command = "ORTIN_PG_DURABLE=1 " ORTIN_PG_SERVER_START " '" + state + "' >/dev/null";
        if (std::system(command.c_str()) != 0)
            throw std::runtime_error("the PostgreSQL server did not start");
        std::map<std::string, std::string> values;
        std::ifstream env(state + "/env");
        for (std::string line; std::getline(env, line);) {
            // The split is at the first equals sign, so a value may hold others: A=b=c gives key A
            // and value b=c. Lines without one are skipped.
            const auto equals = line.find('=');
            if (equals != std::string::npos)
                values[line.substr(0, equals)] = line.substr(equals + 1);
        }
        return Server{values["ORTIN_PG_SOCKET"], values["ORTIN_PG_PORT"], values["ORTIN_PG_USER"]};
    }();
    return started;
}

// Builds the state path itself instead of calling server(), so main can also use it after a failed
// start without setting off a second one.
void stopServer()
{
    const std::string command = ORTIN_PG_SERVER_STOP " '" + (bench::WorkFolder("ortin-bench-server") / "server").string() + "' >/dev/null";
    if (std::system(command.c_str()) != 0)
        std::fprintf(stderr, "the PostgreSQL server did not stop\n");
}

// The caller owns the connection and ends it with PQfinish. The two arrays run in parallel and end
// at the null key; the final 0 makes libpq take the database name literally, not as a connection
// string.
PGconn* connect(const std::string& database)
{
    const char* keys[] = {"host", "port", "user", "dbname", nullptr};
    const char* values[] = {server().Socket.c_str(), server().Port.c_str(), server().User.c_str(), database.c_str(),
                            nullptr};
    PGconn* connection = PQconnectdbParams(keys, values, 0);
    if (PQstatus(connection) != CONNECTION_OK)
        throw std::runtime_error(PQerrorMessage(connection));
    PQsetNoticeProcessor(connection, [](void*, const char*) {}, nullptr);
    return connection;
}

// Opens a connection for one statement. Keep it to one: several in a single PQexec run as one
// transaction, in which CREATE DATABASE, DROP DATABASE and VACUUM are refused.
void execute(const std::string& database, const std::string& sql)
{
    PGconn* connection = connect(database);
    PQclear(PQexec(connection, sql.c_str()));
    PQfinish(connection);
}

// A new, empty database named `name` on the server, and its URI.
std::string freshDatabase(const std::string& name)
{
    // Sent through the postgres database because a session cannot drop the one it is connected to;
    // FORCE ends sessions still open on the old one. The name goes in unquoted, so it must be a
    // plain lower-case identifier, or the server would fold it and the URI would no longer match.
    execute("postgres", "DROP DATABASE IF EXISTS " + name + " WITH (FORCE)");
    execute("postgres", "CREATE DATABASE " + name);
    // The host is left out before the slash and given as a parameter, since a socket folder is a
    // path with slashes of its own.
    return "postgresql://" + server().User + "@/" + name + "?host=" + server().Socket + "&port=" + server().Port;
}

const std::vector<std::string>& addSeries()
{
    static const std::vector<std::string> files =
        bench::WriteSeriesFiles(bench::WorkFolder("ortin-bench-server") / "add", kReadoutsPerClient, 250).Files;
    return files;
}

// Returns as soon as the client is started, so that several can run at once. The caller must pass
// the pid to allSucceed, which waits for it.
pid_t spawnAdd(const std::string& store, const std::string& site)
{
    // Owns the text that the pointers below refer to. It must be complete before they are taken,
    // because growing the vector would move the strings.
    std::vector<std::string> argv = {ORTIN4HISTORY_PATH, "--store", store, "add", "--site", site};
    argv.insert(argv.end(), addSeries().begin(), addSeries().end());
    std::vector<char*> pointers;
    for (auto& arg : argv)
        pointers.push_back(arg.data());
    pointers.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    // The clients add the same files to sites of their own: each warns of the others.
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    posix_spawn(&pid, argv[0].c_str(), &actions, nullptr, pointers.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// Waits for each process even after one has failed, so no client runs on into the next repetition.
// A client ended by a signal counts as failed, like one with a nonzero exit code.
bool allSucceed(const std::vector<pid_t>& processes)
{
    bool ok = true;
    for (const pid_t pid : processes) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        ok = ok && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    return ok;
}

void sqliteAdd(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        const std::string path = (bench::WorkFolder("ortin-bench-server") / "add.sqlite").string();
        // SQLite keeps its log and shared memory beside the store; they go with it so that each
        // repetition starts from nothing. A missing file is no error here.
        for (const char* suffix : {"", "-wal", "-shm"})
            fs::remove(path + suffix);
        state.ResumeTiming();
        if (!allSucceed({spawnAdd(path, "S")}))
            state.SkipWithError("add failed");
    }
}

void serverAdd(benchmark::State& state, int clients)
{
    for (auto _ : state) {
        state.PauseTiming();
        const std::string uri = freshDatabase("bench_add");
        // The schema made before the clients start, as on a server in use.
        if (historycli::RunHistory({"--store", uri, "init"}, std::cin, std::cout, std::cerr) != 0) {
            state.SkipWithError("init failed");
            break;
        }
        state.ResumeTiming();
        // All clients are started before the first wait, otherwise they would run one after
        // another. Client 0 adds to site S0, client 1 to S1, and so on.
        std::vector<pid_t> processes;
        for (int client = 0; client < clients; ++client)
            processes.push_back(spawnAdd(uri, "S" + std::to_string(client)));
        if (!allSucceed(processes))
            state.SkipWithError("add failed");
    }
}

// Runs the program's code inside this process, without start-up cost. The output is still
// composed, then dropped by the stream.
int runHistory(const std::vector<std::string>& args)
{
    bench::NullBuffer nothing;
    std::ostream discard(&nothing);
    std::istringstream noInput;
    return historycli::RunHistory(args, noInput, discard, discard);
}

// A store on the server holding a history of about 200,000 records, copied from an
// SQLite store that add made.
const std::string& reportStore()
{
    static const std::string uri = [] {
        // 1000 readouts with about 200 new records each give the 200,000.
        const auto files = bench::WriteSeriesFiles(bench::WorkFolder("ortin-bench-server") / "report", 1000, 200).Files;
        const std::string file = (bench::WorkFolder("ortin-bench-server") / "report.sqlite").string();
        std::vector<std::string> args = {"--store", file, "add", "--site", "S"};
        args.insert(args.end(), files.begin(), files.end());
        if (runHistory(args) != 0)
            throw std::runtime_error("add failed");
        const std::string made = freshDatabase("bench_report");
        if (runHistory({"--store", file, "copy-store", "--to", made}) != 0)
            throw std::runtime_error("copy-store failed");
        // Gives the planner its statistics and settles the new rows before timing, rather than
        // leaving that to autovacuum in the middle of a run.
        execute("bench_report", "VACUUM ANALYZE");
        return made;
    }();
    return uri;
}

void reportProgram(benchmark::State& state)
{
    const std::vector<std::string> args = {"--store", reportStore(), "report", "--site", "S", "--format", "csv"};
    for (auto _ : state) {
        if (runHistory(args) != historycli::kExitOk)
            state.SkipWithError("report failed");
    }
}

void copyFloor(benchmark::State& state)
{
    // Called for its effect: the database must exist before the connection is made.
    reportStore();
    PGconn* connection = connect("bench_report");
    bench::NullBuffer nothing;
    std::ostream discard(&nothing);
    for (auto _ : state) {
        PGresult* result = PQexec(connection,
                                  "COPY (SELECT o.place, r.idx, o.file_name, r.slot, r.bytes "
                                  "FROM readouts o JOIN records r ON r.readout_id = o.id "
                                  "WHERE o.site_id = (SELECT id FROM sites WHERE name = 'S') "
                                  "ORDER BY o.place DESC, r.idx DESC) TO STDOUT");
        if (PQresultStatus(result) != PGRES_COPY_OUT)
            state.SkipWithError(PQerrorMessage(connection));
        PQclear(result);
        char* row = nullptr;
        // With a last argument of 0 the call blocks until a row arrives. It returns the row's
        // length, -1 at the end or -2 on an error, and both negatives end the loop. Each row is
        // libpq's allocation and is freed here.
        for (int size; (size = PQgetCopyData(connection, &row, 0)) > 0;) {
            discard.write(row, size);
            PQfreemem(row);
        }
        // The command's closing result comes after the last row and has to be collected too.
        PQclear(PQgetResult(connection));
    }
    PQfinish(connection);
}

std::string addName(int clients)
{
    std::array<char, 64> name{};
    std::snprintf(name.data(), name.size(), kServerAdd.c_str(), clients);
    return name.data();
}

void derived(const bench::FiguresReporter& figures)
{
    const auto perSecond = [&](const std::string& name, int clients) {
        // A name without a median prints no line. For 4 clients and a median of 2000 ms: 4 * 200 *
        // 1000 / 2000 = 400 readouts/s.
        if (const auto ms = figures.medianMs(name))
            std::printf("%-66s %8.0f readouts/s\n", name.c_str(), clients * kReadoutsPerClient * 1000.0 / *ms);
    };
    perSecond(kSqliteAdd, 1);
    for (const int clients : {1, 4, 8})
        perSecond(addName(clients), clients);
    const auto floorMs = figures.medianMs(kCopyFloor);
    const auto reportMs = figures.medianMs(kReport);
    if (floorMs && reportMs)
        figures.printDerived("report against 2x its COPY floor", *reportMs, 2 * *floorMs);
}

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    try {
        server();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        stopServer();
        return 1;
    }
    std::printf("ortin4history on a PostgreSQL server on %s and 127.0.0.1 (fsync on) in %s\n",
                server().Socket.c_str(), bench::WorkFolder("ortin-bench-server").c_str());
    // Both are built at their first call, so calling them here keeps that work out of the timed
    // loops.
    addSeries();
    reportStore();
    const auto add = [](const std::string& name, auto work, int repetitions) {
        // One iteration per repetition makes each run a sample for the median. Real time is needed
        // because the clients and the server work in other processes, whose CPU time this one does
        // not count.
        bench::AddBenchmark(name, work)->Iterations(1)->Repetitions(repetitions)->UseRealTime();
    };
    add(kSqliteAdd, sqliteAdd, 3);
    // The count is captured by value, as the benchmark runs in RunAndPrint, after this loop has
    // ended.
    for (const int clients : {1, 4, 8})
        add(addName(clients), [clients](benchmark::State& state) { serverAdd(state, clients); }, 3);
    add(kCopyFloor, copyFloor, 5);
    add(kReport, reportProgram, 5);
    const int status = bench::RunAndPrint(derived);
    // The server's state lies in the work folder, so it is stopped before the folder is removed. A
    // failed removal leaves the exit status as it was.
    stopServer();
    std::error_code ignored;
    fs::remove_all(bench::WorkFolder("ortin-bench-server"), ignored);
    return status;
}
