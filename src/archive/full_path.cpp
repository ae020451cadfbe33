#include "full_path.h"

#include "utf8_path.h"

// Std
#include <filesystem>

namespace ortin {

namespace {

std::string lexicallyNormal(const std::filesystem::path& path) { return Utf8OfPath(path.lexically_normal()); }

#ifdef _WIN32
bool isSeparator(char c) { return c == '\\' || c == '/'; }

// The length of the "\\server\share" that starts a UNC path, or 0 when `path` is not
// one. The standard library of mingw sees no root in a UNC path, so it is kept apart.
std::size_t uncRootLength(std::string_view path)
{
    if (path.size() < 3 || !isSeparator(path[0]) || !isSeparator(path[1]) || isSeparator(path[2]))
        return 0;
    std::size_t at = 2;
    for (int part = 0; part < 2 && at < path.size(); ++part) {
        if (part == 1)
            ++at;  // the separator after the server
        while (at < path.size() && !isSeparator(path[at]))
            ++at;
    }
    return at;
}

// A UNC path: its "\\server\share" as it is (with backslashes), the rest made normal.
std::string fullUncPath(std::string_view path, std::size_t rootLength)
{
    std::string root(path.substr(0, rootLength));
    for (char& c : root) {
        if (c == '/')
            c = '\\';
    }
    std::string_view rest = path.substr(rootLength);
    while (!rest.empty() && isSeparator(rest.front()))
        rest.remove_prefix(1);
    return root + lexicallyNormal(PathFromUtf8("\\" + std::string(rest)));
}
#endif

}  // namespace

std::string FullPath(std::string_view path, std::string_view currentDirectory)
{
#ifdef _WIN32
    if (const std::size_t root = uncRootLength(path))
        return fullUncPath(path, root);
    if (const std::size_t root = uncRootLength(currentDirectory)) {
        const std::filesystem::path given = PathFromUtf8(path);
        if (!given.has_root_name()) {
            const std::string_view share = given.has_root_directory() ? currentDirectory.substr(0, root) : currentDirectory;
            return fullUncPath(std::string(share) + "\\" + std::string(path), root);  // doubled separators are joined
        }
    }
#endif
    std::filesystem::path full = PathFromUtf8(path);
    if (!full.is_absolute())
        full = PathFromUtf8(currentDirectory) / full;
    return lexicallyNormal(full);
}

}  // namespace ortin
