#include "postgres_connection.h"

#include "store_location.h"

// lib
#include <libpq-fe.h>

// Std
#include <array>
#include <charconv>
#include <cstring>
#include <deque>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace ortin::history {

namespace {

// Type numbers of the server's built-in types, as its catalog fixes them.
constexpr Oid kBoolType = 16;
constexpr Oid kInt8Type = 20;
constexpr Oid kInt2Type = 21;
constexpr Oid kInt4Type = 23;
// The key of the advisory lock that one schema change at a time holds ("ORTIN4HS").
constexpr std::int64_t kSchemaLockKey = 0x4f5254494e344853;
constexpr int kBinary = 1;
constexpr int kText = 0;

struct ResultFree {
    void operator()(PGresult* result) const { PQclear(result); }
};
using Result = std::unique_ptr<PGresult, ResultFree>;

SqlError::Kind kindOfState(std::string_view state)
{
    if (state == "42501" || state == "25006")
        return SqlError::Kind::ReadOnly;  // no right to write; a read-only transaction or server
    if (state == "40001" || state == "40P01" || state == "55P03")
        return SqlError::Kind::Busy;  // serialization, deadlock, lock wait over
    if (state.substr(0, 2) == "08" || state == "57P01" || state == "57P02" || state == "57P03")
        return SqlError::Kind::ConnectionLost;  // connection failures, server shut down
    if (state == "53100")
        return SqlError::Kind::DiskFull;  // the server's disk is full
    if (state == "XX001" || state == "XX002")
        return SqlError::Kind::Damaged;  // damaged data or index
    return SqlError::Kind::Failed;
}

std::uint64_t bigEndian(const char* data, int size)
{
    std::uint64_t value = 0;
    for (int i = 0; i < size; ++i)
        value = value << 8 | static_cast<unsigned char>(data[i]);
    return value;
}

// libpq's and the server's words on one line, without any password.
std::string cleanMessage(std::string_view text, const std::vector<std::string>& secrets)
{
    std::string line;
    for (const char c : text) {
        if (c == '\n' || c == '\t' || c == '\r') {
            if (!line.empty() && line.back() != ' ')
                line += ' ';
        } else {
            line += c;
        }
    }
    while (!line.empty() && line.back() == ' ')
        line.pop_back();
    return HideSecrets(std::move(line), secrets);
}

class PostgresConnection;

class PostgresRows final : public SqlRows {
public:
    explicit PostgresRows(PostgresConnection& connection) : connection_(connection) {}
    ~PostgresRows() override;
    PostgresRows(const PostgresRows&) = delete;
    PostgresRows& operator=(const PostgresRows&) = delete;

    bool next() override;
    bool isNull(int column) const override { return PQgetisnull(row_.get(), 0, column) != 0; }
    std::int64_t integer(int column) const override
    {
        const char* value = PQgetvalue(row_.get(), 0, column);
        const int size = PQgetlength(row_.get(), 0, column);
        switch (PQftype(row_.get(), column)) {
        case kInt8Type:
            return static_cast<std::int64_t>(bigEndian(value, size));
        case kInt4Type:
            return static_cast<std::int32_t>(bigEndian(value, size));
        case kInt2Type:
            return static_cast<std::int16_t>(bigEndian(value, size));
        case kBoolType:
            return size > 0 && value[0] != 0 ? 1 : 0;
        default:
            break;
        }
        if (size == 0)
            return 0;  // null
        throw SqlError(SqlError::Kind::Failed, "column " + std::to_string(column) + " is not an integer");
    }
    std::string_view text(int column) const override
    {
        return {PQgetvalue(row_.get(), 0, column), static_cast<std::size_t>(PQgetlength(row_.get(), 0, column))};
    }
    SqlBytes bytes(int column) const override
    {
        return {reinterpret_cast<const std::uint8_t*>(PQgetvalue(row_.get(), 0, column)),
                static_cast<std::size_t>(PQgetlength(row_.get(), 0, column))};
    }

