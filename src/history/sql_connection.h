#pragma once
// One connection to a store's database, the same for every engine: statements
// written once with numbered parameters ($1, $2, ...), values always bound, never
// written into the statement's text; rows read column by column. What differs
// between the engines (the schema's types, how a writer locks, where the schema's
// version is kept) is asked of the connection by name.

// Std
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace ortin::history {

struct SqlNull {};
using SqlBytes = std::span<const std::uint8_t>;
// A bound value: null, an integer, a text (UTF-8) or bytes. Texts and bytes are only
// looked at while the statement runs.
using SqlValue = std::variant<SqlNull, std::int64_t, std::string_view, SqlBytes>;

// A failure of the database, with the engine's own words in what(); or, made by
// StoreFault, a fault the store's own checks found, told in Russian.
class SqlError : public std::runtime_error {
public:
    enum class Kind {
        Failed,          // any other failure
        NotAStore,       // the file or database is not a store
        Damaged,         // the store's pages, or its rows, are not what was written
        ReadOnly,        // the store can be read but not written
        Busy,            // another writer held the store longer than the wait allows
        DiskFull,        // the store's disk has no room left
        ConnectionLost,  // the server went away
        CannotOpen,      // the store could not be reached or opened at all
        NeedsPassword,   // the server asks for a password and none was given or found
    };
    SqlError(Kind kind, const std::string& message) : std::runtime_error(message), kind_(kind) {}
    Kind kind() const { return kind_; }
    // Whether what() is this program's own Russian text rather than the engine's words.
    bool ownWords() const { return ownWords_; }

    static SqlError StoreFault(Kind kind, const std::string& russian)
    {
        SqlError error(kind, russian);
        error.ownWords_ = true;
        return error;
    }

private:
    Kind kind_;
    bool ownWords_ = false;
};

// The rows a query gives, read one after another; a column is read by its index
// (0 first) in the statement's select list.
class SqlRows {
public:
    virtual ~SqlRows() = default;
    // Moves to the next row; false after the last one.
    virtual bool next() = 0;
    virtual bool isNull(int column) const = 0;
    virtual std::int64_t integer(int column) const = 0;
    // Valid until the next call of next() or the end of the rows.
    virtual std::string_view text(int column) const = 0;
    virtual SqlBytes bytes(int column) const = 0;
};

// The words an engine writes for the placeholders of the schema's statements
// (SchemaSql): @ID@ an integer key that the database numbers itself, @BYTES@ a column
// of bytes, @CLUSTERED@ after a table's definition, its rows kept in the order of its key.
struct SchemaWords {
    std::string_view Id;
    std::string_view Bytes;
    std::string_view Clustered;
};

// `sql` with every placeholder of SchemaWords written in `words`.
std::string SchemaSql(std::string_view sql, const SchemaWords& words);

class SqlConnection {
public:
    virtual ~SqlConnection() = default;

    // Statements without parameters: the schema, the pragmas.
    virtual void execute(std::string_view sql) = 0;
    // A statement with bound values; its rows stay readable while the result lives.
    // The rows come as they are read, never all held at once. Another statement may
    // run while they are still being read (an engine that cannot run two at once
    // takes the rest of them in first); rows left unread are dropped with the result.
    virtual std::unique_ptr<SqlRows> query(std::string_view sql, std::span<const SqlValue> values) = 0;
    // A statement that gives no rows; the count of rows it changed.
    virtual std::int64_t change(std::string_view sql, std::span<const SqlValue> values) = 0;

    std::unique_ptr<SqlRows> query(std::string_view sql, std::initializer_list<SqlValue> values)
    {
        return query(sql, std::span<const SqlValue>(values.begin(), values.size()));
    }
    std::int64_t change(std::string_view sql, std::initializer_list<SqlValue> values)
    {
        return change(sql, std::span<const SqlValue>(values.begin(), values.size()));
    }

    // A transaction that only reads: every query in it sees one state of the store.
    virtual void beginRead() = 0;
    // A transaction that will write: it waits for other writers instead of failing
    // half-way with a busy store.
    virtual void beginWrite() = 0;
    virtual void commit() = 0;
    virtual void rollback() = 0;
    // Within a write transaction: no other writer merges into this site until commit.
    virtual void lockSite(std::int64_t siteId) = 0;
    // Within a write transaction: no other connection changes the schema until commit.
    virtual void lockSchema() = 0;

    // Whether this user may change the store: false for a file or folder that is
    // read-only for this user, or a role that may only read. A connection opened for
    // reading says whether one opened for adding could write.
    virtual bool canWrite() = 0;
    // Whether the database holds any table at all.
    virtual bool hasTables() = 0;

    // The engine's own check of the database: what it found wrong, empty when sound.
    virtual std::vector<std::string> integrityFindings() = 0;

    // The schema's version kept in the store; 0 for a store without a schema.
    virtual int schemaVersion() = 0;
    virtual void setSchemaVersion(int version) = 0;
    // How this engine writes the schema's placeholders.
    virtual SchemaWords schemaWords() const = 0;
};

// Reads the single integer of a query's first row; `fallback` when there is no row or
// the value is null.
std::int64_t QueryInteger(SqlConnection& connection, std::string_view sql, std::initializer_list<SqlValue> values,
                          std::int64_t fallback = 0);

// Rolls the transaction back when it goes without a commit (an exception on the way).
class Transaction {
public:
    enum class Kind { Read, Write };
    Transaction(SqlConnection& connection, Kind kind);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit();

private:
    SqlConnection& connection_;
    bool open_ = true;
};

}  // namespace ortin::history
