#pragma once
// Where ortin4report's documents go: standard output, one file, or one file per
// input in a folder.

// Std
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "file_access.h"

namespace ortin::cli {

// The identities of the input files that exist, to tell whether an output path would
// be one of them, through links included.
class ArchiveIdentities {
public:
    explicit ArchiveIdentities(const std::vector<std::string>& archives);
    bool contains(const std::filesystem::path& path) const;

private:
    std::set<FileIdentity> identities_;
};

class OutputSink {
public:
    enum class Kind { Stream, File, Folder };

    // The kind -o asks for: none or "-" is the stream, an existing folder or a path
    // ending in "/" a folder, anything else a file.
    static Kind KindFor(const std::optional<std::string>& output);

    // `names` are the file names in a folder, one per input (see OutputFileNames).
    OutputSink(std::ostream& out, Kind kind, std::filesystem::path path, std::vector<std::string> names);

    bool isFolder() const { return kind_ == Kind::Folder; }
    // The path written for input `index`; "-" for the stream.
    std::filesystem::path target(std::size_t index) const;
    std::string targetName(std::size_t index) const;

    // Writes the document of input `index`; false when the output cannot be written.
    // A file is created at its first document, so a run that documents nothing leaves none.
    bool write(std::size_t index, const std::string& bytes);

private:
    std::ostream& out_;
    Kind kind_;
    std::filesystem::path path_;
    std::vector<std::string> names_;
    std::ofstream file_;
};

}  // namespace ortin::cli
