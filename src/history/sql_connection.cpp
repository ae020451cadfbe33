/*
 * Engine-neutral helpers over SqlConnection: they fit schema text to an engine, read one integer
 * from a query, and tie a transaction's rollback to scope.
 */
#include "sql_connection.h"

// Std
#include <utility>

namespace ortin::history {

std::string SchemaSql(std::string_view sql, const SchemaWords& words)
{
    const std::pair<std::string_view, std::string_view> placeholders[] = {
        {"@ID@", words.Id}, {"@BYTES@", words.Bytes}, {"@CLUSTERED@", words.Clustered}};
    std::string out(sql);
    for (const auto& [from, to] : placeholders) {
        // The search resumes past the inserted word, so that word is never rescanned; an empty
        // word just deletes its placeholder.
        for (std::size_t at = out.find(from); at != std::string::npos; at = out.find(from, at + to.size()))
            out.replace(at, from.size(), to);
    }
    return out;
}

std::int64_t QueryInteger(SqlConnection& connection, std::string_view sql, std::initializer_list<SqlValue> values,
                          std::int64_t fallback)
{
    const auto rows = connection.query(sql, values);
    // max() over an empty table still gives one row, holding null, hence both tests.
    if (!rows->next() || rows->isNull(0))
        return fallback;
    return rows->integer(0);
}

Transaction::Transaction(SqlConnection& connection, Kind kind) : connection_(connection)
{
    // If this throws, the destructor never runs, so no rollback is tried.
    if (kind == Kind::Write)
        connection_.beginWrite();
    else
        connection_.beginRead();
}

Transaction::~Transaction()
{
    if (!open_)
        return;
    try {
        connection_.rollback();
    } catch (...) {
        // The connection is gone or the transaction ended with it: nothing was committed.
    }
}

void Transaction::commit()
{
    connection_.commit();
    // Cleared only after commit() returns: a commit that throws still gets the destructor's
    // rollback.
    open_ = false;
}

}  // namespace ortin::history
