#include "store_open.h"

#include "postgres_connection.h"
#include "sqlite_connection.h"
#include "store_schema.h"
#include "utf8_path.h"

// Std
#include <filesystem>
#include <system_error>

namespace ortin::history {

namespace {

OpenFailure failureOf(const SqlError& error)
{
    switch (error.kind()) {
    case SqlError::Kind::NotAStore:
        return OpenFailure::NotAStore;
    case SqlError::Kind::ReadOnly:
        return OpenFailure::ReadOnly;
    case SqlError::Kind::NeedsPassword:
        return OpenFailure::NeedsPassword;
    default:
        return OpenFailure::CannotOpen;
    }
}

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
    if (location.Kind == StoreKind::SqliteFile) {
        const std::filesystem::path path = PathFromUtf8(location.Target);
        std::error_code error;
        const bool exists = std::filesystem::exists(path, error);
        if (access == StoreAccess::Read && !exists && !error)
            return failed(OpenFailure::Missing);
        if (access == StoreAccess::Write && !exists && location.Default)
            std::filesystem::create_directories(path.parent_path(), error);
    }
    try {
        auto connection = connect(location, access, password);
        switch (StateOfSchema(*connection)) {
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
            if (!connection->canWrite())
                return failed(access == StoreAccess::Read ? OpenFailure::Older : OpenFailure::ReadOnly);
            UpgradeSchema(*connection);
            break;
        }
        if (access == StoreAccess::Write && !connection->canWrite())
            return failed(OpenFailure::ReadOnly);
        OpenedStore opened;
        opened.Store = std::make_unique<HistoryStore>(std::move(connection));
        return opened;
    } catch (const SqlError& error) {
        // A role that may not even read the server's store cannot open it for reading;
        // "read-only" there would say the opposite.
        const OpenFailure failure = failureOf(error);
        if (failure == OpenFailure::ReadOnly && access == StoreAccess::Read && location.Kind == StoreKind::PostgresUri)
            return failed(OpenFailure::CannotOpen, error.what());
        return failed(failure, error.what());
    }
}

}  // namespace ortin::history