    // Takes every row still to come from the server into this object, so that the
    // connection can run another statement while these rows are read.
    void takeTheRest();

private:
    friend class PostgresConnection;
    PostgresConnection& connection_;
    Result row_;
    std::deque<Result> taken_;
    std::optional<SqlError> failure_;  // met while taking the rest in, thrown in its turn
    bool done_ = false;
};

class PostgresConnection final : public SqlConnection {
public:
    PostgresConnection(PGconn* connection, std::vector<std::string> secrets)
        : connection_(connection), secrets_(std::move(secrets))
    {
    }
    ~PostgresConnection() override { PQfinish(connection_); }
    PostgresConnection(const PostgresConnection&) = delete;
    PostgresConnection& operator=(const PostgresConnection&) = delete;

    using SqlConnection::change;
    using SqlConnection::query;

    void execute(std::string_view sql) override
    {
        settle();
        const std::string text(sql);
        const Result result(PQexec(connection_, text.c_str()));
        check(result.get());
    }

    std::unique_ptr<SqlRows> query(std::string_view sql, std::span<const SqlValue> values) override
    {
        settle();
        const std::string& name = prepared(sql);
        bind(values);
        if (PQsendQueryPrepared(connection_, name.c_str(), static_cast<int>(values.size()), pointers_.data(),
                                lengths_.data(), formats_.data(), kBinary)
            == 0)
            fail(nullptr);
        // Rows one at a time, as they come: a history is never held whole.
        PQsetSingleRowMode(connection_);
        auto rows = std::make_unique<PostgresRows>(*this);
        reading_ = rows.get();
        return rows;
    }

    std::int64_t change(std::string_view sql, std::span<const SqlValue> values) override
    {
        settle();
        const std::string& name = prepared(sql);
        bind(values);
        const Result result(PQexecPrepared(connection_, name.c_str(), static_cast<int>(values.size()),
                                           pointers_.data(), lengths_.data(), formats_.data(), kBinary));
        check(result.get());
        std::int64_t changed = 0;
        const std::string_view count = PQcmdTuples(result.get());
        std::from_chars(count.data(), count.data() + count.size(), changed);
        return changed;
    }

    // One snapshot for every query of the transaction.
    void beginRead() override { execute("BEGIN ISOLATION LEVEL REPEATABLE READ, READ ONLY"); }
    // Each statement sees what others committed before it; lockSite keeps the merges
    // of one site apart.
    void beginWrite() override { execute("BEGIN ISOLATION LEVEL READ COMMITTED"); }
    void commit() override
    {
        settle();
        const Result result(PQexec(connection_, "COMMIT"));
        check(result.get());
        // A transaction that failed earlier ends in a rollback that reports no error.
        if (std::string_view(PQcmdStatus(result.get())) != "COMMIT")
            throw SqlError(SqlError::Kind::Failed, "the transaction was rolled back");
    }
    void rollback() override
    {
        dropReading();
        if (PQstatus(connection_) != CONNECTION_OK || PQtransactionStatus(connection_) == PQTRANS_IDLE)
            return;
        const Result result(PQexec(connection_, "ROLLBACK"));
        check(result.get());
    }
    void lockSite(std::int64_t siteId) override
    {
        const auto rows = query("SELECT id FROM sites WHERE id = $1 FOR UPDATE", {siteId});
        while (rows->next()) {
        }
    }
    void lockSchema() override
    {
        const auto rows = query("SELECT pg_advisory_xact_lock($1)", {kSchemaLockKey});
        while (rows->next()) {
        }
    }

