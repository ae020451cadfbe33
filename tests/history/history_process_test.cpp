// ortin4history as processes: killed in the middle of an add, or adding to one store
// at the same time as another, it never leaves a readout half stored and never
// stores one twice.

#include "history_fixtures.h"

// lib
#include <gtest/gtest.h>

// Std
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <thread>

// POSIX
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace ortin::test {
namespace {

// A running ortin4history; its standard output is read through a pipe.
class Program {
public:
    explicit Program(const std::vector<std::string>& args)
    {
        std::vector<std::string> argv = {ORTIN4HISTORY_PATH};
        argv.insert(argv.end(), args.begin(), args.end());
        std::vector<char*> pointers;
        for (auto& arg : argv)
            pointers.push_back(arg.data());
        pointers.push_back(nullptr);
        int ends[2];
        if (::pipe(ends) != 0)
            throw std::runtime_error("pipe");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, ends[1], 1);
        posix_spawn_file_actions_addclose(&actions, ends[0]);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        const int spawned = posix_spawn(&pid_, argv[0].c_str(), &actions, nullptr, pointers.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(ends[1]);
        if (spawned != 0)
            throw std::runtime_error("posix_spawn");
        out_ = ::fdopen(ends[0], "r");
    }
    ~Program()
    {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            wait();
        }
        if (out_ != nullptr)
            std::fclose(out_);
    }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // The next line of its output; false at the end.
    bool readLine(std::string& line)
    {
        line.clear();
        for (int c; (c = std::fgetc(out_)) != EOF;) {
            if (c == '\n')
                return true;
            line += static_cast<char>(c);
        }
        return !line.empty();
    }
    std::string readAll()
    {
        std::string all;
        for (std::string line; readLine(line);)
            all += line + "\n";
        return all;
    }
    void kill() { ::kill(pid_, SIGKILL); }
    // Stops reading its output, as `head` does once it has its lines.
    void closeOutput()
    {
        std::fclose(out_);
        out_ = nullptr;
    }
    // The exit status, or -1 when it was killed.
    int wait()
    {
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t pid_ = -1;
    FILE* out_ = nullptr;
};

struct Output {
    int Status = -1;
    std::string Text;
};

Output run(const std::vector<std::string>& args)
{
    Program program(args);
    Output output;
    output.Text = program.readAll();
    output.Status = program.wait();
    return output;
}

// readouts --format csv without the moment each readout was added.
std::string readoutsWithoutTimes(const std::string& store, const std::string& site)
{
    const std::string csv = run({"--store", store, "readouts", "--site", site, "--format", "csv"}).Text;
    std::string out;
    std::size_t start = 0;
    while (start < csv.size()) {
        const std::size_t end = csv.find('\n', start);
        std::string line = csv.substr(start, end - start);
        // site,readout,sha256,file_name,file_bytes,added_at,...: the sixth field goes.
        std::size_t field = 0;
        std::size_t at = 0;
        for (; field < 5 && at != std::string::npos; ++field)
            at = line.find(',', at + 1);
        const std::size_t next = line.find(',', at + 1);
        if (at != std::string::npos && next != std::string::npos)
            line.erase(at, next - at);
        out += line + "\n";
        start = end == std::string::npos ? csv.size() : end + 1;
    }
    return out;
}

// What a store holds of a site, as a script reads it.
std::string storeContent(const std::string& store, const std::string& site)
{
    return run({"--store", store, "report", "--site", site, "--format", "csv"}).Text + readoutsWithoutTimes(store, site);
}

// Readouts of one device: a ring and some records more each time, with a gap.
std::vector<std::string> writeSeries(const TempFolder& folder, std::size_t count, const std::string& prefix = "r")
{
    std::vector<std::string> paths;
    std::size_t written = 1200;
    for (std::size_t k = 0; k < count; ++k) {
        written += k == count / 2 ? 1500 : 130 + k % 7 * 20;
        paths.push_back(folder.file(prefix + std::to_string(k) + ".dat"));
        WriteFile(paths.back(), DeviceFile(written));
    }
    return paths;
}

std::vector<std::string> addArgs(const std::string& store, const std::string& site, const std::vector<std::string>& files)
{
    std::vector<std::string> args = {"--store", store, "add", "--site", site};
    args.insert(args.end(), files.begin(), files.end());
    return args;
}

class KilledAdd : public ::testing::TestWithParam<int> {};

TEST_P(KilledAdd, LeavesWholeReadoutsAndTheSameAddCompletesTheStore)
{
    TempFolder folder;
    auto files = writeSeries(folder, 40);
    std::mt19937 shuffle(7);
    std::shuffle(files.begin(), files.end(), shuffle);
    const std::string reference = folder.file("reference.sqlite");
    ASSERT_EQ(run(addArgs(reference, "S", files)).Status, 0);

    const std::string store = folder.file("killed.sqlite");
    {
        Program adding(addArgs(store, "S", files));
        // Killed after this many readouts were reported, then a random moment later.
        std::string line;
        for (int reported = 0; reported < GetParam() && adding.readLine(line);)
            ++reported;
        std::mt19937 delay(static_cast<unsigned>(GetParam()));
        std::this_thread::sleep_for(std::chrono::microseconds(delay() % 3000));
        adding.kill();
        EXPECT_EQ(adding.wait(), -1) << "the add ended before it was killed";
    }
    if (std::filesystem::exists(store)) {
        // Killed before its first readout was in, it may leave a database without a
        // schema: that reads as no store yet (status 6).
        const auto verify = run({"--store", store, "verify"});
        EXPECT_TRUE(verify.Status == 0 || (GetParam() == 0 && verify.Status == 6)) << verify.Text;
    }
    const auto again = run(addArgs(store, "S", files));
    EXPECT_EQ(again.Status, 0);
    EXPECT_EQ(storeContent(store, "S"), storeContent(reference, "S"));
    EXPECT_EQ(run({"--store", store, "verify"}).Status, 0);
}

INSTANTIATE_TEST_SUITE_P(AfterReadouts, KilledAdd, ::testing::Values(0, 1, 5, 19, 33));

TEST(ConcurrentAdds, TwoProcessesAddingTheSameReadoutsStoreEachOnce)
{
    TempFolder folder;
    const auto files = writeSeries(folder, 30);
    const std::string reference = folder.file("reference.sqlite");
    ASSERT_EQ(run(addArgs(reference, "S", files)).Status, 0);

    const std::string store = folder.file("shared.sqlite");
    // The store exists before both start, as on a workstation that used it before.
    ASSERT_EQ(run(addArgs(store, "S", {files[0]})).Status, 0);
    auto reversed = files;
    std::reverse(reversed.begin(), reversed.end());
    Program first(addArgs(store, "S", files));
    Program second(addArgs(store, "S", reversed));
    first.readAll();
    second.readAll();
    EXPECT_EQ(first.wait(), 0);
    EXPECT_EQ(second.wait(), 0);
    EXPECT_EQ(storeContent(store, "S"), storeContent(reference, "S"));
    EXPECT_EQ(run({"--store", store, "verify"}).Status, 0);
}

TEST(ConcurrentAdds, TwoSitesAtOnceAndAReaderThatSeesOnlyWholeReadouts)
{
    TempFolder folder;
    const auto one = writeSeries(folder, 30, "a");
    const auto two = writeSeries(folder, 30, "b");
    const std::string store = folder.file("shared.sqlite");
    ASSERT_EQ(run(addArgs(store, "Init", {one[0]})).Status, 0);
    Program first(addArgs(store, "A", one));
    Program second(addArgs(store, "B", two));
    // verify compares every site's history with a fresh merge of its readouts: a half
    // stored readout would show there.
    int checks = 0;
    for (; checks < 200; ++checks) {
        const auto verify = run({"--store", store, "verify"});
        ASSERT_EQ(verify.Status, 0) << verify.Text;
        if (checks >= 3 && ::waitpid(-1, nullptr, WNOHANG) != 0)
            break;
    }
    first.readAll();
    second.readAll();
    first.wait();
    second.wait();

    const std::string reference = folder.file("reference.sqlite");
    run(addArgs(reference, "A", one));
    run(addArgs(reference, "B", two));
    EXPECT_EQ(storeContent(store, "A"), storeContent(reference, "A"));
    EXPECT_EQ(storeContent(store, "B"), storeContent(reference, "B"));
}

TEST(ClosedOutput, AReaderThatStopsEarlyEndsTheReportQuietly)
{
    TempFolder folder;
    const std::string store = folder.file("s.sqlite");
    ASSERT_EQ(run(addArgs(store, "S", writeSeries(folder, 20))).Status, 0);
    for (const char* format : {"text", "csv", "json"}) {
        Program report({"--store", store, "report", "--site", "S", "--format", format});
        std::string line;
        report.readLine(line);
        report.closeOutput();
        EXPECT_EQ(report.wait(), 0) << format;
    }
}

}  // namespace
}  // namespace ortin::test
