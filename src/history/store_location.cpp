/*
 * Turns the text that names a store into a StoreLocation, says why a text cannot name one, and
 * finds the passwords in such texts so that they can be hidden. LocateStore sorts by prefix alone
 * and refuses nothing; StoreTextProblem is a separate check. PasswordSpans reads a text either as
 * a server URI or as a key=value string and returns its spans in ascending order. StoreDisplayName
 * overwrites those spans in place, while PasswordsIn copies them out for HideSecrets to look for
 * in other texts.
 */
#include "store_location.h"

#include "utf8_path.h"

// lib
#include <libpq-fe.h>

// Std
#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <string_view>

namespace ortin::history {

namespace {

// Neither scheme is a prefix of the other, so their order here does not matter to isServerUri or
// uriStart.
constexpr std::string_view kSchemes[] = {"postgresql://", "postgres://"};
constexpr std::string_view kHidden = "***";

bool isServerUri(std::string_view text)
{
    for (const auto scheme : kSchemes) {
        // substr stops at the end of the text, so a text shorter than the scheme just compares
        // unequal.
        if (text.substr(0, scheme.size()) == scheme)
            return true;
    }
    return false;
}

// An unset variable and one set to nothing both give an empty string, which LocateStore takes as
// not given. The null that getenv returns for an unset name must not reach the std::string
// constructor.
std::string environment(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

// Where the URI starts in `text`, or npos.
std::size_t uriStart(std::string_view text)
{
    // npos is the largest size_t, so min drops a scheme that is not found.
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

// "p%40x" becomes "p@x": 4 * 16 + 0 = 64, the code of "@". A "%" without two hex digits after it
// is kept as it stands, so malformed input does not fail.
std::string percentDecoded(std::string_view text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Both digits must be inside the text: "%40" has size 3 and passes at i = 0, "%4" does
        // not.
        if (text[i] == '%' && i + 2 < text.size()) {
            const int high = hexValue(text[i + 1]);
            const int low = hexValue(text[i + 2]);
            if (high >= 0 && low >= 0) {
                out += static_cast<char>(high * 16 + low);
                // Skips the two digits; the loop's own step skips the "%".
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

namespace {

constexpr std::string_view kPasswordKeys[] = {"password", "sslpassword"};

bool isPasswordKey(std::string_view key)
{
    return std::find(std::begin(kPasswordKeys), std::end(kPasswordKeys), key) != std::end(kPasswordKeys);
}

// Compares characters directly because isspace is undefined for negative char values, which bytes
// of UTF-8 text can be.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// Where the user part of the URI whose authority starts at `start` ends: its last "@"
// before the parameters, or, when the password holds the "?", its last "@" at all.
std::size_t userPartEnd(std::string_view text, std::size_t start)
{
    // Without a "?" query is npos and substr keeps the whole text. In "u:p@h/db?x=a@b" the "@" of
    // the parameter is passed over; in "u:a?b@h" none stands before the "?", so the last one ends
    // the user part.
    const std::size_t query = text.find('?', start);
    const std::size_t before = text.substr(0, query).rfind('@');
    if (before != std::string_view::npos && before >= start)
        return before;
    const std::size_t any = text.rfind('@');
    return any != std::string_view::npos && any >= start ? any : std::string_view::npos;
}

// The password of the user part, "user:PASSWORD@host": none without a colon in a
// user name that holds no "@" or "/".
std::optional<TextSpan> userPartPassword(std::string_view text, std::size_t start)
{
    const std::size_t at = userPartEnd(text, start);
    if (at == std::string_view::npos)
        return std::nullopt;
    const std::size_t colon = text.find(':', start);
    // In "u@h:5432" the first colon comes after the "@": it belongs to the port, and there is no
    // password.
    if (colon == std::string_view::npos || colon > at
        || text.substr(start, colon - start).find_first_of("@/") != std::string_view::npos)
        return std::nullopt;
    return TextSpan{colon + 1, at - colon - 1};
}

void uriPasswordSpans(std::string_view text, std::size_t begin, std::vector<TextSpan>& spans)
{
    // begin must come from uriStart, so that "://" is there to find; npos + 3 would wrap round to
    // 2.
    const std::size_t start = text.find("://", begin) + 3;
    const auto user = userPartPassword(text, start);
    if (user)
        spans.push_back(*user);
    // The parameters after the "?" that follows the user part, up to each "&".
    const std::size_t at = userPartEnd(text, start);
    // Searching from the "@" keeps a "?" inside the password from passing for the start of the
    // parameters.
    const std::size_t query = text.find('?', at != std::string_view::npos ? at : start);
    if (query == std::string_view::npos)
        return;
    for (std::size_t from = query + 1; from < text.size();) {
        const std::size_t end = std::min(text.find('&', from), text.size());
        const std::size_t equals = text.find('=', from);
        // The "=" found may belong to a later parameter: in "a&password=x" it lies beyond the end
        // of "a", which is then skipped. An empty value still gives a span, of length 0.
        if (equals < end && isPasswordKey(text.substr(from, equals - from)))
            spans.push_back({equals + 1, end - equals - 1});
        from = end + 1;
    }
}

// The values of password keys in a libpq key=value string: "password=VALUE" or
// "password = 'VALUE with \' and blanks'".
void keywordPasswordSpans(std::string_view text, std::vector<TextSpan>& spans)
{
    for (const auto key : kPasswordKeys) {
        for (std::size_t found = text.find(key); found != std::string_view::npos; found = text.find(key, found + 1)) {
            // "password" is also found inside "sslpassword"; the "l" before it rejects that match,
            // so the value is recorded once, under its own key. A "=" before the key is allowed
            // for texts such as "--store=password=x".
            if (found > 0 && !isBlank(text[found - 1]) && text[found - 1] != '=')
                continue;
            std::size_t at = found + key.size();
            while (at < text.size() && isBlank(text[at]))
                ++at;
            if (at >= text.size() || text[at] != '=')
                continue;
            ++at;
            while (at < text.size() && isBlank(text[at]))
                ++at;
            std::size_t end = at;
            if (end < text.size() && text[end] == '\'') {
                // The span takes in the quotes. A backslash skips the character after it, so \'
                // does not end the value.
                for (++end; end < text.size() && text[end] != '\''; ++end) {
                    if (text[end] == '\\')
                        ++end;
                }
                // After a trailing backslash or without a closing quote, end can pass the end of
                // the text; the span then stops at the text's end.
                end = std::min(end + 1, text.size());
            } else {
                while (end < text.size() && !isBlank(text[end]))
                    ++end;
            }
            spans.push_back({at, end - at});
        }
    }
}

// Whether libpq reads `text` as a string of key=value settings.
bool isKeywordString(std::string_view text)
{
    char* error = nullptr;
    // The call needs a null-terminated string, which a string_view does not promise, hence the
    // copy. It only parses and connects to nothing. The error text is freed unread, and PQfreemem
    // accepts null.
    PQconninfoOption* options = PQconninfoParse(std::string(text).c_str(), &error);
    PQfreemem(error);
    if (options == nullptr)
        return false;
    PQconninfoFree(options);
    return true;
}

}  // namespace

// Judges the text by its form and opens nothing. The URI test must come before isKeywordString,
// because PQconninfoParse accepts URIs too.
std::optional<std::string> StoreTextProblem(std::string_view text)
{
    if (text.empty())
        return "не задано хранилище: нужен путь к файлу хранилища или адрес сервера postgresql://";
    if (isServerUri(text)) {
        // userPartEnd takes the last "@", so "u:p@ss@h" gives the password "p@ss" and its bare "@"
        // is seen, while "p%40ss" passes.
        const auto user = userPartPassword(text, text.find("://") + 3);
        if (user && text.substr(user->Start, user->Length).find_first_of("@/") != std::string_view::npos)
            return "пароль в адресе сервера содержит знак «@» или «/»: в адресе они пишутся как %40 и %2F "
                   "(а лучше храните пароль в ~/.pgpass)";
        return std::nullopt;
    }
    if (text == ":memory:" || text.substr(0, 5) == "file:")
        return "хранилище в памяти и адреса вида file: не принимаются: нужен путь к файлу хранилища "
               "или адрес сервера postgresql://";
    if (isKeywordString(text))
        return "строка параметров сервера вида ключ=значение не принимается: задайте сервер адресом "
               "postgresql://ПОЛЬЗОВАТЕЛЬ@УЗЕЛ:ПОРТ/БАЗА, а пароль — в ~/.pgpass";
    return std::nullopt;
}

std::vector<TextSpan> PasswordSpans(std::string_view text)
{
    std::vector<TextSpan> spans;
    // A URI anywhere in the text decides how it is read: the key=value search then does not run.
    const std::size_t begin = uriStart(text);
    if (begin != std::string_view::npos)
        uriPasswordSpans(text, begin, spans);
    else
        keywordPasswordSpans(text, spans);
    // keywordPasswordSpans goes key by key, so "sslpassword=a password=b" yields the span of b
    // first.
    std::sort(spans.begin(), spans.end(), [](const TextSpan& a, const TextSpan& b) { return a.Start < b.Start; });
    return spans;
}

std::vector<std::string> PasswordsIn(std::string_view text)
{
    std::vector<std::string> secrets;
    for (const auto& span : PasswordSpans(text)) {
        const std::string_view typed = text.substr(span.Start, span.Length);
        secrets.emplace_back(typed);
        // Without escapes this equals the typed form; the duplicate does no harm in HideSecrets.
        secrets.push_back(percentDecoded(typed));
    }
    return secrets;
}

std::vector<std::string> UriPasswords(const StoreLocation& location)
{
    // A file's path is not searched, even if it happens to contain "password=".
    if (location.Kind != StoreKind::PostgresUri)
        return {};
    return PasswordsIn(location.Target);
}

std::string HideSecrets(std::string text, const std::vector<std::string>& secrets)
{
    for (const auto& secret : secrets) {
        // An empty secret would match at every position.
        if (secret.empty())
            continue;
        // The search goes on after the inserted "***", so a secret such as "*" does not match its
        // own replacement forever.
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
