#pragma once
// Writing archive files: for the sample generator, the benchmarks and the tests, which
// make archives to be read. The programs that document archives never call this; they
// only read (file_access.h). The bytes of an archive come from ArchiveImage::toFileBytes.

// Std
#include <cstdint>
#include <span>
#include <string>

namespace ortin {

// Writes `bytes` to the file at `path` (native path bytes; UTF-8 text on Windows), made
// afresh or replaced whole (a longer file is cut to `bytes`). False when the file cannot
// be made or not all of the bytes were written; the file may then hold part of them.
bool WriteArchiveFile(const std::string& path, std::span<const std::uint8_t> bytes);

}  // namespace ortin