    // A writer adds rows to every table, moves readouts, rewrites a readout's records
    // and locks a site's row (which takes UPDATE on sites); a role short of any of
    // these may only read. Without the tables, whether it may make them.
    bool canWrite() override
    {
        return QueryInteger(*this,
                            "SELECT CASE WHEN current_setting('transaction_read_only') = 'on' THEN 0 "
                            "WHEN to_regclass('readouts') IS NULL THEN "
                            "  CASE WHEN has_schema_privilege(current_schema(), 'CREATE') THEN 1 ELSE 0 END "
                            "WHEN has_table_privilege('sites', 'INSERT') AND has_table_privilege('sites', 'UPDATE') "
                            "  AND has_table_privilege('readouts', 'INSERT') "
                            "  AND has_table_privilege('readouts', 'UPDATE') "
                            "  AND has_table_privilege('records', 'INSERT') "
                            "  AND has_table_privilege('records', 'DELETE') THEN 1 ELSE 0 END",
                            {})
            == 1;
    }
    bool hasTables() override
    {
        return QueryInteger(*this, "SELECT count(*) FROM pg_catalog.pg_tables WHERE schemaname = current_schema()", {})
            > 0;
    }
    // The server keeps its own pages consistent; the store's own checks are the
    // history store's.
    std::vector<std::string> integrityFindings() override { return {}; }

    // The version is kept in a table of one row, store_schema, written by the same
    // transaction as the step it records.
    int schemaVersion() override
    {
        if (QueryInteger(*this,
                         "SELECT count(*) FROM pg_catalog.pg_tables WHERE schemaname = current_schema() "
                         "AND tablename = 'store_schema'",
                         {})
            == 0)
            return 0;
        return static_cast<int>(QueryInteger(*this, "SELECT max(version) FROM store_schema", {}));
    }
    void setSchemaVersion(int version) override
    {
        execute("CREATE TABLE IF NOT EXISTS store_schema (version BIGINT NOT NULL)");
        change("DELETE FROM store_schema", {});
        change("INSERT INTO store_schema (version) VALUES ($1)", {std::int64_t{version}});
    }
    SchemaWords schemaWords() const override
    {
        return {"BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY", "BYTEA", ""};
    }

    // The next row of the statement being read; none after its last row. Throws
    // SqlError when the statement failed or the connection went.
    Result nextRow()
    {
        Result result(PQgetResult(connection_));
        if (!result) {
            reading_ = nullptr;
            return nullptr;
        }
        switch (PQresultStatus(result.get())) {
        case PGRES_SINGLE_TUPLE:
            return result;
        case PGRES_TUPLES_OK:
        case PGRES_COMMAND_OK:
            drain();
            return nullptr;
        default:
            break;
        }
        const SqlError error = errorOf(result.get());
        drain();
        throw error;
    }

    // The rows still to come of a statement that is no longer read, thrown away.
    void dropReading()
    {
        if (reading_ == nullptr)
            return;
        drain();
    }
    bool isReading(const PostgresRows* rows) const { return reading_ == rows; }

private:
    void drain()
    {
        while (Result(PQgetResult(connection_))) {
        }
        reading_ = nullptr;
    }

    // Before another statement: the rows of the one being read are taken in whole.
    void settle()
    {
        if (reading_ != nullptr)
            reading_->takeTheRest();
    }

    SqlError errorOf(const PGresult* result) const
    {
        const char* message = result != nullptr ? PQresultErrorMessage(result) : nullptr;
        if (message == nullptr || *message == '\0')
            message = PQerrorMessage(connection_);
        const char* state = result != nullptr ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
        SqlError::Kind kind = kindOfState(state != nullptr ? state : "");
        if (PQstatus(connection_) != CONNECTION_OK)
            kind = SqlError::Kind::ConnectionLost;
        return SqlError(kind, cleanMessage(message, secrets_));
    }

    [[noreturn]] void fail(const PGresult* result) const { throw errorOf(result); }

    void check(const PGresult* result) const
    {
        const auto status = result != nullptr ? PQresultStatus(result) : PGRES_FATAL_ERROR;
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
            fail(result);
    }

    const std::string& prepared(std::string_view sql)
    {
        const auto found = statements_.find(sql);
        if (found != statements_.end())
            return found->second;
        std::string name = "ortin_" + std::to_string(statements_.size() + 1);
        const std::string text(sql);
        const Result result(PQprepare(connection_, name.c_str(), text.c_str(), 0, nullptr));
        check(result.get());
        return statements_.emplace(text, std::move(name)).first->second;
    }

