/*
 * Opens, reads and identifies files through POSIX calls, turning errno values and file kinds into
 * FileFailure. InputFile::open checks the path with stat, opens it, then checks the descriptor
 * with fstat, so the kind and size come from the file really opened. The object owns the
 * descriptor: -1 means closed, and a move hands it over.
 */
#include "file_access.h"

// Std
#include <cerrno>
#include <utility>

// POSIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ortin {

namespace {

FileFailure failureOfErrno(int error)
{
    switch (error) {
    case ENOENT:
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
        return FileFailure::NotFound;
    case EACCES:
    case EPERM:
    case EROFS:
    case ETXTBSY:
        return FileFailure::NoPermission;
    case EISDIR:
        return FileFailure::IsDirectory;
    // Whatever is not listed, such as running out of descriptors, counts as ReadError even when it
    // is the open that failed.
    default:
        return FileFailure::ReadError;
    }
}

FileFailure failureOfKind(const struct stat& info)
{
    if (S_ISREG(info.st_mode))
        return FileFailure::None;
    return S_ISDIR(info.st_mode) ? FileFailure::IsDirectory : FileFailure::NotRegular;
}

}  // namespace

InputFile InputFile::open(const std::string& path, OpenMode mode)
{
    InputFile file;
    if (path.empty())
        return file;

    // Look before opening: opening a device or a pipe may block or have effects of its own.
    struct stat before {};
    if (::stat(path.c_str(), &before) != 0) {
        file.failure_ = failureOfErrno(errno);
        return file;
    }
    if ((file.failure_ = failureOfKind(before)) != FileFailure::None)
        return file;

    const int access = mode == OpenMode::ReadWrite ? O_RDWR : O_RDONLY;
    // O_NONBLOCK keeps the open from waiting if a pipe has taken the file's place since the stat;
    // O_NOCTTY keeps a terminal from becoming the controlling one.
    file.fd_ = ::open(path.c_str(), access | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (file.fd_ < 0) {
        file.failure_ = failureOfErrno(errno);
        return file;
    }
    // The path may have been replaced between the look and the open.
    struct stat opened {};
    if (::fstat(file.fd_, &opened) != 0) {
        file.failure_ = failureOfErrno(errno);
    } else {
        file.failure_ = failureOfKind(opened);
        file.size_ = static_cast<std::uint64_t>(opened.st_size);
    }
    // close() leaves failure_ as it is, so the caller still sees the reason.
    if (file.failure_ != FileFailure::None)
        file.close();
    return file;
}

InputFile::InputFile(InputFile&& other) noexcept
    : failure_(other.failure_)
    , size_(other.size_)
    , fd_(std::exchange(other.fd_, -1))
{
}

InputFile& InputFile::operator=(InputFile&& other) noexcept
{
    if (this != &other) {
        close();
        failure_ = other.failure_;
        size_ = other.size_;
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

InputFile::~InputFile() { close(); }

void InputFile::close()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

std::size_t InputFile::read(std::span<std::uint8_t> buffer)
{
    if (fd_ < 0)
        return 0;
    std::size_t got = 0;
    // One call may deliver fewer bytes than asked, so reading goes on until the buffer is full or
    // the file ends.
    while (got < buffer.size()) {
        const ssize_t n = ::read(fd_, buffer.data() + got, buffer.size() - got);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            // Bytes already read in this call are not reported, and later calls return 0 at once.
            failure_ = FileFailure::ReadError;
            close();
            return 0;
        }
        if (n == 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    return got;
}

std::optional<FileIdentity> IdentityOf(const std::string& path)
{
    struct stat info {};
    if (path.empty() || ::stat(path.c_str(), &info) != 0)
        return std::nullopt;
    return FileIdentity{static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
}

}  // namespace ortin
