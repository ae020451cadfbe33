#include "store_location.h"

#include "utf8_path.h"

// Std
#include <cstdlib>
#include <string_view>

namespace ortin::history {

namespace {

constexpr std::string_view kSchemes[] = {"postgresql://", "postgres://"};
constexpr std::string_view kHidden = "***";

bool isServerUri(std::string_view text)
{
    for (const auto scheme : kSchemes) {
        if (text.substr(0, scheme.size()) == scheme)
            return true;
    }
    return false;
}

std::string environment(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

// "password=..." among the parameters after "?", up to the next "&".
void hideParameter(std::string& uri)
{
    const std::size_t query = uri.find('?');
    if (query == std::string::npos)
        return;
    constexpr std::string_view key = "password=";
    std::size_t at = query + 1;
    while (at < uri.size()) {
        std::size_t end = uri.find('&', at);
        if (end == std::string::npos)
            end = uri.size();
        if (std::string_view(uri).substr(at, key.size()) == key) {
            uri.replace(at + key.size(), end - at - key.size(), kHidden);
            end = at + key.size() + kHidden.size();
        }
        at = end + 1;
    }
}

}  // namespace

StoreLocation LocateStore(const std::string& given, const std::string& fromEnvironment,
                          const std::string& xdgDataHome, const std::string& home)
{
    const std::string& named = !given.empty() ? given : fromEnvironment;
    if (!named.empty())
        return StoreLocation{isServerUri(named) ? StoreKind::PostgresUri : StoreKind::SqliteFile, named, false};
    // The data folder is taken only as an absolute path, as the base directory rules ask.
    std::filesystem::path data = PathFromUtf8(xdgDataHome);
    if (xdgDataHome.empty() || !data.is_absolute())
        data = PathFromUtf8(home) / ".local" / "share";
    return StoreLocation{StoreKind::SqliteFile, Utf8OfPath(data / kDefaultStoreName), true};
}

StoreLocation LocateStore(const std::string& given)
{
    return LocateStore(given, environment("ORTIN4HISTORY_STORE"), environment("XDG_DATA_HOME"), environment("HOME"));
}

std::string StoreDisplayName(const StoreLocation& location)
{
    if (location.Kind != StoreKind::PostgresUri)
        return location.Target;
    std::string uri = location.Target;
    // The user part: scheme://user:password@host...
    const std::size_t start = uri.find("://") + 3;
    const std::size_t hostEnd = uri.find_first_of("/?", start);
    const std::size_t at = uri.rfind('@', hostEnd == std::string::npos ? std::string::npos : hostEnd);
    if (at != std::string::npos && at >= start) {
        const std::size_t colon = uri.find(':', start);
        if (colon != std::string::npos && colon < at)
            uri.replace(colon + 1, at - colon - 1, kHidden);
    }
    hideParameter(uri);
    return uri;
}

}  // namespace ortin::history
