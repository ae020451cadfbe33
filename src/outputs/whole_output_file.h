#pragma once
// An output file that appears whole or not at all: written under a temporary name
// beside it and renamed over its name once whole, so that a failed run (a full disk,
// a stopped write) leaves neither a truncated file nor the one it would have replaced
// half written.

#include "output_file.h"

// Std
#include <optional>
#include <string>
#include <string_view>

namespace ortin {

class WholeOutputFile {
public:
    // The file for `path`, under a temporary name in its folder; failure() says why it
    // could not be made (the failures of OutputFile::create, IsFolder for a folder).
    // A path that names something other than a file (a device such as /dev/full or
    // /dev/stdout, a pipe) is written straight, as OutputFile does.
    static WholeOutputFile create(const std::string& path);

    WholeOutputFile(WholeOutputFile&& other) noexcept;
    WholeOutputFile& operator=(WholeOutputFile&& other) noexcept;
    WholeOutputFile(const WholeOutputFile&) = delete;
    WholeOutputFile& operator=(const WholeOutputFile&) = delete;
    // Without a commit the temporary file is removed: nothing of it stays.
    ~WholeOutputFile();

    WriteFailure failure() const
    {
        return failure_ != WriteFailure::None || !file_ ? failure_ : file_->failure();
    }
    // Writes all of `bytes` (OutputFile::write); returns failure().
    WriteFailure write(std::string_view bytes);
    // Puts the file under its name, in place of a file that had it (whose permissions
    // it takes); returns failure(). After a failure nothing is put in place.
    WriteFailure commit();

private:
    WholeOutputFile(OutputFile file, std::string path, std::optional<std::string> temporary);
    void discard();

    std::optional<OutputFile> file_;  // none once closed
    std::string path_;
    std::optional<std::string> temporary_;  // none: written straight, or put in place
    WriteFailure failure_ = WriteFailure::None;
};

}  // namespace ortin
