// ortin4doc started where there is no display to show its window on: it says so in
// Russian on standard error and ends with exit status 3, instead of aborting.
#include "archive_builder.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace ortin::test {
namespace {

constexpr int kExitNoDisplay = 3;
// Compared with the whole of standard error, line end included, so one extra message from Qt fails
// the test.
const std::string kNoDisplay =
    "ortin4doc: не найден дисплей, окну негде показаться (проверьте переменную DISPLAY)\n";

struct NoDisplayCase {
    const char* name;
    const char* environment;  // changes of the environment, as env(1) takes them
    const char* arguments;
};

// Lets GoogleTest print a failing case by its name instead of its raw bytes.
void PrintTo(const NoDisplayCase& c, std::ostream* out) { *out << c.name; }

class StartWithoutDisplay : public testing::TestWithParam<NoDisplayCase> {};

TEST_P(StartWithoutDisplay, SaysSoAndEndsWithItsStatus)
{
    const NoDisplayCase& c = GetParam();
    // Just the folder of this one-byte file matters: the captured outputs are written beside it.
    const TempArchiveFile scratch(std::vector<std::uint8_t>(1), "scratch.dat");
    const std::filesystem::path out = scratch.path().parent_path() / "out.txt";
    const std::filesystem::path err = scratch.path().parent_path() / "err.txt";
    // The three variables are dropped first and the case's own added after, so a desktop session
    // running the test has no influence. With exec the shell gives way to the program; otherwise
    // it could turn death by a signal into an ordinary exit status above 128.
    const std::string command = std::string("exec env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM ") + c.environment
                                + " '" ORTIN4DOC_PATH "' " + c.arguments + " >'" + out.string() + "' 2>'"
                                + err.string() + "' </dev/null";
    const int status = std::system(command.c_str());
    // An exit status has meaning only after a normal exit, so an abort stops the test here and
    // shows its signal number.
    ASSERT_TRUE(WIFEXITED(status)) << "ended by a signal: " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WEXITSTATUS(status), kExitNoDisplay);
    EXPECT_EQ(ReadFileText(Utf8OfPath(err)), kNoDisplay);
    EXPECT_EQ(ReadFileText(Utf8OfPath(out)), "");
}

// The cases cover Qt's own choice of platform, xcb with DISPLAY unset, a display number where no
// server is expected, and a file argument, which must not change the outcome.
INSTANTIATE_TEST_SUITE_P(
    Displays, StartWithoutDisplay,
    testing::Values(NoDisplayCase{"no_display_variable", "", ""},
                    NoDisplayCase{"no_display_variable_for_x", "QT_QPA_PLATFORM=xcb", ""},
                    NoDisplayCase{"display_without_server", "QT_QPA_PLATFORM=xcb DISPLAY=:987", ""},
                    NoDisplayCase{"with_an_archive_named", "QT_QPA_PLATFORM=xcb", "arhiv1.dat"}),
    CaseName);

}  // namespace
}  // namespace ortin::test
