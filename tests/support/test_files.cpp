/*
 * Gives tests a private folder and short helpers for whole files and lines. Paths cross this
 * interface as UTF-8 strings and become filesystem paths only inside. Failing to make the folder
 * or write a file throws, while a failed read yields empty content.
 */
#include "test_files.h"

// lib
#include "archive_writer.h"
#include "utf8_path.h"

// Std
#include <fstream>
#include <sstream>
#include <random>
#include <stdexcept>
#include <system_error>

#ifndef _WIN32
#include <stdlib.h>  // mkdtemp
#endif

namespace ortin::test {

namespace {

namespace fs = std::filesystem;

// Gives the owner every right on each folder under `folder`, so that it can be emptied.
void allowAll(const fs::path& folder)
{
    std::error_code ignored;
    // Must come before the listing: a folder without read and search rights cannot be iterated.
    // Errors are ignored, and a folder that still cannot be opened gives an empty loop.
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add, ignored);
    for (const auto& entry : fs::directory_iterator(folder, ignored)) {
        // is_directory() follows links, so links are ruled out separately; otherwise rights would
        // change on folders outside the temporary one.
        if (entry.is_directory(ignored) && !entry.is_symlink(ignored))
            allowAll(entry.path());
    }
}

}  // namespace

TempFolder::TempFolder()
{
#ifdef _WIN32
    // No mkdtemp() there: a random name, tried until a folder of that name is new.
    std::random_device random;
    for (int attempt = 0; path_.empty(); ++attempt) {
        if (attempt == 100)
            throw std::runtime_error("cannot make a temporary folder");
        auto candidate = fs::temp_directory_path() / ("ortin-test-" + std::to_string(random()));
        // create_directory() returns false when the name is already a folder, which leads to
        // another try; after 100 of them the constructor throws.
        if (fs::create_directory(candidate))
            path_ = std::move(candidate);
    }
#else
    std::string pattern = (fs::temp_directory_path() / "ortin-test-XXXXXX").string();
    // mkdtemp() replaces the six X's inside the string itself, so `pattern` holds the real name
    // afterwards.
    if (::mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("cannot make a temporary folder");
    path_ = pattern;
#endif
}

TempFolder::~TempFolder()
{
    allowAll(path_);
    std::error_code ignored;
    // The error_code overload reports failure without throwing, which matters in a destructor. A
    // folder that cannot be removed stays behind silently.
    fs::remove_all(path_, ignored);
}

// Only composes the path and creates nothing. An absolute `name` would replace the folder instead
// of being joined to it.
std::string TempFolder::file(const std::string& name) const { return Utf8OfPath(path_ / PathFromUtf8(name)); }

void WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    if (!WriteArchiveFile(path, bytes))
        throw std::runtime_error("cannot write " + path);
}

std::string ReadFileText(const std::string& path)
{
    // Binary mode keeps carriage returns on Windows, so the text matches the file byte for byte.
    // If the file did not open, nothing is copied and the result is "".
    std::ifstream in(PathFromUtf8(path), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::uint8_t> ReadFileBytes(const std::string& path)
{
    const std::string text = ReadFileText(path);
    return {text.begin(), text.end()};
}

// Blank lines are kept and a final line feed adds no extra line: "a\n\nb\n" gives "a", "", "b". A
// carriage return stays part of its line.
std::vector<std::string> LinesOf(std::string_view text)
{
    std::vector<std::string> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        // Without a line feed `end` is npos, and substr() then takes all that remains.
        lines.emplace_back(text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    }
    return lines;
}

}  // namespace ortin::test
