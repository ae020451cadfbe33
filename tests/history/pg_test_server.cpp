/*
 * Turns a state folder's env file into connection settings and runs SQL with them over libpq. A
 * private server is started by a shell script and its settings are read back afterwards, while the
 * shared one is only looked up and must already be running. Test databases are created and dropped
 * from the "postgres" database, because PostgreSQL refuses to drop the database a connection is
 * using. Destructors swallow failures, since an exception leaving one would end the program.
 */
#include "pg_test_server.h"

// lib
#include <libpq-fe.h>

// Std
#include <atomic>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <stdexcept>

// POSIX
#include <unistd.h>

namespace ortin::test {

std::optional<PgServer> ReadPgServer(const std::string& stateDir)
{
    std::ifstream env(stateDir + "/env");
    if (!env)
        return std::nullopt;
    std::map<std::string, std::string> values;
    for (std::string line; std::getline(env, line);) {
        // Splitting at the first '=' lets a value hold more of them: "A=b=c" gives A the value
        // "b=c".
        const auto equals = line.find('=');
        if (equals != std::string::npos)
            values[line.substr(0, equals)] = line.substr(equals + 1);
    }
    PgServer server;
    // A key the file lacks reads as an empty string; only the socket and the port are required
    // below.
    server.Bin = values["ORTIN_PG_BIN"];
    server.StateDir = stateDir;
    server.Socket = values["ORTIN_PG_SOCKET"];
    server.Port = values["ORTIN_PG_PORT"];
    server.User = values["ORTIN_PG_USER"];
    server.Reader = values["ORTIN_PG_READER"];
    server.PasswordUser = values["ORTIN_PG_PASSWORD_USER"];
    server.Password = values["ORTIN_PG_PASSWORD"];
    server.Certificate = values["ORTIN_PG_CERT"];
    if (server.Socket.empty() || server.Port.empty())
        return std::nullopt;
    return server;
}

// state_ is built from folder_, so folder_ must stay declared before it.
PrivatePgServer::PrivatePgServer() : state_(folder_.file("server"))
{
    start();
    const auto server = ReadPgServer(state_);
    if (!server)
        throw std::runtime_error("the private test server did not start");
    server_ = *server;
}

PrivatePgServer::~PrivatePgServer()
{
    try {
        script(ORTIN_PG_SERVER_STOP, "");
    } catch (const std::exception&) {
        // Nothing more to do: the folder goes all the same.
    }
}

void PrivatePgServer::stop() const
{
    script(ORTIN_PG_SERVER_STOP, " --keep");
}

void PrivatePgServer::start() const
{
    script(ORTIN_PG_SERVER_START, "");
}

void PrivatePgServer::script(const std::string& path, const std::string& options) const
{
    // The quotes keep a folder with spaces as one argument, and options brings its own leading
    // space. Only standard output is dropped, so the script's errors still show.
    const std::string command = path + " '" + state_ + "'" + options + " >/dev/null";
    if (std::system(command.c_str()) != 0)
        throw std::runtime_error(command + " failed");
}

const PgServer& SharedPgServer()
{
    // Read once per process; if no settings are found, later calls throw without looking again.
    static const std::optional<PgServer> server = ReadPgServer(ORTIN_PG_STATE_DIR);
    if (!server)
        throw std::runtime_error("the test PostgreSQL server is not running: run the tests through ctest, or start it "
                                 "with tests/history/pg_server_start.sh " ORTIN_PG_STATE_DIR);
    return *server;
}

void ExecutePgSql(const PgServer& server, const std::string& database, const std::string& sql)
{
    const char* keys[] = {"host", "port", "user", "dbname", nullptr};
    const char* values[] = {server.Socket.c_str(), server.Port.c_str(), server.User.c_str(), database.c_str(), nullptr};
    // libpq can return a connection object even when connecting fails, and that needs PQfinish
    // too, so it is owned before its status is checked. The 0 makes dbname a plain name, not a
    // connection string.
    const std::unique_ptr<PGconn, decltype(&PQfinish)> connection(PQconnectdbParams(keys, values, 0), &PQfinish);
    if (PQstatus(connection.get()) != CONNECTION_OK)
        throw std::runtime_error(std::string("test server: ") + PQerrorMessage(connection.get()));
    PQsetNoticeProcessor(connection.get(), [](void*, const char*) {}, nullptr);
    const std::unique_ptr<PGresult, decltype(&PQclear)> result(PQexec(connection.get(), sql.c_str()), &PQclear);
    const auto status = PQresultStatus(result.get());
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        throw std::runtime_error(std::string("test server: ") + PQresultErrorMessage(result.get()));
}

TestDatabase::TestDatabase(const PgServer& server) : server_(server)
{
    static std::atomic<int> made{0};
    // The process id separates test programs sharing a server, the counter the databases within
    // one: process 4321 makes ortin_t4321_1, then ortin_t4321_2.
    name_ = "ortin_t" + std::to_string(::getpid()) + "_" + std::to_string(++made);
    ExecutePgSql(server_, "postgres", "CREATE DATABASE " + name_);
}

TestDatabase::~TestDatabase()
{
    try {
        ExecutePgSql(server_, "postgres", "DROP DATABASE IF EXISTS " + name_ + " WITH (FORCE)");
    } catch (const std::exception&) {
        // The server is gone: its folder goes with it.
    }
}

std::string TestDatabase::uri(const std::string& role) const
{
    // The host before the slash stays empty, as a socket folder's own slashes would end it there;
    // it goes in the host parameter.
    return "postgresql://" + (role.empty() ? server_.User : role) + "@/" + name_ + "?host=" + server_.Socket
        + "&port=" + server_.Port;
}

std::string TestDatabase::tcpUri(const std::string& role, const std::string& parameters) const
{
    return "postgresql://" + role + "@127.0.0.1:" + server_.Port + "/" + name_
        + (parameters.empty() ? "" : "?" + parameters);
}

void TestDatabase::execute(const std::string& sql) const { ExecutePgSql(server_, name_, sql); }

}  // namespace ortin::test
