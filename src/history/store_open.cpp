/*
 * Opens a store and turns what can go wrong on the way into an OpenFailure. OpenStore checks the
 * text, then for a file the path, then connects, reads the schema's state and upgrades it where
 * needed, and last hands the connection to a HistoryStore. Each step relies on the ones before it,
 * and an SqlError from connecting or from the schema work ends in one handler, which maps it to a
 * failure.
 */
#include "store_open.h"

#include "postgres_connection.h"
#include "sqlite_connection.h"
#include "store_schema.h"
#include "utf8_path.h"

// Std
#include <cerrno>
#include <filesystem>
#include <system_error>

// POSIX
#include <unistd.h>

namespace ortin::history {

namespace {

OpenFailure failureOf(const SqlError& error)
{
    switch (error.kind()) {
    case SqlError::Kind::NotAStore:
        return OpenFailure::NotAStore;
    case SqlError::Kind::Damaged:
        return OpenFailure::Damaged;
    case SqlError::Kind::ReadOnly:
        return OpenFailure::ReadOnly;
    case SqlError::Kind::NeedsPassword:
        return OpenFailure::NeedsPassword;
    // Other kinds count as CannotOpen, which OpenStore may still narrow to NoRights.
    default:
        return OpenFailure::CannotOpen;
    }
}

// Store stays null, so a caller must look at Failure before using it.
OpenedStore failed(OpenFailure failure, std::string reason = {})
{
    OpenedStore opened;
    opened.Failure = failure;
    opened.Reason = std::move(reason);
    return opened;
}

std::unique_ptr<SqlConnection> connect(const StoreLocation& location, StoreAccess access,
                                       const std::optional<std::string>& password)
{
    if (location.Kind == StoreKind::SqliteFile)
        return OpenSqlite(location.Target, access == StoreAccess::Write ? SqliteOpen::Write : SqliteOpen::Read);
    return OpenPostgres(location.Target, password);
}

}  // namespace

OpenedStore OpenStore(const StoreLocation& location, StoreAccess access, const std::optional<std::string>& password)
{
    if (const auto problem = StoreTextProblem(location.Target))
        return failed(OpenFailure::NotAPlace, *problem);
    if (location.Kind == StoreKind::SqliteFile) {
        const std::filesystem::path path = PathFromUtf8(location.Target);
        std::error_code error;
        const bool exists = std::filesystem::exists(path, error);
        // With error set, the path could not be examined, for example because its folder may not
        // be entered. That is not Missing: the connection attempt below finds the real reason.
        if (access == StoreAccess::Read && !exists && !error)
            return failed(OpenFailure::Missing);
        if (exists && std::filesystem::is_directory(path, error))
            return failed(OpenFailure::Folder);
        // SQLite creates the file but not its folder. absolute gives a bare name such as
        // "h.sqlite" a parent to work with. An error here is not reported; opening the file then
        // fails instead.
        if (access == StoreAccess::Write && !exists)
            std::filesystem::create_directories(std::filesystem::absolute(path, error).parent_path(), error);
    }
    // Until the store's schema is read, a server's "no right" is a role that may not
    // even read it; once read, one that may not change it.
    bool read = false;
    try {
        auto connection = connect(location, access, password);
        const SchemaState state = StateOfSchema(*connection);
        // Set only after StateOfSchema has returned; the handler below tells NoRights from
        // ReadOnly by it.
        read = true;
        switch (state) {
        case SchemaState::Current:
            break;
        case SchemaState::Newer:
            return failed(OpenFailure::Newer);
        case SchemaState::Foreign:
            return failed(OpenFailure::NotAStore);
        case SchemaState::None:
            // An empty database: a first add that was stopped before its schema was in.
            if (access == StoreAccess::Read)
                return failed(OpenFailure::Missing);
            [[fallthrough]];
        case SchemaState::Older:
            // Reading never changes a store: one the queries can read as it is, is.
            if (access == StoreAccess::Read && connection->schemaVersion() >= kOldestReadableVersion)
                break;
            // A database without a schema gets here only for Write. A reader gets here only when
            // the version is below kOldestReadableVersion, so without the right to upgrade it
            // cannot use the store at all.
            if (!connection->canWrite())
                return failed(access == StoreAccess::Read ? OpenFailure::Older : OpenFailure::ReadOnly);
            UpgradeSchema(*connection);
            break;
        }
        // A store with a current schema has not been asked for its write right yet.
        if (access == StoreAccess::Write && !connection->canWrite())
            return failed(OpenFailure::ReadOnly);
        OpenedStore opened;
        // The HistoryStore takes over the connection; on the failure paths above, the unique_ptr
        // closes it.
        opened.Store = std::make_unique<HistoryStore>(std::move(connection));
        return opened;
    } catch (const SqlError& error) {
        // The connection is already gone here, so only location, read and the error are used. In
        // the file check below, errno is read only straight after access has failed, while it
        // still holds that call's result.
        const OpenFailure failure = failureOf(error);
        if (failure == OpenFailure::ReadOnly && location.Kind == StoreKind::PostgresUri && !read)
            return failed(OpenFailure::NoRights, error.what());
        // A file this user may not read (or whose folder it may not enter).
        if (failure == OpenFailure::CannotOpen && location.Kind == StoreKind::SqliteFile
            && ::access(PathFromUtf8(location.Target).c_str(), R_OK) != 0 && errno == EACCES)
            return failed(OpenFailure::NoRights, error.what());
        return failed(failure, error.what());
    }
}

bool StoreWritable(const StoreLocation& location)
{
    // True for a server promises nothing about its role: OpenStore can still return ReadOnly.
    return location.Kind != StoreKind::SqliteFile || SqliteFileWritable(location.Target);
}

}  // namespace ortin::history
