#pragma once
// Files for the tests: a temporary folder that goes with everything in it, a whole
// file written or read, and the lines of a text.

// Std
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace ortin::test {

// A new folder in the system's temporary folder, removed with everything in it when
// this object goes, also when the test fails or throws; the rights a test took from a
// folder inside it are given back first, so that nothing is left behind.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // The path of `name` (UTF-8, may hold folders) inside the folder, in UTF-8.
    std::string file(const std::string& name) const;

private:
    std::filesystem::path path_;
};

// Writes `bytes` to `path` (UTF-8), made or emptied; throws when it cannot.
void WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes);

// The whole file at `path` (UTF-8); empty when it cannot be read.
std::vector<std::uint8_t> ReadFileBytes(const std::string& path);
std::string ReadFileText(const std::string& path);

// The lines of `text`, each ended by a line feed but for the last, which may lack it;
// none for an empty text.
std::vector<std::string> LinesOf(std::string_view text);

}  // namespace ortin::test
