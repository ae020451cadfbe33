#pragma once
// Opening and reading a file from its start: the one way the program touches an
// archive on disk. The path is looked at before it is opened, so a device, a pipe
// or a folder is never opened and nothing waits on it. Nothing is ever written.
//
// Two sides share this header: file_access_posix.cpp and file_access_windows.cpp.
// A path is the native bytes on POSIX systems and UTF-8 text on Windows.

// Std
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace ortin {

enum class OpenMode {
    ReadOnly,
    ReadWrite,  // read access and write access are both required; the file is only read
};

enum class FileFailure {
    None,
    NotFound,      // no such file, or a folder on its path is missing
    IsDirectory,   // the path names a folder
    NotRegular,    // a pipe, a device, a socket: anything but a regular file
    NoPermission,  // access refused: rights, a read-only file for ReadWrite, a file locked by another program
    ReadError,     // opened, but a read failed
};

// An open regular file, read from its start; closed when it goes. Move-only.
class InputFile {
public:
    // Opens `path` in `mode`. An empty path is NotFound. Only a regular file opens.
    static InputFile open(const std::string& path, OpenMode mode);

    InputFile(InputFile&& other) noexcept;
    InputFile& operator=(InputFile&& other) noexcept;
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;
    ~InputFile();

    bool isOpen() const { return failure_ == FileFailure::None; }
    // Why the file is not open, or why the last read failed; None while all is well.
    FileFailure failure() const { return failure_; }
    // The file's size in bytes when it was opened.
    std::uint64_t size() const { return size_; }

    // Reads the next bytes into `buffer`, as many as arrive up to its size (short only
    // at the end of the file). Returns the count; 0 at the end, on a failed read (then
    // failure() is ReadError) and on a file that is not open.
    std::size_t read(std::span<std::uint8_t> buffer);

private:
    InputFile() = default;
    void close();

    FileFailure failure_ = FileFailure::NotFound;
    std::uint64_t size_ = 0;
#ifdef _WIN32
    void* handle_ = nullptr;  // a HANDLE; nullptr or INVALID_HANDLE_VALUE when closed
#else
    int fd_ = -1;
#endif
};

// The identity of an existing file (device and file number), so that two paths can
// be told to name one file, through links too. None when the path cannot be looked at.
struct FileIdentity {
    std::uint64_t Device = 0;
    std::uint64_t Index = 0;
    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
    friend auto operator<=>(const FileIdentity&, const FileIdentity&) = default;
};
std::optional<FileIdentity> IdentityOf(const std::string& path);

}  // namespace ortin
