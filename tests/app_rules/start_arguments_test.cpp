// The command line of the window program: what it is asked to do, and how the file
// it names is recorded as the file choice would record it.
#include "archive_builder.h"
#include "start_arguments.h"

#include <gtest/gtest.h>

namespace ortin::test {
namespace {

using ortin::test::PrintTo;
using Request = StartRequest::Kind;
using Choice = FileChoice::Kind;

// One command line and what must be read from it. The last two fields have defaults, so rows
// without --history can leave them off.
struct ArgumentsCase {
    const char* name;
    std::vector<std::string> args;
    Request outcome;
    // No value means that no file was named, while an empty string means that an empty name was
    // given. The rows "nothing" and "empty_name" keep the two apart.
    std::optional<std::string> file;
    bool history = false;
    std::optional<std::string> site = std::nullopt;
};

class StartArgumentsTest : public testing::TestWithParam<ArgumentsCase> {};

TEST_P(StartArgumentsTest, DecideStartArguments_ReadsTheLine)
{
    const ArgumentsCase& c = GetParam();
    const StartRequest request = DecideStartArguments(c.args);
    EXPECT_EQ(request.Outcome, c.outcome);
    // The file is compared for each outcome, not just for Run. In "version_with_a_file" the line
    // names a.dat, yet the request must carry no file.
    EXPECT_EQ(request.File, c.file);
    // An error text is there exactly when the outcome is UsageError, so both a silent usage error
    // and a stray text on a good line fail.
    EXPECT_EQ(request.Error.empty(), c.outcome != Request::UsageError);
    // History and site are compared for Run alone. The row "history_help" has --history on its
    // line but leaves the expected flag false, and would otherwise depend on how far the line was
    // read.
    if (c.outcome == Request::Run) {
        EXPECT_EQ(request.History, c.history);
        EXPECT_EQ(request.Site, c.site);
    }
}

// Help beats version and even a wrong line. A double dash ends the options, so "--help" after it
// is a file name, but it does not raise the limit of one file. --site takes the next argument
// whatever it looks like, so "--site --x" names the site "--x"; a later bare --site is an error
// even when a name was given before. --site also needs --history.
INSTANTIATE_TEST_SUITE_P(
    Lines, StartArgumentsTest,
    testing::Values(
        ArgumentsCase{"nothing", {}, Request::Run, std::nullopt},
        ArgumentsCase{"one_file", {"a.dat"}, Request::Run, "a.dat"},
        ArgumentsCase{"help", {"--help"}, Request::Help, std::nullopt},
        ArgumentsCase{"short_help", {"-h"}, Request::Help, std::nullopt},
        ArgumentsCase{"version", {"--version"}, Request::Version, std::nullopt},
        ArgumentsCase{"help_wins_over_version", {"--version", "--help"}, Request::Help, std::nullopt},
        ArgumentsCase{"help_wins_over_a_wrong_line", {"-x", "a.dat", "b.dat", "--help"}, Request::Help, std::nullopt},
        ArgumentsCase{"version_with_a_file", {"a.dat", "--version"}, Request::Version, std::nullopt},
        ArgumentsCase{"unknown_option", {"--print"}, Request::UsageError, std::nullopt},
        ArgumentsCase{"lone_dash", {"-"}, Request::UsageError, std::nullopt},
        ArgumentsCase{"two_files", {"a.dat", "b.dat"}, Request::UsageError, std::nullopt},
        ArgumentsCase{"dash_name_after_double_dash", {"--", "-a.dat"}, Request::Run, "-a.dat"},
        ArgumentsCase{"help_after_double_dash_is_a_name", {"--", "--help"}, Request::Run, "--help"},
        ArgumentsCase{"double_dash_after_the_file", {"a.dat", "--"}, Request::Run, "a.dat"},
        ArgumentsCase{"two_files_round_double_dash", {"a.dat", "--", "b.dat"}, Request::UsageError, std::nullopt},
        ArgumentsCase{"empty_name", {""}, Request::Run, ""},
        ArgumentsCase{"history", {"--history"}, Request::Run, std::nullopt, true},
        ArgumentsCase{"history_store", {"--history", "h.sqlite"}, Request::Run, "h.sqlite", true},
        ArgumentsCase{"history_store_first", {"h.sqlite", "--history"}, Request::Run, "h.sqlite", true},
        ArgumentsCase{"history_site", {"--history", "--site", "Котельная-1", "h.sqlite"}, Request::Run, "h.sqlite",
                      true, "Котельная-1"},
        ArgumentsCase{"history_site_joined", {"--history", "--site=К 1"}, Request::Run, std::nullopt, true, "К 1"},
        ArgumentsCase{"history_site_that_looks_like_an_option", {"--history", "--site", "--x"}, Request::Run,
                      std::nullopt, true, "--x"},
        ArgumentsCase{"site_without_history", {"--site", "A"}, Request::UsageError, std::nullopt},
        ArgumentsCase{"site_without_a_name", {"--history", "--site"}, Request::UsageError, std::nullopt},
        ArgumentsCase{"site_with_an_empty_name", {"--history", "--site="}, Request::UsageError, std::nullopt},
        ArgumentsCase{"site_named_then_bare", {"--history", "--site", "A", "--site"}, Request::UsageError,
                      std::nullopt},
        ArgumentsCase{"history_two_stores", {"--history", "a.sqlite", "b.sqlite"}, Request::UsageError, std::nullopt},
        ArgumentsCase{"history_help", {"--history", "--help"}, Request::Help, std::nullopt}),
    CaseName);

// One start path and the choice recorded for it. Whether the path is a folder is given as a flag,
// so the rows can name folders that do not exist on the test machine.
struct StartFileCase {
    const char* name;
    std::string path;
    bool isDirectory;
    Choice outcome;
    std::string fileName;
};

class StartFileTest : public testing::TestWithParam<StartFileCase> {};

TEST_P(StartFileTest, DecideStartFile_RecordsAsTheDialogChoice)
{
    const StartFileCase& c = GetParam();
    // The working folder is a fixed argument, not the real one, so the expected absolute names are
    // the same on each machine.
    const FileChoice choice = DecideStartFile(c.path, "/home/u/work", c.isDirectory);
    EXPECT_EQ(choice.Outcome, c.outcome);
    EXPECT_EQ(choice.FileName, c.fileName);
}

// A relative path is joined to the working folder and cleaned: "./a/../b//arhiv1.dat" becomes
// "/home/u/work/b/arhiv1.dat". The ending .dat is added only if the last part of the path has no
// extension, so the dot in "/d/arhiv.2018/a1" does not count. Letter case matters, and .DAT is
// refused. Folders and paths without a last part are refused with no ending added, and a refused
// choice still carries the absolute name.
INSTANTIATE_TEST_SUITE_P(
    Names, StartFileTest,
    testing::Values(
        StartFileCase{"absolute", "/d/arhiv1.dat", false, Choice::Chosen, "/d/arhiv1.dat"},
        StartFileCase{"relative_made_absolute", "arhiv1.dat", false, Choice::Chosen, "/home/u/work/arhiv1.dat"},
        StartFileCase{"dots_and_doubled_slashes_cleaned", "./a/../b//arhiv1.dat", false, Choice::Chosen,
                      "/home/u/work/b/arhiv1.dat"},
        StartFileCase{"no_extension_gets_dat", "arhiv1", false, Choice::Chosen, "/home/u/work/arhiv1.dat"},
        StartFileCase{"dot_in_folder_only", "/d/arhiv.2018/a1", false, Choice::Chosen, "/d/arhiv.2018/a1.dat"},
        StartFileCase{"upper_case_dat", "ARHIV1.DAT", false, Choice::WrongExtension, "/home/u/work/ARHIV1.DAT"},
        StartFileCase{"txt", "/d/arhiv1.txt", false, Choice::WrongExtension, "/d/arhiv1.txt"},
        StartFileCase{"directory", "/d/arhivy", true, Choice::WrongExtension, "/d/arhivy"},
        StartFileCase{"directory_named_dat", "/d/old.dat", true, Choice::WrongExtension, "/d/old.dat"},
        StartFileCase{"trailing_slash", "/d/nowhere/", false, Choice::WrongExtension, "/d/nowhere/"},
        StartFileCase{"empty_name", "", false, Choice::WrongExtension, "/home/u/work/"},
        StartFileCase{"cyrillic_name", "архив", false, Choice::Chosen, "/home/u/work/архив.dat"}),
    CaseName);

// A failure message and the full line made from it, program name and line end included.
struct StartFailureCase {
    const char* name;
    std::string message;
    std::string line;
};

class StartFailureTest : public testing::TestWithParam<StartFailureCase> {};

// A failure before the window system is up goes to standard error, as the error box would show it.
TEST_P(StartFailureTest, StartFailureText_TheErrorBoxTextOnOneLine)
{
    EXPECT_EQ(StartFailureText(GetParam().message), GetParam().line);
}

// A full stop is put after a message that has text. An empty message gets none, and leaves the
// program name, the colon and the blank before the line end.
INSTANTIATE_TEST_SUITE_P(
    Messages, StartFailureTest,
    testing::Values(StartFailureCase{"full_stop_added", "std::bad_alloc", "ortin4doc: std::bad_alloc.\n"},
                    StartFailureCase{"cyrillic", "нет памяти", "ortin4doc: нет памяти.\n"},
                    StartFailureCase{"empty", "", "ortin4doc: \n"}),
    CaseName);

}  // namespace
}  // namespace ortin::test
