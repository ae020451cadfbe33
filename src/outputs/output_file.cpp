/*
 * Creates output files or takes the process's standard output, writes bytes through the system's
 * own calls, and turns system errors into a small set of WriteFailure reasons. An OutputFile
 * remembers its first failure and then writes nothing more, so the reason can still be asked for
 * later. OutputFileBuffer puts such a file behind a std::ostream, which itself knows only that it
 * failed; WriteFailureOf goes from the stream back to the file for the reason. Separately,
 * UniqueFileNames picks names that do not collide within one folder.
 */
#include "output_file.h"

// lib
#include "utf8_path.h"

// Std
#include <algorithm>
#include <filesystem>
#include <ostream>
#include <set>
#include <utility>

#ifdef _WIN32
// Windows
#include <windows.h>
#else
// POSIX
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace ortin {

namespace {

#ifdef _WIN32
WriteFailure failureOfError(DWORD error)
{
    switch (error) {
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return WriteFailure::DiskFull;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
    // A file that another program holds open or locked counts as one that may not be written.
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
        return WriteFailure::NoPermission;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_FILE_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
        return WriteFailure::NoFolder;
    case ERROR_DIRECTORY:
        return WriteFailure::NotAFolder;
    case ERROR_BROKEN_PIPE:
    case ERROR_NO_DATA:
    case ERROR_PIPE_NOT_CONNECTED:
        return WriteFailure::ClosedPipe;
    default:
        return WriteFailure::Other;
    }
}

// Windows says "path not found" both for a missing folder and for a file where a
// folder should be: the nearest part of the path that exists tells them apart.
WriteFailure missingFolderOf(const std::wstring& path)
{
    std::filesystem::path part(path);
    // Climbs from the parent folder towards the root and judges by the first part that exists. For
    // C:\a\b\c.txt where C:\a is a file, C:\a\b is not found, then C:\a has no directory
    // attribute, so the answer is NotAFolder. The root itself is not looked at: reaching it means
    // NoFolder.
    for (part = part.parent_path(); part.has_relative_path(); part = part.parent_path()) {
        const DWORD attributes = GetFileAttributesW(part.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES)
            return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? WriteFailure::NoFolder : WriteFailure::NotAFolder;
    }
    return WriteFailure::NoFolder;
}
#else
WriteFailure failureOfErrno(int error)
{
    switch (error) {
    case ENOSPC:
    case EDQUOT:
    // A quota or a file size limit that is reached counts as a full disk too.
    case EFBIG:
        return WriteFailure::DiskFull;
    case EACCES:
    case EPERM:
    case EROFS:
    case ETXTBSY:
        return WriteFailure::NoPermission;
    case ENOENT:
        return WriteFailure::NoFolder;
    case ENOTDIR:
        return WriteFailure::NotAFolder;
    case EISDIR:
        return WriteFailure::IsFolder;
    case EPIPE:
        return WriteFailure::ClosedPipe;
    default:
        return WriteFailure::Other;
    }
}
#endif

}  // namespace

// The source gives up ownership along with its handle, so its destructor closes nothing and the
// file is closed once.
OutputFile::OutputFile(OutputFile&& other) noexcept
    : failure_(other.failure_), owned_(std::exchange(other.owned_, false))
#ifdef _WIN32
    , handle_(std::exchange(other.handle_, nullptr))
#else
    , fd_(std::exchange(other.fd_, -1))
#endif
{
}

OutputFile& OutputFile::operator=(OutputFile&& other) noexcept
{
    // Without this test a self-move would close the object's own file. For any other source, the
    // file held so far must be closed before its handle is overwritten, or it would leak.
    if (this != &other) {
        close();
        failure_ = other.failure_;
        owned_ = std::exchange(other.owned_, false);
#ifdef _WIN32
        handle_ = std::exchange(other.handle_, nullptr);
#else
        fd_ = std::exchange(other.fd_, -1);
#endif
    }
    return *this;
}

OutputFile::~OutputFile() { close(); }

#ifdef _WIN32
OutputFile OutputFile::create(const std::string& path)
{
    OutputFile file;
    const std::wstring wide = PathFromUtf8(path).wstring();
    // Others may read the file while it is being written, but not open it for writing.
    const HANDLE handle = CreateFileW(wide.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        // Taken before the next system call, which may replace the thread's last error.
        const DWORD error = GetLastError();
        const DWORD attributes = GetFileAttributesW(wide.c_str());
        // Opening a folder for writing is refused as access denied, which alone would read as
        // NoPermission; the attributes show the real reason.
        const bool folder = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        file.failure_ = folder ? WriteFailure::IsFolder : failureOfError(error);
        if (file.failure_ == WriteFailure::NoFolder)
            file.failure_ = missingFolderOf(wide);
        return file;
    }
    file.handle_ = handle;
    file.owned_ = true;
    return file;
}

OutputFile OutputFile::standardOutput()
{
    OutputFile file;
    const HANDLE handle = GetStdHandle(STD_OUTPUT_HANDLE);
    if (handle == INVALID_HANDLE_VALUE || handle == nullptr)
        file.failure_ = WriteFailure::ClosedPipe;  // none given: as if nobody reads it
    // owned_ stays false, so close() forgets this handle without closing it.
    file.handle_ = handle;
    return file;
}

WriteFailure OutputFile::write(std::string_view bytes)
{
    while (failure_ == WriteFailure::None && !bytes.empty()) {
        // WriteFile takes a 32-bit count, so a larger size would be cut; 3 GiB goes out in pieces
        // of at most 1 GiB.
        const auto piece = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1U << 30));
        DWORD written = 0;
        // Success with zero bytes written is made a failure, since the loop would otherwise repeat
        // the same piece forever.
        if (WriteFile(static_cast<HANDLE>(handle_), bytes.data(), piece, &written, nullptr) == 0)
            failure_ = failureOfError(GetLastError());
        else if (written == 0)
            failure_ = WriteFailure::Other;
        bytes.remove_prefix(written);
    }
    return failure_;
}

