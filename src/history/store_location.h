#pragma once
// Where a store is: an SQLite file, or a PostgreSQL server named by a connection URI.

// Std
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace ortin::history {

enum class StoreKind { SqliteFile, PostgresUri };

struct StoreLocation {
    StoreKind Kind = StoreKind::SqliteFile;
    std::string Target;     // the file's path, or the URI as given
    bool Default = false;   // the file under the user's data folder, no store named
    friend bool operator==(const StoreLocation&, const StoreLocation&) = default;
};

// The file name of the default store under the data folder.
inline constexpr const char* kDefaultStoreName = "ortin4doc/history.sqlite";

// The store named by `given` (an --store option; empty when none), else by the
// environment's ORTIN4HISTORY_STORE (`fromEnvironment`, empty when unset), else the
// default file $XDG_DATA_HOME/ortin4doc/history.sqlite, with ~/.local/share for an
// unset or relative XDG_DATA_HOME. A text that starts with "postgresql://" or
// "postgres://" is a server; anything else a file.
StoreLocation LocateStore(const std::string& given, const std::string& fromEnvironment,
                          const std::string& xdgDataHome, const std::string& home);

// The same from this process's environment.
StoreLocation LocateStore(const std::string& given);

// The store as messages name it: a file's path; a URI with its password, in the
// user part or as a "password" parameter, replaced by "***".
std::string StoreDisplayName(const StoreLocation& location);

// Where a server URI holds passwords: the text after "user:" in the user part, and
// the value of every "password" parameter. None for a text without a server URI;
// a URI may stand after other text ("--store=postgresql://...").
struct TextSpan {
    std::size_t Start = 0;
    std::size_t Length = 0;
};
std::vector<TextSpan> PasswordSpans(std::string_view text);

// The passwords of a server URI as typed and with their %XX escapes decoded, for
// HideSecrets; none for a file.
std::vector<std::string> UriPasswords(const StoreLocation& location);

// `text` with every occurrence of each non-empty secret replaced by "***".
std::string HideSecrets(std::string text, const std::vector<std::string>& secrets);

}  // namespace ortin::history
