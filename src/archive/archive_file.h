#pragma once
// Loading an archive file. The file is opened for reading and writing, as the
// device's tools require, but nothing is ever written to it.

#include "archive_image.h"
#include "file_access.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace ortin {

enum class LoadOutcome {
    Loaded,
    NoFileName,  // the file name is empty
    CannotOpen,  // missing, not a regular file, not open-able for reading and writing, unreadable
    Empty,       // the write position is the empty marker
};

struct LoadResult {
    LoadOutcome Outcome = LoadOutcome::NoFileName;
    ArchiveImage Image;  // meaningful only when Loaded
    // Why the file could not be opened or read (CannotOpen); None otherwise.
    FileFailure Failure = FileFailure::None;
    // The length of the file, or of the bytes handed over; up to 7,940 of them are read.
    std::uint64_t FileBytes = 0;
};

// Reads at most 7,940 bytes of the file at `path` (native path bytes). A path that
// is not a regular file (directory, pipe, device) is CannotOpen at once and is
// never read, so nothing waits on it. A short file reads as zero bytes past its end.
// Opened for reading and writing, as the window does.
LoadResult LoadArchive(const std::string& path);
// The same, opened in `mode`: the command line reads with ReadOnly.
LoadResult LoadArchiveFile(const std::string& path, OpenMode mode);

// The first 7,940 bytes of a file read in pieces (a stream, a file of any length), and
// how many bytes it has in all.
class FileHead {
public:
    void add(std::span<const std::uint8_t> piece);
    std::span<const std::uint8_t> bytes() const { return head_; }
    std::uint64_t total() const { return total_; }

private:
    std::vector<std::uint8_t> head_;
    std::uint64_t total_ = 0;
};

// The image of bytes already in memory, with the same outcomes as a file of those
// bytes (Empty for the empty marker, Loaded otherwise). FileBytes is bytes.size().
LoadResult LoadArchiveBytes(std::span<const std::uint8_t> bytes);

}  // namespace ortin
