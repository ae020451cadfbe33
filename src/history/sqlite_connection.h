#pragma once
// The store's database in an SQLite file, through SQLite's C API.
//
// Settings of every connection: foreign keys on; a writer that finds the store busy
// waits up to kBusyWaitMs for the other one. A writing connection puts the file in
// WAL mode and writes with synchronous=FULL: a commit is on the disk before it
// returns, so a committed readout survives a crash of the program and of the machine.

#include "sql_connection.h"

// Std
#include <memory>
#include <string>

namespace ortin::history {

inline constexpr int kBusyWaitMs = 60'000;

enum class SqliteOpen {
    Read,   // an existing file, never changed or created
    Write,  // created when missing (its folder must exist)
};

// Opens the file at `path` (UTF-8). Throws SqlError: CannotOpen when the file cannot be
// opened (missing for Read, no rights), NotAStore when it is not an SQLite database.
std::unique_ptr<SqlConnection> OpenSqlite(const std::string& path, SqliteOpen mode);

}  // namespace ortin::history
