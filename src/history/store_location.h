#pragma once
// Where a store is: an SQLite file, or a PostgreSQL server named by a connection URI.

// Std
#include <cstddef>
#include <optional>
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
// "postgres://" is a server; anything else a file. Whether the text can name a store
// at all is StoreTextProblem's to say.
StoreLocation LocateStore(const std::string& given, const std::string& fromEnvironment,
                          const std::string& xdgDataHome, const std::string& home);

// The same from this process's environment.
StoreLocation LocateStore(const std::string& given);

// Why `text` (as --store or ORTIN4HISTORY_STORE give it) names no place a store can be,
// in Russian; none when it is a file's path or a server's URI. Refused: the empty text;
// SQLite's own names that are no file (":memory:", "file:..." URIs), which would keep
// nothing or write elsewhere; libpq's key=value strings, which only URIs stand for here
// (the message quotes nothing of them); a URI whose password holds a bare "@" or "/",
// which libpq would read as part of the host and quote back.
std::optional<std::string> StoreTextProblem(std::string_view text);

// The store as messages name it: a file's path; a URI with its password, in the
// user part or as a "password" parameter, replaced by "***".
std::string StoreDisplayName(const StoreLocation& location);

// Where a text holds passwords: in a server URI, the text after "user:" up to the
// "@" before the host (whatever the password holds) and the value of every "password"
// and "sslpassword" parameter; in other text, the value of every password= and
// sslpassword= of a libpq key=value string (quoted or not). A URI may stand after
// other text ("--store=postgresql://...").
struct TextSpan {
    std::size_t Start = 0;
    std::size_t Length = 0;
};
std::vector<TextSpan> PasswordSpans(std::string_view text);

// The passwords of a text (PasswordSpans) as typed and with their %XX escapes
// decoded, for HideSecrets.
std::vector<std::string> PasswordsIn(std::string_view text);

// The passwords of a server URI (PasswordsIn); none for a file.
std::vector<std::string> UriPasswords(const StoreLocation& location);

// `text` with every occurrence of each non-empty secret replaced by "***".
std::string HideSecrets(std::string text, const std::vector<std::string>& secrets);

}  // namespace ortin::history
