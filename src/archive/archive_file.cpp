/*
 * Loads an archive from a path or from memory into a LoadResult. The file loaders read the head
 * into a fixed buffer and pass it to LoadArchiveBytes, which alone decides between Loaded and
 * Empty.
 */
#include "archive_file.h"

#include "file_access.h"

#include <algorithm>
#include <array>

namespace ortin {

LoadResult LoadArchiveBytes(std::span<const std::uint8_t> bytes)
{
    LoadResult result;
    result.Image = ArchiveImage::fromFileBytes(bytes);
    result.FileBytes = bytes.size();
    if (result.Image.isEmpty()) {
        result.Outcome = LoadOutcome::Empty;
        return result;
    }
    result.Outcome = LoadOutcome::Loaded;
    return result;
}

LoadResult LoadArchive(const std::string& path)
{
    // Read and write access is required of the file, as with the device's own tools;
    // it is only ever read from.
    return LoadArchiveFile(path, OpenMode::ReadWrite);
}

void FileHead::add(std::span<const std::uint8_t> piece)
{
    total_ += piece.size();
    // The head never grows past 7,940 bytes, so the subtraction cannot wrap. With 7,000 bytes
    // held, a piece of 2,000 adds 940 to the head and 2,000 to the total.
    const std::size_t keep = std::min(piece.size(), kFileBytes - head_.size());
    head_.insert(head_.end(), piece.begin(), piece.begin() + static_cast<std::ptrdiff_t>(keep));
}

LoadResult LoadArchiveFile(const std::string& path, OpenMode mode)
{
    LoadResult failed;
    if (path.empty()) {
        failed.Outcome = LoadOutcome::NoFileName;
        return failed;
    }
    // Set ahead of the open, so the failure return below needs only the reason.
    failed.Outcome = LoadOutcome::CannotOpen;

    InputFile file = InputFile::open(path, mode);
    std::array<std::uint8_t, kFileBytes> bytes{};
    const std::size_t got = file.read(bytes);
    if (!file.isOpen()) {
        failed.Failure = file.failure();
        return failed;
    }
    LoadResult loaded = LoadArchiveBytes(std::span<const std::uint8_t>(bytes.data(), got));
    // Replaces the number of bytes read, at most 7,940, with the size of the file itself.
    loaded.FileBytes = file.size();
    return loaded;
}

}  // namespace ortin
