#pragma once
// Paths that name something other than a regular file, in each system's own form.

#include <filesystem>
#include <string>

namespace ortin::test {

// A character device that is always there: "/dev/null", on Windows "NUL".
std::string DevicePath();

// A named pipe that nobody writes to, there while the object lives: a FIFO in
// `folder`, or on Windows a pipe of the pipe namespace ("\\.\pipe\...").
class NamedPipe {
public:
    explicit NamedPipe(const std::filesystem::path& folder);
    ~NamedPipe();
    NamedPipe(const NamedPipe&) = delete;
    NamedPipe& operator=(const NamedPipe&) = delete;

    const std::string& path() const { return path_; }

private:
    std::string path_;
    void* handle_ = nullptr;  // Windows: the server end, which keeps the pipe there
};

}  // namespace ortin::test
