#pragma once
// Where ortin4report's documents go: standard output, one file, or one file per
// input in a folder.

// Std
#include <filesystem>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "file_access.h"
#include "output_file.h"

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
    // ending in "/" (on Windows "\" too) a folder, anything else a file.
    static Kind KindFor(const std::optional<std::string>& output);

    // `names` are the file names in a folder, one per input (see OutputFileNames);
    // `head` starts every output (the stream, the file, each file of the folder):
    // csv's header, or nothing.
    OutputSink(std::ostream& out, Kind kind, std::filesystem::path path, std::vector<std::string> names,
               std::string head);

    bool isFolder() const { return kind_ == Kind::Folder; }
    bool isStream() const { return kind_ == Kind::Stream; }
    // The name of input `index`'s file in the folder.
    const std::string& fileName(std::size_t index) const { return names_[index]; }
    // The path written for input `index`; "-" for the stream.
    std::filesystem::path target(std::size_t index) const;
    std::string targetName(std::size_t index) const;
    // The stream ("-"), the file, or the folder: what open() makes ready.
    std::string outputName() const;

    // Makes the output ready before any input is read: the stream gets its head, the
    // file is created (emptied when it exists) with its head, the folder is created
    // when missing. So a run that documents nothing still leaves a file of its own
    // in place of an earlier run's. None, or why it failed.
    WriteFailure open();

    // Writes the document of input `index`: after the head in the stream or the
    // file; into its own file, created (or emptied) with its head, in a folder, which
    // gets that file also when the input gave no document. None, or why it failed.
    WriteFailure write(std::size_t index, const std::optional<std::string>& document);

private:
    std::ostream& out_;
    Kind kind_;
    std::filesystem::path path_;
    std::vector<std::string> names_;
    std::string head_;
    std::optional<OutputFile> file_;
};

}  // namespace ortin::cli
