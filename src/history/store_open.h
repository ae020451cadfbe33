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
    Write,  // created when missing (the default file with its folder), brought up to date
};

enum class OpenFailure {
    None,
    Missing,     // Read: no store there yet (no file, or a database without any table)
    CannotOpen,  // the file or the server cannot be reached or opened (Reason says why)
    NotAStore,   // not a database, damaged, or a database with tables of its own
    Newer,       // a store of a later program's schema
    Older,       // Read: a store of an earlier schema that this user cannot bring up to date
    ReadOnly,    // Write: the store can be read but not written
    NeedsPassword,  // the server asks for a password and none was given or found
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

}  // namespace ortin::history
