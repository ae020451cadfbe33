#pragma once
// The PostgreSQL server of the store's tests (tests/history/pg_server_start.sh), and a
// database of its own for each test, so that tests run side by side on one server.

#include "history_fixtures.h"

// Std
#include <optional>
#include <string>

namespace ortin::test {

struct PgServer {
    std::string Bin;           // the server's programs (pg_ctl, psql)
    std::string StateDir;      // as pg_server_start.sh and pg_server_stop.sh take it
    std::string Socket;        // the folder of its Unix socket
    std::string Port;          // its port, on the socket and on 127.0.0.1
    std::string User;          // the superuser, without a password over the socket
    std::string Reader;        // a role the tests allow only to read
    std::string PasswordUser;  // a role that logs in over 127.0.0.1 with Password
    std::string Password;
    std::string Certificate;   // its self-signed TLS certificate
};

// The server started in `stateDir`; none when it holds no running server's settings.
std::optional<PgServer> ReadPgServer(const std::string& stateDir);

// The server shared by the tests (the fixture pg_server of ctest); throws, saying how
// to start it, when it is not running.
const PgServer& SharedPgServer();

// A new database on `server`, dropped (its connections cut) when this object goes.
class TestDatabase {
public:
    explicit TestDatabase(const PgServer& server = SharedPgServer());
    ~TestDatabase();
    TestDatabase(const TestDatabase&) = delete;
    TestDatabase& operator=(const TestDatabase&) = delete;

    const std::string& name() const { return name_; }
    // A URI of the database over the server's socket, as `role` (the superuser when empty).
    std::string uri(const std::string& role = {}) const;
    // A URI of the database over 127.0.0.1, as `role`, with `parameters` ("a=b&c=d") added.
    std::string tcpUri(const std::string& role, const std::string& parameters = {}) const;
    // Runs `sql` in the database as the superuser; throws with the server's words.
    void execute(const std::string& sql) const;

private:
    PgServer server_;
    std::string name_;
};

// A server of a test's own, in a temporary folder, that the test may stop and start
// again; stopped (by its process id) and removed when this object goes.
class PrivatePgServer {
public:
    PrivatePgServer();
    ~PrivatePgServer();
    PrivatePgServer(const PrivatePgServer&) = delete;
    PrivatePgServer& operator=(const PrivatePgServer&) = delete;

    const PgServer& server() const { return server_; }
    // A fast shutdown: the server cuts every connection, its data stay.
    void stop() const;
    void start() const;

private:
    void script(const std::string& path, const std::string& options) const;

    TempFolder folder_;
    std::string state_;
    PgServer server_;
};

// Runs `sql` in database `database` of `server` as the superuser.
void ExecutePgSql(const PgServer& server, const std::string& database, const std::string& sql);

}  // namespace ortin::test
