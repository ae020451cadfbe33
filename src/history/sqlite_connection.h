#pragma once
// The store's database in an SQLite file, through SQLite's C API.
//
// Settings of every connection: foreign keys on; a writer that finds the store busy
// waits up to kBusyWaitMs for the other one. A writing connection puts the file in
// WAL mode and writes with synchronous=FULL: a commit is on the disk before it
// returns, so a committed readout survives a crash of the program and of the machine.
// When it closes, what it committed is in the file itself (a checkpoint), and the last
// connection to close removes the journal and its shared memory: the file alone is
// then the whole store. A reader never leaves a file beside the store.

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
// A connection for reading says by canWrite() whether SqliteFileWritable.
std::unique_ptr<SqlConnection> OpenSqlite(const std::string& path, SqliteOpen mode);

// Whether this user may write the store at `path`: the file and its folder, or, for a
// file not made yet, the nearest folder of its path that is there.
bool SqliteFileWritable(const std::string& path);

}  // namespace ortin::history