    // Numbers and texts go as text (a text with its closing zero), bytes as bytes.
    void bind(std::span<const SqlValue> values)
    {
        const std::size_t count = values.size();
        if (texts_.size() < count)
            texts_.resize(count);
        pointers_.assign(count, nullptr);
        lengths_.assign(count, 0);
        formats_.assign(count, kText);
        for (std::size_t i = 0; i < count; ++i) {
            const SqlValue& value = values[i];
            if (const auto* number = std::get_if<std::int64_t>(&value)) {
                std::array<char, 24> digits{};
                const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), *number).ptr;
                texts_[i].assign(digits.data(), end);
                pointers_[i] = texts_[i].c_str();
            } else if (const auto* text = std::get_if<std::string_view>(&value)) {
                texts_[i].assign(*text);
                pointers_[i] = texts_[i].c_str();
            } else if (const auto* bytes = std::get_if<SqlBytes>(&value)) {
                pointers_[i] = bytes->empty() ? "" : reinterpret_cast<const char*>(bytes->data());
                lengths_[i] = static_cast<int>(bytes->size());
                formats_[i] = kBinary;
            }
        }
    }

    PGconn* connection_;
    std::vector<std::string> secrets_;
    std::map<std::string, std::string, std::less<>> statements_;
    PostgresRows* reading_ = nullptr;
    std::vector<std::string> texts_;
    std::vector<const char*> pointers_;
    std::vector<int> lengths_;
    std::vector<int> formats_;
};

PostgresRows::~PostgresRows()
{
    if (connection_.isReading(this))
        connection_.dropReading();
}

bool PostgresRows::next()
{
    if (!taken_.empty()) {
        row_ = std::move(taken_.front());
        taken_.pop_front();
        return true;
    }
    if (failure_) {
        done_ = true;
        const SqlError error = *failure_;
        failure_.reset();
        throw error;
    }
    if (done_ || !connection_.isReading(this)) {
        done_ = true;
        row_.reset();
        return false;
    }
    row_ = connection_.nextRow();
    done_ = !row_;
    return !done_;
}

void PostgresRows::takeTheRest()
{
    try {
        while (auto row = connection_.nextRow())
            taken_.push_back(std::move(row));
    } catch (const SqlError& error) {
        failure_ = error;
    }
}

void ignoreNotice(void*, const char*) {}

}  // namespace

std::unique_ptr<SqlConnection> OpenPostgres(const std::string& uri, const std::optional<std::string>& password)
{
    // Words after the URI override it, words before it are overridden by it.
    std::vector<const char*> keys = {"fallback_application_name", "connect_timeout", "client_encoding", "dbname"};
    std::vector<const char*> values = {"ortin4history", "10", "UTF8", uri.c_str()};
    if (password) {
        keys.push_back("password");
        values.push_back(password->c_str());
    }
    keys.push_back(nullptr);
    values.push_back(nullptr);
    PGconn* connection = PQconnectdbParams(keys.data(), values.data(), 1);
    if (connection == nullptr)
        throw SqlError(SqlError::Kind::CannotOpen, "out of memory");

    std::vector<std::string> secrets = UriPasswords(StoreLocation{StoreKind::PostgresUri, uri, false});
    if (password)
        secrets.push_back(*password);
    if (const char* used = PQpass(connection); used != nullptr)
        secrets.emplace_back(used);
    if (PQstatus(connection) != CONNECTION_OK) {
        const bool needsPassword = PQconnectionNeedsPassword(connection) != 0;
        std::string message = cleanMessage(PQerrorMessage(connection), secrets);
        PQfinish(connection);
        throw SqlError(needsPassword ? SqlError::Kind::NeedsPassword : SqlError::Kind::CannotOpen, message);
    }
    // The server's notices (a table that exists already, ...) are not for the user.
    PQsetNoticeProcessor(connection, ignoreNotice, nullptr);
    auto opened = std::make_unique<PostgresConnection>(connection, std::move(secrets));
    const std::string wait = std::to_string(kLockWaitMs);
    opened->query("SELECT set_config('lock_timeout', $1, false)", {std::string_view(wait)})->next();
    return opened;
}

}  // namespace ortin::history
