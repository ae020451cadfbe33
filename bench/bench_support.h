#pragma once
// What the command-line benchmarks share: a stream that forgets what it is given, the
// run's own temporary folder, and series of readouts written into it.

#include "sample_series.h"

// Std
#include <cstdint>
#include <filesystem>
#include <streambuf>
#include <string>
#include <vector>

namespace ortin::bench {

// A streambuf that forgets what it is given.
class NullBuffer : public std::streambuf {
protected:
    int overflow(int c) override { return c; }
    std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

// A temporary folder made once for the whole run, its name starting with `prefix`; the
// benchmark removes it at the end.
std::filesystem::path WorkFolder(const std::string& prefix);

// The readouts of one device written as files into `folder` (made when missing):
// `readouts` of them, one every `hours` hours, about `perReadout` records apart, no pause.
struct SeriesFiles {
    std::vector<std::string> Files;
    std::vector<std::vector<std::uint8_t>> Bytes;
};
SeriesFiles WriteSeriesFiles(const std::filesystem::path& folder, int readouts, int perReadout, int hours = 24);

}  // namespace ortin::bench
