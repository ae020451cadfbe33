#include "sqlite_connection.h"

#include "utf8_path.h"

// lib
#include <sqlite3.h>

// Std
#include <cctype>
#include <filesystem>
#include <map>
#include <utility>
#include <vector>

// POSIX
#include <unistd.h>

namespace ortin::history {

namespace {

// How long a closing writer waits for readers before it folds the journal into the file.
constexpr int kCheckpointWaitMs = 2'000;

SqlError::Kind kindOf(int code)
{
    switch (code & 0xff) {
    case SQLITE_NOTADB:
    case SQLITE_FORMAT:
        return SqlError::Kind::NotAStore;
    case SQLITE_CORRUPT:
        return SqlError::Kind::Damaged;
    case SQLITE_READONLY:
        return SqlError::Kind::ReadOnly;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return SqlError::Kind::Busy;
    case SQLITE_FULL:
        return SqlError::Kind::DiskFull;
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
    case SQLITE_AUTH:
        return SqlError::Kind::CannotOpen;
    default:
        return SqlError::Kind::Failed;
    }
}

[[noreturn]] void fail(sqlite3* db, int code)
{
    const char* message = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(code);
    throw SqlError(kindOf(code), message != nullptr ? message : sqlite3_errstr(code));
}

// The statements are written with PostgreSQL's numbered parameters, $1, $2 ...;
// SQLite numbers them as ?1, ?2 ... The statements are the program's own constants.
std::string numberedForSqlite(std::string_view sql)
{
    std::string out(sql);
    for (std::size_t i = 0; i + 1 < out.size(); ++i) {
        if (out[i] == '$' && std::isdigit(static_cast<unsigned char>(out[i + 1])) != 0)
            out[i] = '?';
    }
    return out;
}

class SqliteConnection;

class SqliteRows final : public SqlRows {
public:
    SqliteRows(sqlite3* db, sqlite3_stmt* statement, bool owned)
        : db_(db), statement_(statement), owned_(owned)
    {
    }
    ~SqliteRows() override
    {
        if (owned_)
            sqlite3_finalize(statement_);
        else {
            sqlite3_reset(statement_);
            sqlite3_clear_bindings(statement_);
        }
    }
    SqliteRows(const SqliteRows&) = delete;
    SqliteRows& operator=(const SqliteRows&) = delete;

    bool next() override
    {
        if (done_)
            return false;
        const int code = sqlite3_step(statement_);
        if (code == SQLITE_ROW)
            return true;
        done_ = true;
        if (code == SQLITE_DONE)
            return false;
        fail(db_, code);
    }
    bool isNull(int column) const override { return sqlite3_column_type(statement_, column) == SQLITE_NULL; }
    std::int64_t integer(int column) const override { return sqlite3_column_int64(statement_, column); }
    std::string_view text(int column) const override
    {
        const auto* data = sqlite3_column_text(statement_, column);
        const int size = sqlite3_column_bytes(statement_, column);
        if (data == nullptr)
            return {};
        return {reinterpret_cast<const char*>(data), static_cast<std::size_t>(size)};
    }
    SqlBytes bytes(int column) const override
    {
        const auto* data = sqlite3_column_blob(statement_, column);
        const int size = sqlite3_column_bytes(statement_, column);
        if (data == nullptr)
            return {};
        return {static_cast<const std::uint8_t*>(data), static_cast<std::size_t>(size)};
    }

private:
    sqlite3* db_;
    sqlite3_stmt* statement_;
    bool owned_;
    bool done_ = false;
};

class SqliteConnection final : public SqlConnection {
public:
    explicit SqliteConnection(sqlite3* db) : db_(db) {}
    ~SqliteConnection() override
    {
        for (auto& [sql, statement] : statements_)
            sqlite3_finalize(statement);
        // What a writer committed goes from the journal into the file itself, so that
        // the file alone holds it even while a reader keeps the journal open. Readers
        // in the middle of a read are waited for a moment, then left to the last
        // connection, which does the same when it closes.
        if (walReady_) {
            sqlite3_busy_timeout(db_, kCheckpointWaitMs);
            sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
        }
        sqlite3_close_v2(db_);
    }
    SqliteConnection(const SqliteConnection&) = delete;
    SqliteConnection& operator=(const SqliteConnection&) = delete;

    using SqlConnection::change;
    using SqlConnection::query;

