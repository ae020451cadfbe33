// The installed program itself: its exit status for each kind of outcome.

#include "cli_fixtures.h"
#include "utf8_path.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;
#endif

namespace ortin::cli::test {
namespace {

using ortin::test::ArchiveBuilder;
using ortin::test::CaseName;
using ortin::test::PrintTo;
using ortin::test::TempArchiveFile;

enum class Output {
    Discarded,
    ClosedPipe,  // a pipe that nobody reads
    FullDisk,    // a device where every write fails for want of room (not on Windows)
};

// Runs the program with `input` (a path) as its standard input, its output thrown
// away or written into `output`, its error stream into the file `errors`; its exit
// status, or -1.
#ifdef _WIN32
int runProgram(const std::vector<std::string>& args, const std::string& input, Output output,
               const std::string& errors)
{
    // One command line, each argument in double quotes (the test's arguments hold no
    // quotes and end in no backslash), as UTF-16.
    std::string line = std::string("\"") + ORTIN4REPORT_PATH + "\"";
    for (const auto& arg : args)
        line += " \"" + arg + "\"";
    std::wstring wide = PathFromUtf8(line).wstring();

    SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    const HANDLE in = CreateFileW(PathFromUtf8(input).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  &inherited, OPEN_EXISTING, 0, nullptr);
    const HANDLE nul = CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited,
                                   OPEN_EXISTING, 0, nullptr);
    const HANDLE errorFile = CreateFileW(PathFromUtf8(errors).c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherited,
                                         CREATE_ALWAYS, 0, nullptr);
    HANDLE out = nul;
    HANDLE pipeRead = nullptr;
    HANDLE pipeWrite = nullptr;
    if (output == Output::ClosedPipe && CreatePipe(&pipeRead, &pipeWrite, &inherited, 0)) {
        CloseHandle(pipeRead);  // nobody reads: the first write fails
        out = pipeWrite;
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = in;
    startup.hStdOutput = out;
    startup.hStdError = errorFile;
    PROCESS_INFORMATION process{};
    const BOOL started = CreateProcessW(nullptr, wide.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                                        &startup, &process);
    CloseHandle(in);
    CloseHandle(nul);
    CloseHandle(errorFile);
    if (pipeWrite != nullptr)
        CloseHandle(pipeWrite);
    if (!started)
        return -1;
    DWORD status = 0;
    const bool ended = WaitForSingleObject(process.hProcess, INFINITE) == WAIT_OBJECT_0
        && GetExitCodeProcess(process.hProcess, &status);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return ended ? static_cast<int>(status) : -1;
}
#else
int runProgram(const std::vector<std::string>& args, const std::string& input, Output output,
               const std::string& errors)
{
    std::vector<std::string> argv = {ORTIN4REPORT_PATH};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> pointers;
    for (auto& arg : argv)
        pointers.push_back(arg.data());
    pointers.push_back(nullptr);

    int pipeEnds[2] = {-1, -1};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, input.c_str(), O_RDONLY, 0);
    if (output == Output::ClosedPipe && ::pipe(pipeEnds) == 0) {
        posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
    } else {
        posix_spawn_file_actions_addopen(&actions, 1, output == Output::FullDisk ? "/dev/full" : "/dev/null",
                                         O_WRONLY, 0);
    }
    posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (pipeEnds[0] >= 0)
        ::close(pipeEnds[0]);  // nobody reads: the first write fails
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0].c_str(), &actions, nullptr, pointers.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (pipeEnds[1] >= 0)
        ::close(pipeEnds[1]);
    if (spawned != 0)
        return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

#endif

struct StatusCase {
    const char* name;
    std::vector<std::string> args;  // "A": a sound archive, "M": a missing one, "X": a damaged one,
                                    // "E": one without events of entry 7, "N": a path in a missing folder
    int status;
    Output output = Output::Discarded;
    std::string errors = "*";       // what the error stream holds; "*": anything
    const char* input = nullptr;    // standard input: this device, or the sound archive
};

class ExitStatus : public ::testing::TestWithParam<StatusCase> {};

TEST_P(ExitStatus, TellsTheOutcome)
{
    const TempArchiveFile sound(DeviceReadout(1500), "sound.dat");
    const TempArchiveFile damaged(ArchiveBuilder().fillAll().writeOffset(3).bytes(), "damaged.dat");
    const TempArchiveFile mixed(MixedArchive(), "mixed.dat");
    std::vector<std::string> args = GetParam().args;
    for (auto& arg : args) {
        if (arg == "A")
            arg = sound.pathString();
        else if (arg == "M")
            arg = (sound.path().parent_path() / "missing.dat").string();
        else if (arg == "X")
            arg = damaged.pathString();
        else if (arg == "E")
            arg = mixed.pathString();
        else if (arg == "N")
            arg = (sound.path().parent_path() / "missing" / "out.txt").string();
    }
    const std::string errors = Utf8OfPath(sound.path().parent_path() / "errors.txt");
    const std::string input = GetParam().input ? GetParam().input : sound.pathString();
    EXPECT_EQ(runProgram(args, input, GetParam().output, errors), GetParam().status);
    if (GetParam().errors != "*") {
        EXPECT_EQ(ReadFileText(errors), GetParam().errors);
    }
}

const StatusCase kStatusCases[] = {
    {"report", {"A"}, 0},
    {"help", {"--help"}, 0},
    {"missing_file", {"M", "A"}, 1},
    {"usage_error", {"--block", "0", "A"}, 2},
    {"damage_found", {"--check", "A", "X"}, 3},
    {"nothing_found", {"--entry", "7", "E"}, 4},
    {"failure_outranks_nothing_found", {"--entry", "7", "E", "M"}, 1},
    {"standard_input", {"--check", "-"}, 0},
    {"output_folder_missing", {"-o", "N", "A"}, 5},
    // A closed standard output is its reader having finished: no message, no status of its own.
    {"closed_pipe", {"A", "A"}, 0, Output::ClosedPipe, ""},
    {"closed_pipe_csv", {"--format", "csv", "A", "A"}, 0, Output::ClosedPipe, ""},
    {"closed_pipe_after_a_failed_file", {"M", "A"}, 1, Output::ClosedPipe},
    {"closed_pipe_help", {"--help"}, 0, Output::ClosedPipe, ""},
#ifndef _WIN32
    {"report_to_a_full_disk", {"A"}, 5, Output::FullDisk,
     "ortin4report: стандартный вывод: не удается записать: диск заполнен\n"},
    {"help_to_a_full_disk", {"--help"}, 5, Output::FullDisk},
    {"version_to_a_full_disk", {"--version"}, 5, Output::FullDisk},
    // -o naming the closed pipe: a file that cannot be written.
    {"output_file_is_a_closed_pipe", {"-o", "/dev/stdout", "A", "A"}, 5, Output::ClosedPipe,
     "ortin4report: /dev/stdout: не удается записать: канал закрыт\n"},
    {"endless_standard_input", {"-"}, 0, Output::Discarded, "", "/dev/zero"},
#endif
};

INSTANTIATE_TEST_SUITE_P(Runs, ExitStatus, ::testing::ValuesIn(kStatusCases), CaseName);

}  // namespace
}  // namespace ortin::cli::test
