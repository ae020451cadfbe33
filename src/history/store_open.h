#pragma once
// Opening a store for reading or for adding, with its schema checked: the one way
// the programs reach a store.

#include "history_store.h"
#include "store_location.h"

// Std
#include <memory>
#include <optional>
#include <string>

namespace ortin::history {

enum class StoreAccess {
    Read,   // an existing store, never created or changed
    Write,  // created when missing (a file with its folder), brought up to date
};

enum class OpenFailure {
    None,
    Missing,     // Read: no store there yet (no file, or a database without any table)
    CannotOpen,  // the file or the server cannot be reached or opened (Reason says why)
    NotAStore,   // not a database, or a database with tables of its own
    Damaged,     // a store whose pages are damaged
    Folder,      // the path names a folder, not a file
    Newer,       // a store of a later program's schema
    Older,       // Read: a store of an earlier schema that this user cannot bring up to date
    ReadOnly,    // Write: the store can be read but not written
    NoRights,    // this user, or the server's role, may not even read the store
    NeedsPassword,  // the server asks for a password and none was given or found
    NotAPlace,   // the text names no place a store can be (StoreTextProblem; Reason says why)
};

struct OpenedStore {
    std::unique_ptr<HistoryStore> Store;  // set when Failure is None
    OpenFailure Failure = OpenFailure::None;
    std::string Reason;                   // the engine's own words, when it gave any
};

// `password`, for a server, is used instead of the URI's or any libpq would find
// (PGPASSWORD, ~/.pgpass, PGPASSFILE); a file takes none. Reason never holds a password.
OpenedStore OpenStore(const StoreLocation& location, StoreAccess access,
                      const std::optional<std::string>& password = std::nullopt);

// Whether this user may add to the store at `location`, made or not: a file by its
// rights and its folder's (SqliteFileWritable); a server is asked once opened
// (SqlConnection::canWrite), and is taken as writable here.
bool StoreWritable(const StoreLocation& location);

}  // namespace ortin::history
