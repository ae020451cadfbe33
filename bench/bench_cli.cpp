// ortin4report over 10,000 archive files: the whole-archive report of each, as the
// program makes it. The files are generated into a temporary folder first (not
// timed); then the program's own entry point runs with all of them at once, for each
// format, writing to a discarded stream or into an output folder (one file per input).

#include "cli_run.h"

#include "archive_layout.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <streambuf>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kFiles = 10000;

// A streambuf that forgets what it is given.
class NullBuffer : public std::streambuf {
protected:
    int overflow(int c) override { return c; }
    std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

// The readout of a device that has written `written` records of varied kinds.
std::vector<char> archiveBytes(std::size_t fileIndex)
{
    std::vector<char> bytes(ortin::kFileBytes, 0);
    const std::size_t written = 200 + fileIndex * 7 % 3000;
    const std::size_t first = written > ortin::kRingRecords ? written - ortin::kRingRecords : 0;
    for (std::size_t k = first; k < written; ++k) {
        const std::size_t at = k % ortin::kRingRecords * ortin::kRecordBytes;
        const std::size_t mix = k * 2654435761U + fileIndex;
        bytes[at + 0] = static_cast<char>(mix % 7 == 0 ? 50 + mix % 2 : mix % 40);
        bytes[at + 1] = static_cast<char>(mix % 256);
        bytes[at + 2] = static_cast<char>(k % 60);
        bytes[at + 3] = static_cast<char>(k / 60 % 60);
        bytes[at + 4] = static_cast<char>(k / 3600 % 24);
        bytes[at + 5] = static_cast<char>(1 + k / 86400 % 28);
        bytes[at + 6] = static_cast<char>(1 + fileIndex % 12);
        bytes[at + 7] = static_cast<char>(18 + fileIndex % 8);
    }
    const auto writeOffset = static_cast<std::uint32_t>(written % ortin::kRingRecords * ortin::kRecordBytes);
    for (std::size_t i = 0; i < 4; ++i)
        bytes[ortin::kWriteOffsetAt + i] = static_cast<char>(writeOffset >> (8 * i));
    return bytes;
}

struct Timing {
    double Wall = 0;  // seconds on the clock
    double Cpu = 0;   // processor seconds of the whole process, all threads
};

Timing timingOf(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, int& status)
{
    const std::clock_t cpuStart = std::clock();
    const auto start = std::chrono::steady_clock::now();
    status = ortin::cli::RunCli(args, out, err);
    Timing timing;
    timing.Wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    timing.Cpu = static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC;
    return timing;
}

}  // namespace

int main()
{
    std::string pattern = (fs::temp_directory_path() / "ortin-bench-cli-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        std::fprintf(stderr, "cannot make a temporary folder\n");
        return 1;
    }
    const fs::path dir = pattern;
    const fs::path inputs = dir / "in";
    const fs::path outputs = dir / "out";
    fs::create_directories(inputs);
    fs::create_directories(outputs);

    std::vector<std::string> files;
    files.reserve(kFiles);
    for (std::size_t i = 0; i < kFiles; ++i) {
        const fs::path path = inputs / ("arhiv" + std::to_string(i) + ".dat");
        const auto bytes = archiveBytes(i);
        std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        files.push_back(path.string());
    }

    NullBuffer nothing;
    std::ostream discard(&nothing);
    int status = 0;

    std::printf("ortin4report, %zu archive files, whole-archive documents (992 records each), %u processors:\n",
                kFiles, std::thread::hardware_concurrency());
    const auto runOnce = [&](const char* label, std::vector<std::string> args) {
        args.insert(args.end(), files.begin(), files.end());
        const Timing t = timingOf(args, discard, discard, status);
        std::printf("  %-38s %6.3f s (%4.0f us a file; processor time %6.3f s), status %d\n", label, t.Wall,
                    t.Wall * 1e6 / kFiles, t.Cpu, status);
    };
    runOnce("text report to a discarded stream:", {});
    runOnce("text report into an output folder:", {"-o", (outputs / "text").string() + "/"});
    runOnce("csv into an output folder:", {"--format", "csv", "-o", (outputs / "csv").string() + "/"});
    runOnce("json into an output folder:", {"--format", "json", "-o", (outputs / "json").string() + "/"});
    runOnce("--check to a discarded stream:", {"--check"});
    std::printf("  target: 10,000 files in 2 s or less; other work on the machine shows as wall time above\n"
                "  the processor time divided by the processors\n");

    std::error_code ignored;
    fs::remove_all(dir, ignored);
    return 0;
}
