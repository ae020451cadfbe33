/*
 * Writes output under a random sibling name and renames it over the target on commit. While
 * temporary_ is set the bytes are provisional and discard() deletes them; when it is empty,
 * discard() does nothing. Closing file_ loses its state, so failure() is copied into failure_
 * before each reset.
 */
#include "whole_output_file.h"

// lib
#include "utf8_path.h"

// Std
#include <filesystem>
#include <random>
#include <system_error>
#include <utility>

namespace ortin {

namespace {

namespace fs = std::filesystem;

// "NAME.part-1a2b3c4d" beside `path`: its folder, so that the rename stays on one disk.
std::string temporaryNameFor(const std::string& path)
{
    static constexpr char kHex[] = "0123456789abcdef";
    std::random_device random;
    std::string name = path + ".part-";
    // Takes the low four bits first, so 0x1a2b3c4d is written as "d4c3b2a1".
    for (unsigned value = random(), i = 0; i < 8; ++i, value >>= 4)
        name += kHex[value & 0xF];
    return name;
}

}  // namespace

WholeOutputFile::WholeOutputFile(OutputFile file, std::string path, std::optional<std::string> temporary)
    : file_(std::move(file)), path_(std::move(path)), temporary_(std::move(temporary))
{
}

WholeOutputFile WholeOutputFile::create(const std::string& path)
{
    std::error_code error;
    const fs::file_status status = fs::status(PathFromUtf8(path), error);
    if (fs::exists(status) && !fs::is_regular_file(status)) {
        // A folder cannot be replaced by a file; a device or a pipe is written into.
        OutputFile file = OutputFile::create(path);
        WholeOutputFile whole(std::move(file), path, std::nullopt);
        // failure() prefers failure_, so this overrides whatever reason OutputFile gave.
        if (fs::is_directory(status))
            whole.failure_ = WriteFailure::IsFolder;
        return whole;
    }
    std::string temporary = temporaryNameFor(path);
    OutputFile file = OutputFile::create(temporary);
    // If the temporary could not be made, temporary_ stays empty, so discard() removes nothing,
    // and file_ carries the reason.
    const bool made = file.failure() == WriteFailure::None;
    return WholeOutputFile(std::move(file), path, made ? std::optional<std::string>(std::move(temporary)) : std::nullopt);
}

// A moved-from optional still holds a value, so temporary_ is exchanged for an empty one;
// otherwise the destructor of `other` would also attempt a removal.
WholeOutputFile::WholeOutputFile(WholeOutputFile&& other) noexcept
    : file_(std::move(other.file_)), path_(std::move(other.path_)), temporary_(std::exchange(other.temporary_, {})),
      failure_(other.failure_)
{
}

WholeOutputFile& WholeOutputFile::operator=(WholeOutputFile&& other) noexcept
{
    if (this != &other) {
        discard();
        file_ = std::move(other.file_);
        path_ = std::move(other.path_);
        temporary_ = std::exchange(other.temporary_, {});
        failure_ = other.failure_;
    }
    return *this;
}

WholeOutputFile::~WholeOutputFile() { discard(); }

void WholeOutputFile::discard()
{
    if (!temporary_)
        return;
    // Closed first (its failure kept): a file still open cannot be removed on every system.
    failure_ = failure();
    file_.reset();
    std::error_code ignored;
    fs::remove(PathFromUtf8(*temporary_), ignored);
    temporary_.reset();
}

WriteFailure WholeOutputFile::write(std::string_view bytes)
{
    if (failure() != WriteFailure::None || !file_)
        return failure();
    return file_->write(bytes);
}

WriteFailure WholeOutputFile::commit()
{
    // A file written straight has nothing to rename: discard() does nothing and the result is that
    // of its writes.
    if (failure() != WriteFailure::None || !temporary_) {
        discard();
        return failure();
    }
    const fs::path temporary = PathFromUtf8(*temporary_);
    const fs::path target = PathFromUtf8(path_);
    std::error_code error;
    const fs::file_status replaced = fs::status(target, error);
    failure_ = failure();
    file_.reset();
    // Done before the rename, so the target does not appear with other permissions first; the
    // rename then sets `error` anew.
    if (fs::is_regular_file(replaced))
        fs::permissions(temporary, replaced.permissions(), error);
    fs::rename(temporary, target, error);
    if (error) {
        // Set before discard(), which re-reads failure() and so keeps this reason.
        failure_ = WriteFailureOf(error);
        discard();
        return failure_;
    }
    // Cleared so that the destructor does not try to remove the old name.
    temporary_.reset();
    return WriteFailure::None;
}

}  // namespace ortin
