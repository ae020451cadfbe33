/*
 * Supplies a device path and a named pipe through the system's own calls, one implementation for
 * Windows and one for POSIX. The pipe is made in the constructor, which throws on failure, and
 * goes with the object.
 */
#include "special_files.h"

#include <stdexcept>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace ortin::test {

#ifdef _WIN32

std::string DevicePath() { return "NUL"; }

// The folder is not used here. The process id keeps test processes running side by side apart;
// within one process the name is fixed and allows one instance, so a second object throws while
// the first lives.
NamedPipe::NamedPipe(const std::filesystem::path&)
    : path_("\\\\.\\pipe\\ortin-test-" + std::to_string(GetCurrentProcessId()))
{
    // Widening char by char is enough because the name is plain ASCII.
    const std::wstring wide(path_.begin(), path_.end());
    const HANDLE pipe = CreateNamedPipeW(wide.c_str(), PIPE_ACCESS_INBOUND, PIPE_TYPE_BYTE | PIPE_WAIT, 1, 0, 0, 0,
                                         nullptr);
    if (pipe == INVALID_HANDLE_VALUE)
        throw std::runtime_error("cannot make a named pipe");
    handle_ = pipe;
}

NamedPipe::~NamedPipe() { CloseHandle(static_cast<HANDLE>(handle_)); }

#else

std::string DevicePath() { return "/dev/null"; }

// mkfifo() fails on an existing name, so a folder can hold one of these at a time.
NamedPipe::NamedPipe(const std::filesystem::path& folder) : path_((folder / "pipe.dat").string())
{
    if (::mkfifo(path_.c_str(), 0600) != 0)
        throw std::runtime_error("cannot make a FIFO");
}

NamedPipe::~NamedPipe() { ::unlink(path_.c_str()); }

#endif

}  // namespace ortin::test
