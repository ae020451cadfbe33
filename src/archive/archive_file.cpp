#include "archive_file.h"

#include "file_access.h"

#include <array>

namespace ortin {

LoadResult LoadArchiveBytes(std::span<const std::uint8_t> bytes)
{
    LoadResult result;
    result.Image = ArchiveImage::fromFileBytes(bytes);
    if (result.Image.isEmpty()) {
        result.Outcome = LoadOutcome::Empty;
        return result;
    }
    result.Outcome = LoadOutcome::Loaded;
    return result;
}

LoadResult LoadArchive(const std::string& path)
{
    LoadResult failed;
    if (path.empty()) {
        failed.Outcome = LoadOutcome::NoFileName;
        return failed;
    }
    failed.Outcome = LoadOutcome::CannotOpen;

    // Read and write access is required of the file, as with the device's own tools;
    // it is only ever read from.
    InputFile file = InputFile::open(path, OpenMode::ReadWrite);
    std::array<std::uint8_t, kFileBytes> bytes{};
    const std::size_t got = file.read(bytes);
    if (!file.isOpen())
        return failed;
    return LoadArchiveBytes(std::span<const std::uint8_t>(bytes.data(), got));
}

}  // namespace ortin
