#pragma once
// The store's database on a PostgreSQL server, through libpq.
//
// The server is named by a libpq connection URI (postgresql://USER@HOST:PORT/DB?...);
// everything in it, TLS settings included, is libpq's to read, and so are PGPASSWORD,
// ~/.pgpass and PGPASSFILE. No message of this connection holds a password: any
// password it knows of (the URI's, the one given, the one libpq found) is replaced
// by "***" in the server's and libpq's words.
//
// Settings of every connection: client encoding UTF-8; a writer that waits for a
// lock (a site another writer merges into) waits up to kLockWaitMs, then fails Busy.
// Statements are prepared once per connection and kept; numbers go to the server as
// text, bytes as bytes; rows come back one at a time, so a history of any length is
// never held whole.

#include "sql_connection.h"

// Std
#include <memory>
#include <optional>
#include <string>

namespace ortin::history {

inline constexpr int kLockWaitMs = 60'000;

// Connects to the server of `uri`. `password`, when given, is used instead of the
// URI's or any libpq would find. Throws SqlError: NeedsPassword when the server asks
// for a password and none was to be had; CannotOpen for any other failure to connect
// (no server, no such database, wrong password, TLS refused).
std::unique_ptr<SqlConnection> OpenPostgres(const std::string& uri, const std::optional<std::string>& password);

}  // namespace ortin::history
