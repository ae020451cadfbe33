#include "store_location.h"

#include "utf8_path.h"

// Std
#include <algorithm>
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

// Where the URI starts in `text`, or npos.
std::size_t uriStart(std::string_view text)
{
    std::size_t first = std::string_view::npos;
    for (const auto scheme : kSchemes)
        first = std::min(first, text.find(scheme));
    return first;
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::string percentDecoded(std::string_view text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            const int high = hexValue(text[i + 1]);
            const int low = hexValue(text[i + 2]);
            if (high >= 0 && low >= 0) {
                out += static_cast<char>(high * 16 + low);
                i += 2;
                continue;
            }
        }
        out += text[i];
    }
    return out;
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

std::vector<TextSpan> PasswordSpans(std::string_view text)
{
    std::vector<TextSpan> spans;
    const std::size_t begin = uriStart(text);
    if (begin == std::string_view::npos)
        return spans;
    // The user part: scheme://user:password@host...
    const std::size_t start = text.find("://", begin) + 3;
    const std::size_t hostEnd = std::min(text.find_first_of("/?", start), text.size());
    const std::size_t at = text.substr(0, hostEnd).rfind('@');
    if (at != std::string_view::npos && at >= start) {
        const std::size_t colon = text.find(':', start);
        if (colon != std::string_view::npos && colon < at)
            spans.push_back({colon + 1, at - colon - 1});
    }
    // "password=..." among the parameters after "?", up to the next "&".
    const std::size_t query = text.find('?', start);
    if (query == std::string_view::npos)
        return spans;
    constexpr std::string_view key = "password=";
    for (std::size_t from = query + 1; from < text.size();) {
        const std::size_t end = std::min(text.find('&', from), text.size());
        if (text.substr(from, key.size()) == key)
            spans.push_back({from + key.size(), end - from - key.size()});
        from = end + 1;
    }
    return spans;
}

std::vector<std::string> UriPasswords(const StoreLocation& location)
{
    std::vector<std::string> secrets;
    if (location.Kind != StoreKind::PostgresUri)
        return secrets;
    const std::string_view uri = location.Target;
    for (const auto& span : PasswordSpans(uri)) {
        const std::string_view typed = uri.substr(span.Start, span.Length);
        secrets.emplace_back(typed);
        secrets.push_back(percentDecoded(typed));
    }
    return secrets;
}

std::string HideSecrets(std::string text, const std::vector<std::string>& secrets)
{
    for (const auto& secret : secrets) {
        if (secret.empty())
            continue;
        for (std::size_t at = text.find(secret); at != std::string::npos; at = text.find(secret, at + kHidden.size()))
            text.replace(at, secret.size(), kHidden);
    }
    return text;
}

std::string StoreDisplayName(const StoreLocation& location)
{
    if (location.Kind != StoreKind::PostgresUri)
        return location.Target;
    std::string uri = location.Target;
    const auto spans = PasswordSpans(uri);
    // From the last, so that the places of the ones before stay as they are.
    for (auto span = spans.rbegin(); span != spans.rend(); ++span)
        uri.replace(span->Start, span->Length, kHidden);
    return uri;
}

}  // namespace ortin::history