    void execute(std::string_view sql) override
    {
        const std::string text(sql);
        char* message = nullptr;
        const int code = sqlite3_exec(db_, text.c_str(), nullptr, nullptr, &message);
        if (code != SQLITE_OK) {
            const std::string what = message != nullptr ? message : sqlite3_errstr(code);
            sqlite3_free(message);
            throw SqlError(kindOf(code), what);
        }
    }

    std::unique_ptr<SqlRows> query(std::string_view sql, std::span<const SqlValue> values) override
    {
        auto [statement, owned] = prepared(sql);
        auto rows = std::make_unique<SqliteRows>(db_, statement, owned);
        bind(statement, values);
        return rows;
    }

    std::int64_t change(std::string_view sql, std::span<const SqlValue> values) override
    {
        auto rows = query(sql, values);
        while (rows->next()) {
        }
        return sqlite3_changes64(db_);
    }

    void beginRead() override { execute("BEGIN DEFERRED"); }
    void beginWrite() override { execute("BEGIN IMMEDIATE"); }
    void commit() override { execute("COMMIT"); }
    void rollback() override
    {
        if (sqlite3_get_autocommit(db_) == 0)
            execute("ROLLBACK");
    }
    // BEGIN IMMEDIATE holds the whole file for one writer: a site or the schema needs
    // no lock of its own.
    void lockSite(std::int64_t) override {}
    void lockSchema() override {}

    bool canWrite() override { return writable_ && (reading_ || (fileWritable() && walReady_)); }
    // Whether the file itself may be written by this connection.
    bool fileWritable() const { return sqlite3_db_readonly(db_, "main") == 0; }
    // A connection that only reads: `writable` whether this user may write the store.
    void markReading(bool writable)
    {
        reading_ = true;
        writable_ = writable;
    }
    bool hasTables() override
    {
        return QueryInteger(*this, "SELECT count(*) FROM sqlite_schema WHERE type = 'table'", {}) > 0;
    }
    std::vector<std::string> integrityFindings() override
    {
        std::vector<std::string> findings;
        const auto rows = query("PRAGMA integrity_check", {});
        while (rows->next()) {
            if (rows->text(0) != "ok")
                findings.emplace_back(rows->text(0));
        }
        return findings;
    }
    void markWalReady(bool ready) { walReady_ = ready; }

    int schemaVersion() override
    {
        return static_cast<int>(QueryInteger(*this, "PRAGMA user_version", {}));
    }
    void setSchemaVersion(int version) override
    {
        // A pragma takes no bound value; the version is the program's own number.
        execute("PRAGMA user_version = " + std::to_string(version));
    }
    SchemaWords schemaWords() const override { return {"INTEGER PRIMARY KEY", "BLOB", " WITHOUT ROWID"}; }

private:
    // The statement prepared once and kept; a second one while the kept one is still
    // being read is prepared for that use alone.
    std::pair<sqlite3_stmt*, bool> prepared(std::string_view sql)
    {
        auto found = statements_.find(sql);
        if (found != statements_.end() && sqlite3_stmt_busy(found->second) == 0)
            return {found->second, false};
        const std::string text = numberedForSqlite(sql);
        sqlite3_stmt* statement = nullptr;
        const int code = sqlite3_prepare_v3(db_, text.c_str(), static_cast<int>(text.size()),
                                            SQLITE_PREPARE_PERSISTENT, &statement, nullptr);
        if (code != SQLITE_OK)
            fail(db_, code);
        if (found != statements_.end())
            return {statement, true};
        statements_.emplace(std::string(sql), statement);
        return {statement, false};
    }

    void bind(sqlite3_stmt* statement, std::span<const SqlValue> values)
    {
        int index = 1;
        for (const auto& value : values) {
            int code = SQLITE_OK;
            if (const auto* number = std::get_if<std::int64_t>(&value))
                code = sqlite3_bind_int64(statement, index, *number);
            else if (const auto* text = std::get_if<std::string_view>(&value))
                code = sqlite3_bind_text64(statement, index, text->data(), text->size(), SQLITE_TRANSIENT,
                                           SQLITE_UTF8);
            else if (const auto* bytes = std::get_if<SqlBytes>(&value))
                code = sqlite3_bind_blob64(statement, index, bytes->empty() ? "" : static_cast<const void*>(bytes->data()),
                                           bytes->size(), SQLITE_TRANSIENT);
            else
                code = sqlite3_bind_null(statement, index);
            if (code != SQLITE_OK)
                fail(db_, code);
            ++index;
        }
    }

