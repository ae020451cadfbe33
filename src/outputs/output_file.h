#pragma once
// The files the command-line programs write, and their standard output, written
// through the system's own calls, so that a failed write tells why; the names of the
// files of an output folder. Two sides in one file: POSIX and Windows (a path is UTF-8
// there, see utf8_path.h).

// Std
#include <cstddef>
#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace ortin {

enum class WriteFailure {
    None,
    DiskFull,      // no room left on the disk
    NoPermission,  // no right to create or write the file, a read-only file or disk
    NoFolder,      // a folder on the path is missing
    IsFolder,      // the path names a folder
    NotAFolder,    // a file stands where a folder of the path should be
    ClosedPipe,    // the reader of a pipe has gone
    Other,         // any other error of the system
};

// An output file created by the run, or the process's standard output. Move-only.
class OutputFile {
public:
    // The file at `path` created, or emptied when it exists; failure() says why not.
    static OutputFile create(const std::string& path);
    // The process's standard output, which stays open when this object goes.
    static OutputFile standardOutput();

    OutputFile(OutputFile&& other) noexcept;
    OutputFile& operator=(OutputFile&& other) noexcept;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    ~OutputFile();

    // None while all is well; else why the file could not be created or the last
    // write failed.
    WriteFailure failure() const { return failure_; }

    // Writes all of `bytes`, retrying short writes; returns failure(). After a failure
    // nothing more is written.
    WriteFailure write(std::string_view bytes);

private:
    OutputFile() = default;
    void close();

    WriteFailure failure_ = WriteFailure::None;
    bool owned_ = false;  // created here, so closed here
#ifdef _WIN32
    void* handle_ = nullptr;  // a HANDLE
#else
    int fd_ = -1;
#endif
};

// A std::ostream's buffer that writes straight into an OutputFile, unbuffered: for the
// process's standard output, so that the run can ask why a write failed.
class OutputFileBuffer : public std::streambuf {
public:
    explicit OutputFileBuffer(OutputFile& file) : file_(file) {}
    const OutputFile& file() const { return file_; }

protected:
    std::streamsize xsputn(const char* bytes, std::streamsize count) override;
    int_type overflow(int_type c) override;

private:
    OutputFile& file_;
};

// A stream buffer that passes what it is given on to another stream (changed on the
// way, say): a write into it fails when that stream's write fails, for its reason.
class ForwardingBuffer : public std::streambuf {
public:
    virtual const std::ostream& target() const = 0;
};

// Why a write into `out` failed: the failure of its OutputFileBuffer's file, or of the
// stream its ForwardingBuffer passes on to; Other for any other stream (it does not say).
WriteFailure WriteFailureOf(const std::ostream& out);

// The failure that a file system error stands for (creating an output folder).
WriteFailure WriteFailureOf(const std::error_code& error);

// Writes `text`, a program's --help or --version, to `out`, its standard output, and
// flushes it. None when it was written, and when its reader has gone (a closed pipe:
// the reader took what it wanted, which is no failure of the program); else why it
// could not be written (a full disk), which the program says and ends with status 5.
WriteFailure WriteProgramText(std::ostream& out, std::string_view text);

// An output file's own name: what comes before its extension, and the extension.
struct OwnFileName {
    std::string Stem;       // "a"
    std::string Extension;  // ".txt", ".check.json"; may be empty
};

// Names for files of one folder, one for each own name in `own` (each output's, in
// order), no two the same: each output gets its own name unless an earlier one has it;
// such an output gets the first of "-2", "-3", ... after its stem that gives a name no
// output has as its own and none was given before ("a.txt a.txt a-2.txt" give "a.txt
// a-3.txt a-2.txt"), so that a numbered file is never taken for the output of that
// name. On Windows names that differ only in letter case are the same name, as they
// would be the same file.
std::vector<std::string> UniqueFileNames(const std::vector<OwnFileName>& own);

}  // namespace ortin