void OutputFile::close()
{
    if (owned_ && handle_ != nullptr)
        CloseHandle(static_cast<HANDLE>(handle_));
    handle_ = nullptr;
    owned_ = false;
}
#else
OutputFile OutputFile::create(const std::string& path)
{
    OutputFile file;
    // The mode is narrowed by the process's umask, and O_CLOEXEC keeps the descriptor out of
    // programs started by exec.
    file.fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOCTTY | O_CLOEXEC, 0666);
    if (file.fd_ < 0)
        file.failure_ = failureOfErrno(errno);
    else
        file.owned_ = true;
    return file;
}

OutputFile OutputFile::standardOutput()
{
    OutputFile file;
    file.fd_ = STDOUT_FILENO;
    return file;
}

WriteFailure OutputFile::write(std::string_view bytes)
{
    while (failure_ == WriteFailure::None && !bytes.empty()) {
        const ssize_t written = ::write(fd_, bytes.data(), bytes.size());
        if (written < 0) {
            // An interrupted call wrote nothing and is tried again with the same bytes. Any other
            // error ends the loop through failure_. Both skip remove_prefix, where -1 would become
            // a huge length.
            if (errno != EINTR)
                failure_ = failureOfErrno(errno);
            continue;
        }
        // After a short write the rest goes next: if 4 of 10 bytes were taken, the next call gets
        // 6.
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return failure_;
}

void OutputFile::close()
{
    if (owned_ && fd_ >= 0)
        ::close(fd_);
    // Resetting both fields makes a second close() harmless; failure_ is kept.
    fd_ = -1;
    owned_ = false;
}
#endif

// Reports all or nothing: a count below the one asked for makes the stream set its badbit, even if
// some bytes went out.
std::streamsize OutputFileBuffer::xsputn(const char* bytes, std::streamsize count)
{
    if (file_.write(std::string_view(bytes, static_cast<std::size_t>(count))) != WriteFailure::None)
        return 0;
    return count;
}

// No put area is ever set, so each single character put into the stream arrives here. An eof
// argument carries no character and must be answered with something other than eof, which would
// mean failure.
OutputFileBuffer::int_type OutputFileBuffer::overflow(int_type c)
{
    if (traits_type::eq_int_type(c, traits_type::eof()))
        return traits_type::not_eof(c);
    const char byte = traits_type::to_char_type(c);
    return file_.write(std::string_view(&byte, 1)) == WriteFailure::None ? c : traits_type::eof();
}

WriteFailure WriteFailureOf(const std::ostream& out)
{
    // Meant for a stream that has failed: if its file has no failure, the cause lies elsewhere and
    // the answer is Other, not None.
    if (const auto* buffer = dynamic_cast<const OutputFileBuffer*>(out.rdbuf()))
        return buffer->file().failure() == WriteFailure::None ? WriteFailure::Other : buffer->file().failure();
    if (const auto* buffer = dynamic_cast<const ForwardingBuffer*>(out.rdbuf()))
        return WriteFailureOf(buffer->target());
    return WriteFailure::Other;
}

WriteFailure WriteFailureOf(const std::error_code& error)
{
    if (error == std::errc::no_space_on_device)
        return WriteFailure::DiskFull;
    if (error == std::errc::permission_denied || error == std::errc::operation_not_permitted
        || error == std::errc::read_only_file_system)
        return WriteFailure::NoPermission;
    if (error == std::errc::no_such_file_or_directory)
        return WriteFailure::NoFolder;
    // file_exists means that something other than a folder already has the name the folder was to
    // get.
    if (error == std::errc::not_a_directory || error == std::errc::file_exists)
        return WriteFailure::NotAFolder;
    return WriteFailure::Other;
}

WriteFailure WriteProgramText(std::ostream& out, std::string_view text)
{
    out << text;
    // Text may still wait in the stream's buffer; flushing brings a write error out before the
    // stream is tested.
    out.flush();
    if (out)
        return WriteFailure::None;
    const WriteFailure failure = WriteFailureOf(out);
    return failure == WriteFailure::ClosedPipe ? WriteFailure::None : failure;
}

namespace {

#ifdef _WIN32
// A file name as Windows compares names in a folder, where "Log.txt" and "log.txt" are
// one file: its UTF-16 form in upper case, as NTFS matches names.
std::wstring nameKey(const std::string& name)
{
    std::wstring wide = PathFromUtf8(name).wstring();
    if (!wide.empty())
        CharUpperBuffW(wide.data(), static_cast<DWORD>(wide.size()));
    return wide;
}
#else
// Compared byte for byte here, so "Log.txt" and "log.txt" remain two names.
const std::string& nameKey(const std::string& name) { return name; }
#endif

}  // namespace

std::vector<std::string> UniqueFileNames(const std::vector<OwnFileName>& own)
{
#ifdef _WIN32
    std::set<std::wstring> taken;
#else
    std::set<std::string> taken;
#endif
    // First every output whose own name no earlier output has, then the others, each
    // with the first number whose name is still free.
    std::vector<std::string> names(own.size());
    for (std::size_t i = 0; i < own.size(); ++i) {
        std::string name = own[i].Stem + own[i].Extension;
        if (taken.insert(nameKey(name)).second)
            names[i] = std::move(name);
    }
    for (std::size_t i = 0; i < own.size(); ++i) {
        // Empty marks an output still without a name. One whose stem and extension are both empty
        // also comes here and becomes "-2".
        if (!names[i].empty())
            continue;
        std::string name;
        // The empty name forces the first try, and a successful insert both ends the loop and
        // reserves the name. Three outputs "a.txt" give "a.txt", "a-2.txt" and "a-3.txt": the
        // third finds "a-2.txt" taken.
        for (int n = 2; name.empty() || !taken.insert(nameKey(name)).second; ++n)
            name = own[i].Stem + "-" + std::to_string(n) + own[i].Extension;
        names[i] = std::move(name);
    }
    return names;
}

}  // namespace ortin
