#include "file_access.h"

// Std
#include <algorithm>
#include <climits>
#include <utility>

// Windows
#include <windows.h>

namespace ortin {

namespace {

// The UTF-8 path as Windows' wide text; nothing for an empty path or one that is not
// UTF-8 (no file can have such a name here).
std::optional<std::wstring> widePath(const std::string& path)
{
    if (path.empty() || path.size() > static_cast<std::size_t>(INT_MAX))
        return std::nullopt;
    const int length = static_cast<int>(path.size());
    const int wide = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path.data(), length, nullptr, 0);
    if (wide <= 0)
        return std::nullopt;
    std::wstring text(static_cast<std::size_t>(wide), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path.data(), length, text.data(), wide);
    return text;
}

FileFailure failureOfError(DWORD error)
{
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_DIRECTORY:  // a file named as a folder on the path
        return FileFailure::NotFound;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT:
        return FileFailure::NoPermission;
    default:
        return FileFailure::ReadError;
    }
}

// A regular file is neither a folder, nor a device, nor a reparse point that is not
// followed (a link is followed by the look and by the open alike).
FileFailure failureOfAttributes(DWORD attributes)
{
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return FileFailure::IsDirectory;
    if ((attributes & FILE_ATTRIBUTE_DEVICE) != 0)
        return FileFailure::NotRegular;
    return FileFailure::None;
}

// Whether the path names a device or a pipe: Windows gives the full path of those
// in the device namespace, "\\.\NUL" for "NUL", "C:\dir\COM1.txt" or "nul:",
// "\\.\pipe\name" for a pipe.
bool namesDevice(const std::wstring& path)
{
    const DWORD length = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (length == 0)
        return false;
    std::wstring full(length, L'\0');
    const DWORD written = GetFullPathNameW(path.c_str(), length, full.data(), nullptr);
    full.resize(written < length ? written : 0);
    return full.starts_with(L"\\\\.\\");
}

std::uint64_t join(DWORD high, DWORD low) { return (std::uint64_t{high} << 32) | low; }

}  // namespace

InputFile InputFile::open(const std::string& path, OpenMode mode)
{
    InputFile file;
    const auto wide = widePath(path);
    if (!wide)
        return file;

    // Look before opening: a device or a pipe is never opened.
    if (namesDevice(*wide)) {
        file.failure_ = FileFailure::NotRegular;
        return file;
    }
    WIN32_FILE_ATTRIBUTE_DATA before{};
    if (GetFileAttributesExW(wide->c_str(), GetFileExInfoStandard, &before) == 0) {
        file.failure_ = failureOfError(GetLastError());
        return file;
    }
    if ((file.failure_ = failureOfAttributes(before.dwFileAttributes)) != FileFailure::None)
        return file;

    // Other programs may go on reading, writing and renaming the file while it is open.
    const DWORD access = mode == OpenMode::ReadWrite ? GENERIC_READ | GENERIC_WRITE : GENERIC_READ;
    const HANDLE handle = CreateFileW(wide->c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        file.failure_ = failureOfError(GetLastError());
        return file;
    }
    file.handle_ = handle;
    // The path may have been replaced between the look and the open: only a disk
    // file, not a folder, with its size read through the handle.
    BY_HANDLE_FILE_INFORMATION opened{};
    if (GetFileType(handle) != FILE_TYPE_DISK) {
        file.failure_ = FileFailure::NotRegular;
    } else if (GetFileInformationByHandle(handle, &opened) == 0) {
        file.failure_ = failureOfError(GetLastError());
    } else {
        file.failure_ = failureOfAttributes(opened.dwFileAttributes);
        file.size_ = join(opened.nFileSizeHigh, opened.nFileSizeLow);
    }
    if (file.failure_ != FileFailure::None)
        file.close();
    return file;
}

InputFile::InputFile(InputFile&& other) noexcept
    : failure_(other.failure_)
    , size_(other.size_)
    , handle_(std::exchange(other.handle_, nullptr))
{
}

InputFile& InputFile::operator=(InputFile&& other) noexcept
{
    if (this != &other) {
        close();
        failure_ = other.failure_;
        size_ = other.size_;
        handle_ = std::exchange(other.handle_, nullptr);
    }
    return *this;
}

InputFile::~InputFile() { close(); }

void InputFile::close()
{
    if (handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE)
        CloseHandle(static_cast<HANDLE>(handle_));
    handle_ = nullptr;
}

std::size_t InputFile::read(std::span<std::uint8_t> buffer)
{
    if (handle_ == nullptr)
        return 0;
    std::size_t got = 0;
    while (got < buffer.size()) {
        const DWORD want = static_cast<DWORD>(std::min<std::size_t>(buffer.size() - got, MAXDWORD));
        DWORD n = 0;
        if (ReadFile(static_cast<HANDLE>(handle_), buffer.data() + got, want, &n, nullptr) == 0) {
            failure_ = FileFailure::ReadError;
            close();
            return 0;
        }
        if (n == 0)
            break;
        got += n;
    }
    return got;
}

std::optional<FileIdentity> IdentityOf(const std::string& path)
{
    const auto wide = widePath(path);
    if (!wide)
        return std::nullopt;
    // Opened for no access at all, only to ask for the volume and the file index;
    // FILE_FLAG_BACKUP_SEMANTICS lets a folder be asked too.
    const HANDLE handle = CreateFileW(wide->c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return std::nullopt;
    BY_HANDLE_FILE_INFORMATION info{};
    const bool known = GetFileInformationByHandle(handle, &info) != 0;
    CloseHandle(handle);
    if (!known)
        return std::nullopt;
    return FileIdentity{info.dwVolumeSerialNumber, join(info.nFileIndexHigh, info.nFileIndexLow)};
}

}  // namespace ortin
