#pragma once
// The store's schema and its versions. Every version is a step of statements that
// brings a store from the version before it; a store is created by running all
// steps, and an older one is brought up to date by running the steps it lacks, each
// in one transaction with its new version number. The same steps serve every engine.

#include "sql_connection.h"

namespace ortin::history {

// The version this program writes and reads.
inline constexpr int kSchemaVersion = 4;
// The oldest version it reads as it is: the steps after it, if any, only add and drop
// indexes. An older store is read once brought up to date.
inline constexpr int kOldestReadableVersion = 4;

enum class SchemaState {
    Current,   // the store is at kSchemaVersion
    Older,     // a store of an earlier version: read as it is from kOldestReadableVersion
               // on, else once brought up to date
    Newer,     // made by a later program: refused
    None,      // no schema at all (a new, empty database)
    Foreign,   // a database with tables of its own but no store's schema: refused
};

SchemaState StateOfSchema(SqlConnection& connection);

// Creates the schema in an empty database, or runs the steps an older store lacks.
// Throws SqlError when the store cannot be written.
void UpgradeSchema(SqlConnection& connection);

}  // namespace ortin::history