    sqlite3* db_;
    bool walReady_ = false;
    bool reading_ = false;
    bool writable_ = true;
    std::map<std::string, sqlite3_stmt*, std::less<>> statements_;
};

}  // namespace

namespace {

// A connection to `name` (a path, or a file: URI with SQLITE_OPEN_URI in `flags`).
std::unique_ptr<SqliteConnection> connectSqlite(const std::string& name, int flags)
{
    sqlite3* db = nullptr;
    const int code = sqlite3_open_v2(name.c_str(), &db, flags | SQLITE_OPEN_NOFOLLOW | SQLITE_OPEN_EXRESCODE, nullptr);
    if (code != SQLITE_OK) {
        const std::string message = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(code);
        sqlite3_close_v2(db);
        throw SqlError(SqlError::Kind::CannotOpen, message);
    }
    auto connection = std::make_unique<SqliteConnection>(db);
    sqlite3_busy_timeout(db, kBusyWaitMs);
    sqlite3_extended_result_codes(db, 1);
    // Reading the schema here tells a file that is not a database at once.
    connection->execute("PRAGMA foreign_keys = ON");
    connection->schemaVersion();
    return connection;
}

// `path` as an SQLite file: URI that opens it as a file nobody writes while it is read.
std::string immutableUri(const std::string& path)
{
    std::string uri = "file:";
    for (const char c : path) {
        if (c == '%' || c == '?' || c == '#') {
            static constexpr char kHex[] = "0123456789ABCDEF";
            uri += '%';
            uri += kHex[static_cast<unsigned char>(c) >> 4];
            uri += kHex[static_cast<unsigned char>(c) & 0xF];
        } else {
            uri += c;
        }
    }
    return uri + "?immutable=1";
}

}  // namespace

std::unique_ptr<SqlConnection> OpenSqlite(const std::string& path, SqliteOpen mode)
{
    if (mode == SqliteOpen::Read) {
        // A reader leaves nothing beside the store. One that may write the store opens
        // it so (never writing): the last connection to close then folds the journal
        // into the file and removes it and its shared memory, which a read-only
        // connection cannot. One that may not write it never makes files there that
        // its owner could not write in turn: with no writer at work (no journal beside
        // it) it reads the file as one that does not change, the way read-only media
        // are; else it shares the writer's journal, made by the writer.
        const bool writable = SqliteFileWritable(path);
        std::unique_ptr<SqliteConnection> connection;
        std::error_code missing;
        if (writable)
            connection = connectSqlite(path, SQLITE_OPEN_READWRITE);
        else if (std::filesystem::exists(PathFromUtf8(path + "-wal"), missing))
            connection = connectSqlite(path, SQLITE_OPEN_READONLY);
        else
            connection = connectSqlite(immutableUri(path), SQLITE_OPEN_READONLY | SQLITE_OPEN_URI);
        connection->markReading(writable);
        return connection;
    }
    auto connection = connectSqlite(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    if (connection->fileWritable()) {
        // A folder that cannot take the journal beside the file leaves the store
        // readable only.
        try {
            const auto journal = connection->query("PRAGMA journal_mode = WAL", {});
            const std::string_view journalMode = journal->next() ? journal->text(0) : std::string_view();
            connection->markWalReady(journalMode == "wal");
        } catch (const SqlError&) {
            connection->markWalReady(false);
        }
        connection->execute("PRAGMA synchronous = FULL");
    }
    return connection;
}

bool SqliteFileWritable(const std::string& path)
{
    const std::filesystem::path file = PathFromUtf8(path);
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::absolute(file, error).parent_path();
    if (std::filesystem::exists(file, error))
        return ::access(file.c_str(), W_OK) == 0 && ::access(folder.c_str(), W_OK) == 0;
    // A store not made yet: the nearest folder on its way that is there must take it
    // (and the folders the first add makes below it).
    for (std::filesystem::path at = folder; !at.empty(); at = at.parent_path()) {
        if (std::filesystem::exists(at, error))
            return std::filesystem::is_directory(at, error) && ::access(at.c_str(), W_OK) == 0;
        if (at == at.root_path())
            break;
    }
    return false;
}

}  // namespace ortin::history
