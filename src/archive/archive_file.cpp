#include "archive_file.h"

#include <array>
#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ortin {

namespace {

// Closes the descriptor on every path.
class FileHandle {
public:
    explicit FileHandle(int fd) : fd_(fd) {}
    ~FileHandle()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

bool isRegularFile(const struct stat& info) { return S_ISREG(info.st_mode); }

}  // namespace

LoadResult LoadArchiveBytes(std::span<const std::uint8_t> bytes)
{
    LoadResult result;
    result.Image = ArchiveImage::fromFileBytes(bytes);
    if (result.Image.isEmpty()) {
        result.Outcome = LoadOutcome::Empty;
        return result;
    }
    result.Outcome = LoadOutcome::Loaded;
    result.NewestOffset = result.Image.newestOffset();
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

    // Look before opening: opening a device or a pipe may block or have effects of its own.
    struct stat before {};
    if (::stat(path.c_str(), &before) != 0 || !isRegularFile(before))
        return failed;

    // Read and write access is required of the file, as with the device's own tools;
    // the descriptor is only ever read from.
    FileHandle file(::open(path.c_str(), O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (file.get() < 0)
        return failed;
    struct stat opened {};
    if (::fstat(file.get(), &opened) != 0 || !isRegularFile(opened))
        return failed;

    std::array<std::uint8_t, kFileBytes> bytes{};
    std::size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::pread(file.get(), bytes.data() + got, bytes.size() - got, static_cast<off_t>(got));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return failed;
        }
        if (n == 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    return LoadArchiveBytes(std::span<const std::uint8_t>(bytes.data(), got));
}

}  // namespace ortin
