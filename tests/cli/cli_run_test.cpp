// ortin4report's command line, outputs and error paths.

#include "cli_fixtures.h"
#include "cli_messages.h"
#include "cli_run.h"
#include "output_formats.h"

#include "report_text.h"
#include "utf8_path.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <array>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

namespace ortin::cli::test {
namespace {

namespace fs = std::filesystem;
using ortin::test::ArchiveBuilder;
using ortin::test::CaseName;
using ortin::test::PrintTo;
using ortin::test::TempArchiveFile;

// ---- usage errors -------------------------------------------------------------

struct UsageCase {
    // Goes to GoogleTest through the name generator, which may give only letters, digits and
    // underscores, and no name twice in a suite.
    const char* name;
    std::vector<std::string> args;  // "A" stands for an archive that exists
    // Without the program's prefix and the short help, which the test adds around it.
    std::string message;
};

const UsageCase kUsageCases[] = {
    {"no_archive", {}, "не указан ни один файл архива"},
    {"unknown_option", {"--bogus", "A"}, "неизвестный параметр: --bogus"},
    {"block_0", {"--block", "0", "A"}, "--block: номер блока должен быть от 1 до 62, а не «0»"},
    {"block_63", {"--block", "63", "A"}, "--block: номер блока должен быть от 1 до 62, а не «63»"},
    {"block_not_a_number", {"--block", "x", "A"}, "--block: номер блока должен быть от 1 до 62, а не «x»"},
    {"block_signed", {"--block", "+5", "A"}, "--block: номер блока должен быть от 1 до 62, а не «+5»"},
    {"block_without_value", {"A", "--block"}, "--block: нет значения"},
    {"entry_0", {"--entry", "0", "A"}, "--entry: номер входа должен быть от 1 до 255, а не «0»"},
    {"entry_256", {"--entry", "256", "A"}, "--entry: номер входа должен быть от 1 до 255, а не «256»"},
    {"date_short_form", {"--date", "1.5.18", "A"}, "--date: нужна дата вида ДД.ММ.ГГ, например 24.05.18, а не «1.5.18»"},
    {"date_not_in_calendar", {"--date", "31.02.18", "A"}, "--date: нужна дата вида ДД.ММ.ГГ, например 24.05.18, а не «31.02.18»"},
    {"date_month_13", {"--date", "01.13.18", "A"}, "--date: нужна дата вида ДД.ММ.ГГ, например 24.05.18, а не «01.13.18»"},
    {"two_selections", {"--block", "1", "--entry", "2", "A"}, "параметры --block, --entry, --date, --since и --check не сочетаются друг с другом"},
    {"check_and_since", {"--check", "--since", "A", "A"}, "параметры --block, --entry, --date, --since и --check не сочетаются друг с другом"},
    {"format_xml", {"--format", "xml", "A"}, "--format: допустимы text, csv и json, а не «xml»"},
    {"encoding_koi8", {"--encoding", "koi8-r", "A"}, "--encoding: допустимы utf-8 и cp1251, а не «koi8-r»"},
    {"bom_with_text", {"--bom", "A"}, "--bom допустим только с --format csv в кодировке utf-8"},
    {"bom_with_cp1251", {"--bom", "--format", "csv", "--encoding", "cp1251", "A"}, "--bom допустим только с --format csv в кодировке utf-8"},
    {"json_in_cp1251", {"--format", "json", "--encoding", "cp1251", "A"}, "json всегда пишется в кодировке utf-8, --encoding cp1251 с ним не сочетается"},
    {"check_as_csv", {"--check", "--format", "csv", "A"}, "--check выдает сводку текстом или в json, --format csv с ним не сочетается"},
    {"standard_input_twice", {"-", "A", "-"}, "стандартный ввод («-») можно прочитать только один раз"},
    {"standard_input_as_both_readouts", {"--since", "-", "-"}, "стандартный ввод («-») можно прочитать только один раз"},
    {"output_is_the_archive", {"-o", "A", "A"}, "-o указывает на один из файлов архивов, а они не перезаписываются"},
    {"output_is_the_list", {"-o", "A", "--files-from", "A"}, "-o указывает на один из файлов архивов, а они не перезаписываются"},
    {"block_takes_the_archive_as_its_number", {"--block", "a.dat"}, "--block: номер блока должен быть от 1 до 62, а не «a.dat»"},
    {"entry_takes_the_archive_as_its_number", {"--entry", "a.dat"}, "--entry: номер входа должен быть от 1 до 255, а не «a.dat»"},
    {"date_not_in_a_leap_year", {"--date", "29.02.23", "A"}, "--date: нужна дата вида ДД.ММ.ГГ, например 24.05.18, а не «29.02.23»"},
    {"standard_input_as_archive_and_list", {"--files-from", "-", "-"}, "стандартный ввод («-») можно прочитать только один раз"},
    {"files_from_without_value", {"A", "--files-from"}, "--files-from: нет значения"},
#ifdef _WIN32
    // What cmd leaves of -o "my rep\" A: a quote, and the archive swallowed.
    {"output_folder_with_a_backslash_before_its_quote", {"-o", "my rep\" A"},
     "-o: в пути кавычка: «\\» перед закрывающей кавычкой читается как кавычка; пишите папку с «/» на конце "
     "(\"D:\\Мои отчеты/\") или без кавычек"},
#endif
};

class UsageError : public ::testing::TestWithParam<UsageCase> {};

TEST_P(UsageError, GivesStatus2AndTheShortHelp)
{
    const TempArchiveFile archive(MixedArchive());
    std::vector<std::string> args = GetParam().args;
    // Only an argument that is exactly A is replaced; an A inside a longer text stays as written.
    for (auto& arg : args)
        if (arg == "A")
            arg = archive.pathString();
    const CliRun run = RunWith(args);
    EXPECT_EQ(run.Status, kExitUsage);
    // The archive exists and could be documented, but a usage error leaves standard output empty.
    EXPECT_EQ(run.Out, "");
    EXPECT_EQ(run.Err, "ortin4report: " + GetParam().message + "\n" + std::string(ShortHelpText()));
}

INSTANTIATE_TEST_SUITE_P(CommandLines, UsageError, ::testing::ValuesIn(kUsageCases), CaseName);

TEST(RepeatedOption, TakesItsLastValue)
{
    const TempArchiveFile archive(MixedArchive());
    // Each option is repeated with the wanted value last. If the first value won, or if two
    // --block options counted as two selections, the result would differ from the run with the
    // last values alone.
    const CliRun twice = RunWith({"--block", "1", "--format", "csv", "--block", "62", "--format", "json", archive.pathString()});
    EXPECT_EQ(twice.Status, kExitOk);
    EXPECT_EQ(twice.Out, RunWith({"--block", "62", "--format", "json", archive.pathString()}).Out);
}

TEST(Help, PrintsTheRussianHelpAndSucceeds)
{
    for (const auto* flag : {"--help", "-h"}) {
        // Block 99 is out of range and no archive is named, yet help is printed with success: it
        // goes before the usage errors.
        const CliRun run = RunWith({"--block", "99", flag});
        EXPECT_EQ(run.Status, kExitOk);
        EXPECT_EQ(run.Out, std::string(HelpText()));
        EXPECT_EQ(run.Err, "");
    }
    // After "--" it is an archive's name.
    EXPECT_EQ(RunWith({"--", "--help"}).Status, kExitFileFailed);
}

TEST(Help, GivesThisSystemsExamples)
{
    const std::string help(HelpText());
#ifdef _WIN32
    // The examples for Windows use the backslash, and a Unix command or a path with a slash must
    // not slip in.
    EXPECT_NE(help.find("site\\*.dat"), std::string::npos);
    EXPECT_EQ(help.find("cat "), std::string::npos);
    EXPECT_EQ(help.find("site/"), std::string::npos);
#else
    EXPECT_NE(help.find("site/*.dat"), std::string::npos);
#endif
}

// ---- file failures ------------------------------------------------------------

struct FailureCase {
    const char* name;
    std::vector<std::string> options;
    std::function<std::vector<std::uint8_t>()> bytes;  // none: no such file
    std::string message;  // the window's message and the reason
    // The scratch file's folder is passed in place of a file.
    bool directory = false;
    // Status of the whole run, in which a good archive follows the bad input. A selection that
    // finds nothing has a status of its own.
    int status = kExitFileFailed;
};

// The slots are full of records here; the write position 255 alone makes the archive count as
// empty.
std::vector<std::uint8_t> emptyArchive() { return ArchiveBuilder().fillAll().writeOffset(255).bytes(); }

// The cases for entry 7 and 24.05.18 rest on MixedRecord, which gives entry 7 no code from 0 to 4
// and writes no record dated 24 May. A nullptr leaves the function empty, which the test reads as
// no file or a directory.
const FailureCase kFailures[] = {
    {"missing_file", {}, nullptr, "Архив не удается открыть: нет такого файла"},
    {"directory", {}, nullptr, "Архив не удается открыть: это каталог", true},
    {"empty_archive", {}, emptyArchive, "архив пуст"},
    {"empty_archive_block", {"--block", "3"}, emptyArchive, "архив пуст"},
    {"no_records_for_entry", {"--entry", "7"}, MixedArchive, "нет событий", false, kExitNothingFound},
    {"date_not_found", {"--date", "24.05.18"}, MixedArchive, "Указанная дата не найдена", false, kExitNothingFound},
    {"missing_file_check", {"--check"}, nullptr, "Архив не удается открыть: нет такого файла"},
    {"directory_check", {"--check"}, nullptr, "Архив не удается открыть: это каталог", true},
};

class FileFailure : public ::testing::TestWithParam<FailureCase> {};

// The bad input goes before a good one, and the output is compared with a run of the good one
// alone, so a run that stops early or leaves a trace of the bad input in its output fails.
TEST_P(FileFailure, SaysWhyGoesOnWithTheNextFileAndEndsWithItsStatus)
{
    const FailureCase& c = GetParam();
    const TempArchiveFile good(YoungArchive(), "good.dat");
    const TempArchiveFile scratch({}, "bad.dat");
    std::string bad = scratch.pathString();
    // An empty std::function converts to false. For a missing file only the file is removed and
    // its folder stays, so the path is right but for its last part.
    if (c.bytes)
        scratch.rewrite(c.bytes());
    else if (c.directory)
        bad = scratch.path().parent_path().string();
    else
        fs::remove(scratch.path());

    std::vector<std::string> args = c.options;
    args.push_back(bad);
    args.push_back(good.pathString());
    std::vector<std::string> goodOnly = c.options;
    goodOnly.push_back(good.pathString());
    // The good archive is run with the same options, so it has to answer each selection itself,
    // entry 7 and the date included. Otherwise it would add a second line to the expected message.
    const CliRun expectedGood = RunWith(goodOnly);

    const CliRun run = RunWith(args);
    EXPECT_EQ(run.Status, c.status);
    EXPECT_EQ(run.Err, "ortin4report: " + bad + ": " + c.message + "\n");
    EXPECT_EQ(run.Out, expectedGood.Out);
}

// The missing file comes second, so the status cannot simply be that of the first trouble. A plain
// TEST may use the name FileFailure because GoogleTest registers the parameterised cases as
// Files/FileFailure.
TEST(FileFailure, ANotFoundSelectionIsOutrankedByAFailedFile)
{
    const TempArchiveFile mixed(MixedArchive(), "mixed.dat");
    const std::string missing = (mixed.path().parent_path() / "missing.dat").string();
    EXPECT_EQ(RunWith({"--entry", "7", mixed.pathString(), missing}).Status, kExitFileFailed);
}

TEST(FileFailure, AFileWithoutReadRightsSaysSo)
{
    const TempArchiveFile archive(MixedArchive(), "locked.dat");
    fs::permissions(archive.path(), fs::perms::none);
    // Tries to open the file instead of asking who the user is: root, for one, reads it in spite
    // of its permissions, and then there is no failure to see.
    if (std::ifstream(archive.path()).is_open())
        GTEST_SKIP() << "this user reads any file";
    const CliRun run = RunWith({archive.pathString()});
    EXPECT_EQ(run.Status, kExitFileFailed);
    EXPECT_EQ(run.Err, "ortin4report: " + archive.pathString() + ": Архив не удается открыть: нет прав на чтение\n");
}

TEST(Reading, AWriteProtectedArchiveIsDocumentedByEveryReport)
{
    const TempArchiveFile archive(MixedArchive(), "readonly.dat");
    // Taken while the file may still be written, so the last check compares the report before and
    // after the change of rights.
    const std::string expected = RunWith({archive.pathString()}).Out;
    fs::permissions(archive.path(), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    for (const auto& options : std::vector<std::vector<std::string>>{{}, {"--block", "2"}, {"--check"}}) {
        std::vector<std::string> args = options;
        args.push_back(archive.pathString());
        const CliRun run = RunWith(args);
        // --check finds damage in MixedArchive, so its status is kExitDamage although the file was
        // read well.
        EXPECT_TRUE(run.Status == kExitOk || run.Status == kExitDamage) << run.Err;
        EXPECT_EQ(run.Err, "");
    }
    EXPECT_EQ(RunWith({archive.pathString()}).Out, expected);
}

struct ShortCase {
    const char* name;
    // At least 1, because a file of no bytes is refused instead of being filled up with zeros.
    std::size_t bytes;
};

class ShortFile : public ::testing::TestWithParam<ShortCase> {};

TEST_P(ShortFile, IsDocumentedAsTheWindowDoesWithAWarning)
{
    auto bytes = MixedArchive();
    // Cuts from the end, where the write position is stored: with 7936 bytes or fewer all four of
    // its bytes are missing and count as zero.
    bytes.resize(GetParam().bytes);
    const TempArchiveFile archive(bytes, "short.dat");
    ViewState window;
    window.ArchiveFileName = archive.pathString();
    // The expected text comes from the report the window's state composes, not from another
    // command-line run, so the test fails when the two ways to a report drift apart.
    const auto report = ComposeWholeArchiveReport(window);
    ASSERT_TRUE(report.complete());

    const CliRun run = RunWith({archive.pathString()});
    // A short file is a warning and not a failure: the document comes out whole, and the message
    // goes to the error stream only.
    EXPECT_EQ(run.Status, kExitOk);
    EXPECT_EQ(run.Out, ReportText(report.Document));
    EXPECT_EQ(run.Err, "ortin4report: " + archive.pathString() + ": файл короче архива: "
                           + std::to_string(GetParam().bytes) + " байт из 7940, недостающие байты считаются нулевыми\n");
}

INSTANTIATE_TEST_SUITE_P(Sizes, ShortFile,
                         ::testing::Values(ShortCase{"one_byte", 1},
                                           ShortCase{"half_the_ring", 4000}, ShortCase{"ring_without_position", 7936},
                                           ShortCase{"one_byte_short", 7939}),
                         CaseName);

INSTANTIATE_TEST_SUITE_P(Files, FileFailure, ::testing::ValuesIn(kFailures), CaseName);

// An input of no bytes is an upstream failure, not a blank archive.
struct EmptyInputCase {
    const char* name;
    std::vector<std::string> options;
    // The archive is then named as a dash, and the message speaks of standard input instead of a
    // file.
    bool standardInput;
};

class EmptyInput : public ::testing::TestWithParam<EmptyInputCase> {};

// One byte is enough for a report with a warning, as ShortFile shows, but no bytes are a failure.
// --check refuses them too, with kExitFileFailed and not with kExitDamage.
TEST_P(EmptyInput, IsRefusedWithStatus1)
{
    const TempArchiveFile empty({}, "empty.dat");
    std::vector<std::string> args = GetParam().options;
    args.push_back(GetParam().standardInput ? "-" : empty.pathString());
    const CliRun run = RunWith(args, "");
    EXPECT_EQ(run.Status, kExitFileFailed);
    EXPECT_EQ(run.Out, "");
    EXPECT_EQ(run.Err, GetParam().standardInput ? "ortin4report: -: на стандартном вводе нет ни одного байта\n"
                                                : "ortin4report: " + empty.pathString() + ": в файле нет ни одного байта\n");
}

INSTANTIATE_TEST_SUITE_P(Inputs, EmptyInput,
                         ::testing::Values(EmptyInputCase{"file", {}, false},
                                           EmptyInputCase{"file_block", {"--block", "2"}, false},
                                           EmptyInputCase{"file_check", {"--check"}, false},
                                           EmptyInputCase{"standard_input", {}, true},
                                           EmptyInputCase{"standard_input_json", {"--format", "json"}, true},
                                           EmptyInputCase{"standard_input_check", {"--check"}, true}),
                         CaseName);

// Standard input is read as far as an archive goes, and one byte more: an endless
// input ends no later.
class EndlessInput : public std::streambuf {
public:
    // Counts whole chunks as they are handed over, so it can exceed what the reader used by almost
    // 4096 bytes.
    std::size_t given() const { return given_; }

protected:
    // The stream calls this when its buffer is used up. The same chunk is refilled and offered
    // again, and the first byte is returned without being consumed, as the standard asks of
    // underflow.
    int_type underflow() override
    {
        if (given_ >= kLimit)
            return traits_type::eof();  // only so that a reader that reads to the end still ends
        // Zeros make an archive of blank slots with write position 0, so a report can be written
        // without a message.
        chunk_.fill('\0');
        setg(chunk_.data(), chunk_.data(), chunk_.data() + chunk_.size());
        given_ += chunk_.size();
        // to_int_type keeps the byte apart from the value that stands for end of file.
        return traits_type::to_int_type(chunk_[0]);
    }

private:
    // 64 MiB, far beyond an archive, so a reader that does not stop shows clearly in given().
    static constexpr std::size_t kLimit = std::size_t{64} << 20;
    std::array<char, 4096> chunk_{};
    std::size_t given_ = 0;
};

TEST(StandardInput, IsReadNoFurtherThanAnArchiveAndOneByte)
{
    EndlessInput endless;
    std::istream in(&endless);
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(RunCli({"--block", "1", "-"}, in, out, err), kExitOk);
    // 7940 bytes and one more are 7941, which takes two chunks, 8192 bytes in all. The allowance
    // of one chunk covers this rounding up.
    EXPECT_LE(endless.given(), kFileBytes + 1 + 4096);
    // An input that goes on past the archive brings no warning in a report.
    EXPECT_EQ(err.str(), "");
}

TEST(FileFailure, EmptyFileNameIsTheWindowsNoFileName)
{
    // An empty argument counts as an archive without a name. Dropping it would leave no archive at
    // all and give the usage error instead.
    const CliRun run = RunWith({""});
    EXPECT_EQ(run.Status, kExitFileFailed);
    EXPECT_NE(run.Err.find("Не задано имя файла архива"), std::string::npos);
}

// A previous readout that cannot be used stops the run, and the message says it is --since's.
struct PreviousCase {
    const char* name;
    std::string previous;  // "M": a missing file, "E": an empty one, "-": standard input
    std::string standardInput;
    std::string message;
};

class PreviousReadout : public ::testing::TestWithParam<PreviousCase> {};

// A bad archive among the inputs lets the run go on, but without the previous readout there is
// nothing to compare with, so the good archive after it is not documented and the output stays
// empty.
TEST_P(PreviousReadout, StopsTheRunNamingIt)
{
    const TempArchiveFile current(DeviceReadout(800));
    const TempArchiveFile empty({}, "empty.dat");
    std::string previous = GetParam().previous;
    // A dash is left as it is, since it is both the argument and the name that the message shows.
    if (previous == "M")
        previous = (current.path().parent_path() / "old.dat").string();
    else if (previous == "E")
        previous = empty.pathString();
    const CliRun run = RunWith({"--since", previous, current.pathString()}, GetParam().standardInput);
    EXPECT_EQ(run.Status, kExitFileFailed);
    EXPECT_EQ(run.Err, "ortin4report: " + previous + ": прежнее считывание (--since): " + GetParam().message + "\n");
    EXPECT_EQ(run.Out, "");
}

INSTANTIATE_TEST_SUITE_P(
    Files, PreviousReadout,
    ::testing::Values(PreviousCase{"missing", "M", "", "Архив не удается открыть: нет такого файла"},
                      PreviousCase{"no_bytes", "E", "", "в файле нет ни одного байта"},
                      PreviousCase{"empty_standard_input", "-", "", "на стандартном вводе нет ни одного байта"}),
    CaseName);

// ---- control characters in names ----------------------------------------------------

TEST(ControlCharacters, AreShownEscapedInCaptionsAndMessages)
{
    const TempArchiveFile archive(YoungArchive(), "a.dat");
    const std::string folder = Utf8OfPath(archive.path().parent_path());
    // Holds a real tab and a real line feed. The message must show each as a backslash and a
    // letter, so that it stays on one line.
    const std::string missing = folder + "/x\ty\n.dat";
    const CliRun failed = RunWith({missing});
    EXPECT_EQ(failed.Status, kExitFileFailed);
    EXPECT_EQ(failed.Err, "ortin4report: " + folder + "/x\\ty\\n.dat: Архив не удается открыть: нет такого файла\n");
#ifndef _WIN32
    // Windows names hold no control characters.
    const TempArchiveFile broken(YoungArchive(), "a\nb.dat");
    const std::string shown = Utf8OfPath(broken.path().parent_path()) + "/a\\nb.dat";
    const CliRun run = RunWith({"--block", "1", broken.pathString()});
    ASSERT_EQ(run.Status, kExitOk) << run.Err;
    // Compares the first line only. A raw line feed in the name would end that line after the a
    // and fail here.
    EXPECT_EQ(run.Out.substr(0, run.Out.find('\n')), "Архив: файл " + shown);
    // json holds the name itself, and the caption as the report shows it.
    const auto json = nlohmann::json::parse(RunWith({"--format", "json", broken.pathString()}).Out);
    EXPECT_EQ(json.at("archive"), broken.pathString());
    EXPECT_EQ(json.at("caption"), "Архив: файл " + shown);
#endif
}

// ---- the archives are never written ---------------------------------------------

struct UntouchedCase {
    const char* name;
    std::vector<std::string> args;  // "A": the archive, "D": its folder, "B": a second archive there
};

// Some of these runs succeed and others are refused; the test looks only at the files and not at
// the status. With -o D the text report of arhiv.dat would be named arhiv.txt, which is the second
// archive, and in since_previous_as_output the target is the previous readout, an archive as well.
const UntouchedCase kUntouched[] = {
    {"report_to_stdout", {"A"}},
    {"every_format_into_its_folder", {"--format", "csv", "-o", "D", "A", "B"}},
    {"json_into_its_folder", {"--format", "json", "-o", "D", "A"}},
    {"text_into_its_folder_named_like_an_output", {"-o", "D", "A", "B"}},
    {"output_is_the_archive", {"-o", "A", "A"}},
    {"check", {"--check", "-o", "D", "A", "B"}},
    {"since_itself", {"--since", "A", "A"}},
    {"since_previous_as_output", {"--since", "B", "-o", "B", "A"}},
    {"cp1251", {"--encoding", "cp1251", "A"}},
};

class Untouched : public ::testing::TestWithParam<UntouchedCase> {};

TEST_P(Untouched, ArchivesKeepTheirBytesAndTimes)
{
    // The second archive is named as a text output would be, in the output folder.
    const TempArchiveFile archive(MixedArchive(), "arhiv.dat");
    const fs::path folder = archive.path().parent_path();
    const fs::path second = folder / "arhiv.txt";
    fs::copy_file(archive.path(), second);
    // A day back, so that a file rewritten with the same bytes still shows by its time; in a quick
    // run the two times could otherwise be equal.
    fs::last_write_time(archive.path(), fs::file_time_type::clock::now() - std::chrono::hours(24));
    // Copied from the time as the file system stored it, and read back from there below, since the
    // stored time may be coarser than the clock's.
    fs::last_write_time(second, fs::last_write_time(archive.path()));
    const auto past = fs::last_write_time(archive.path());
    const auto bytes = ReadFileBytes(archive.pathString());

    std::vector<std::string> args = GetParam().args;
    for (auto& arg : args) {
        if (arg == "A")
            arg = archive.pathString();
        else if (arg == "B")
            arg = second.string();
        else if (arg == "D")
            arg = folder.string();
    }
    (void)RunWith(args);

    // The second archive is compared also after runs that do not name it, because it lies in the
    // folder that outputs are written to.
    for (const fs::path& path : {archive.path(), second}) {
        EXPECT_EQ(ReadFileBytes(Utf8OfPath(path)), bytes) << path;
        EXPECT_EQ(fs::last_write_time(path), past) << path;
    }
}

INSTANTIATE_TEST_SUITE_P(Runs, Untouched, ::testing::ValuesIn(kUntouched), CaseName);

// The input is itself called arhiv.txt, so its text report in the same folder gets its own path.
// This name is derived from the input, and the refusal is a failure of that file with
// kExitFileFailed, while an -o that names an archive directly is a usage error.
TEST(Untouched, AnOutputThatWouldBeAnArchiveIsRefused)
{
    const TempArchiveFile archive(MixedArchive(), "arhiv.dat");
    const fs::path second = archive.path().parent_path() / "arhiv.txt";
    fs::copy_file(archive.path(), second);
    const CliRun run = RunWith({"-o", archive.path().parent_path().string(), second.string()});
    EXPECT_EQ(run.Status, kExitFileFailed);
    EXPECT_EQ(run.Err, "ortin4report: " + second.string() + ": " + second.string() + " - файл архива, он не перезаписывается\n");
}

// ---- outputs ----------------------------------------------------------------------

TEST(OutputNames, AreTheArchivesNamesWithTheFormatsExtension)
{
    // Each input's own name, made unique as every output folder's names are
    // (UniqueFileNames, tests/outputs).
    CliOptions text;
    // The third input has a claim to a-2.txt by its own name, so the second a.dat passes over it
    // and takes a-3.txt. The names come back in the order of the inputs.
    EXPECT_EQ(OutputFileNames({"x/a.dat", "y/a.dat", "y/a-2.dat"}, text),
              (std::vector<std::string>{"a.txt", "a-3.txt", "a-2.txt"}));
    CliOptions csv;
    csv.Format = OutputFormat::Csv;
    // Only the last extension is replaced.
    EXPECT_EQ(OutputFileNames({"/a/arhiv.1.dat"}, csv), std::vector<std::string>{"arhiv.1.csv"});
    CliOptions check;
    check.Mode = Selection::Check;
    // A summary has .check before its extension, so it does not take the name of a report of the
    // same archive. Standard input has no file name and becomes stdin.
    EXPECT_EQ(OutputFileNames({"/a/x.dat", "-"}, check), (std::vector<std::string>{"x.check.txt", "stdin.check.txt"}));
    check.Format = OutputFormat::Json;
    EXPECT_EQ(OutputFileNames({"/a/x.dat"}, check), std::vector<std::string>{"x.check.json"});
}

class Outputs : public ::testing::Test {
protected:
    // GoogleTest makes a new fixture for each test, so no test sees the outputs of another.
    // one.dat counts as damaged under --check, which two of the tests rely on.
    Outputs() : one_(MixedArchive(), "one.dat"), two_(YoungArchive(), "two.dat") {}
    TempArchiveFile one_;
    TempArchiveFile two_;
    // Not created here. The tests pass it with a slash at its end, which makes the run create it.
    fs::path folder() const { return one_.path().parent_path() / "out"; }
};

TEST_F(Outputs, FolderHoldsOneFilePerArchive)
{
    const std::string target = folder().string() + "/";  // created, as it ends in "/"
    const CliRun run = RunWith({"--format", "csv", "--bom", "-o", target, one_.pathString(), two_.pathString()});
    EXPECT_EQ(run.Status, kExitOk);
    EXPECT_EQ(run.Out, "");
    // Each file of a folder has its own byte order mark and header, just as a run of that archive
    // alone writes them.
    EXPECT_EQ(ReadFileText((folder() / "one.csv").string()), RunWith({"--format", "csv", "--bom", one_.pathString()}).Out);
    EXPECT_EQ(ReadFileText((folder() / "two.csv").string()), RunWith({"--format", "csv", "--bom", two_.pathString()}).Out);
}

TEST_F(Outputs, OneFileHoldsTheDocumentsInOrder)
{
    const std::string target = (one_.path().parent_path() / "all.txt").string();
    const CliRun run = RunWith({"-o", target, one_.pathString(), two_.pathString()});
    EXPECT_EQ(run.Status, kExitOk);
    // The joined outputs of two single runs: nothing stands between the documents, and the second
    // does not replace the first.
    EXPECT_EQ(ReadFileText(target), RunWith({one_.pathString()}).Out + RunWith({two_.pathString()}).Out);
}

// More inputs than the workers hold at once, every seventh missing: the documents and
// the messages still come whole and in the order of the inputs.
TEST_F(Outputs, ManyInputsKeepTheirOrder)
{
    const std::string missing = (one_.path().parent_path() / "missing.dat").string();
    const std::string oneText = RunWith({one_.pathString()}).Out;
    const std::string twoText = RunWith({two_.pathString()}).Out;
    // The message of one missing input, taken from a run of its own and expected once for each
    // time it is named.
    const std::string missingLine = RunWith({missing}).Err;
    std::vector<std::string> args;
    std::string expectedOut;
    std::string expectedErr;
    for (int i = 0; i < 300; ++i) {
        // Inputs 3, 10, 17 and so on up to 297 are missing, 43 of the 300. The others take turns
        // by even and odd position, so neighbours differ and a swap of two changes the output.
        if (i % 7 == 3) {
            args.push_back(missing);
            expectedErr += missingLine;
        } else {
            args.push_back(i % 2 == 0 ? one_.pathString() : two_.pathString());
            expectedOut += i % 2 == 0 ? oneText : twoText;
        }
    }
    const CliRun run = RunWith(args);
    EXPECT_EQ(run.Status, kExitFileFailed);
    EXPECT_TRUE(run.Out == expectedOut);  // not printed: three hundred reports
    EXPECT_EQ(run.Err, expectedErr);
}

TEST_F(Outputs, ARenamedOutputInAFolderIsTold)
{
    const TempArchiveFile x(MixedArchive(), "x/a.dat");
    const TempArchiveFile y(YoungArchive(), "y/a.dat");
    const TempArchiveFile y2(DeviceReadout(1500), "y/a-2.dat");
    const CliRun run = RunWith({"-o", folder().string() + "/", x.pathString(), y.pathString(), y2.pathString()});
    EXPECT_EQ(run.Status, kExitOk);
    // Only the input whose name had to change is told of, and the status stays kExitOk. x/a.dat
    // keeps a.txt as the first of its name, and y/a-2.dat keeps the name that is its own.
    EXPECT_EQ(run.Err, "ortin4report: " + y.pathString() + ": записан в a-3.txt: имя a.txt занято другим архивом\n");
    EXPECT_EQ(ReadFileText((folder() / "a.txt").string()), RunWith({x.pathString()}).Out);
    EXPECT_EQ(ReadFileText((folder() / "a-2.txt").string()), RunWith({y2.pathString()}).Out);
    EXPECT_EQ(ReadFileText((folder() / "a-3.txt").string()), RunWith({y.pathString()}).Out);
}

TEST_F(Outputs, CsvOfSeveralArchivesInOneStreamHasOneHeader)
{
    const CliRun run = RunWith({"--format", "csv", "--bom", one_.pathString(), two_.pathString()});
    EXPECT_EQ(run.Status, kExitOk);
    const std::string first = RunWith({"--format", "csv", "--bom", one_.pathString()}).Out;
    // Taken without --bom, as the mark belongs only at the start of the whole stream. The header
    // is then cut off, which leaves the second archive's rows.
    const std::string second = RunWith({"--format", "csv", two_.pathString()}).Out;
    const std::string header = CsvHeader(false);
    ASSERT_EQ(second.substr(0, header.size()), header);
    EXPECT_EQ(run.Out, first + second.substr(header.size()));
    // The first column names the archive of each row.
    EXPECT_NE(run.Out.find("\r\n" + two_.pathString() + ","), std::string::npos);
}

TEST_F(Outputs, ADashReadsStandardInputAndWritesStandardOutput)
{
    const std::string bytes = ReadFileText(one_.pathString());
    // The first dash is the output's target, the second the archive.
    const CliRun run = RunWith({"-o", "-", "-"}, bytes);
    EXPECT_EQ(run.Status, kExitOk);
    EXPECT_EQ(run.Err, "");
    std::string expected = RunWith({one_.pathString()}).Out;
    const std::string caption = "Архив: файл " + one_.pathString();
    // The caption's name is the only difference allowed between the two reports; the rest must
    // agree byte for byte.
    expected.replace(0, caption.size(), "Архив: файл -");
    EXPECT_EQ(run.Out, expected);

    // Five bytes after the 7940 of the archive give 7945. A report stops reading one byte past an
    // archive, but the summary gives the true size, so --check has to read on to the end.
    const CliRun check = RunWith({"--check", "-"}, bytes + "extra");
    EXPECT_EQ(check.Status, kExitDamage);
    EXPECT_NE(check.Out.find("Размер: 7945 байт"), std::string::npos);
    // The summary of the file with the first mention of its path turned into a dash; the hash and
    // the counts must be the same for both ways of reading.
    EXPECT_EQ(RunWith({"--check", "-"}, bytes).Out, [&] {
        std::string fromFile = RunWith({"--check", one_.pathString()}).Out;
        fromFile.replace(fromFile.find(one_.pathString()), one_.pathString().size(), "-");
        return fromFile;
    }());
}

// A failed write says which output and why, and stops the run with status 5.
struct WriteFailureCase {
    const char* name;
    std::vector<std::string> options;  // "F": a file in the test's folder, "P": a path under that file
    std::string target;                // named in the message; "F", "P" as above
    std::string message;
};

// P becomes a path below one.dat, which is a file and not a folder. With a slash at its end the
// target is a folder to create, so the message speaks of the folder and not of writing. /dev/full
// is a Linux device that can be opened but fails writes for lack of space.
const WriteFailureCase kWriteFailures[] = {
    {"no_such_folder", {"-o", "N"}, "N", "не удается записать: нет такой папки"},
    {"a_file_on_the_path", {"-o", "P"}, "P", "не удается записать: на пути файл, а не папка"},
    {"folder_where_a_file_is", {"-o", "P/"}, "P/", "не удается создать папку: на пути файл, а не папка"},
#ifndef _WIN32
    {"full_disk", {"-o", "/dev/full"}, "/dev/full", "не удается записать: диск заполнен"},
#endif
};

class WriteFailed : public ::testing::TestWithParam<WriteFailureCase> {};

TEST_P(WriteFailed, SaysWhichOutputAndWhy)
{
    const TempArchiveFile archive(MixedArchive(), "one.dat");
    const std::string file = archive.pathString();
    const auto substituted = [&](std::string text) {
        if (text == "N")
            return Utf8OfPath(archive.path().parent_path() / "no-such-folder" / "all.txt");
        // What follows the P is kept, so P/ becomes the same path with a slash at its end.
        if (text.starts_with("P"))
            return Utf8OfPath(archive.path() / "all.txt") + text.substr(1);
        return text;
    };
    std::vector<std::string> args;
    for (const auto& option : GetParam().options)
        args.push_back(substituted(option));
    // The archive is given twice, so a run that went on after the failed write could repeat its
    // message and fail the comparison.
    args.push_back(file);
    args.push_back(file);
    const CliRun run = RunWith(args);
    EXPECT_EQ(run.Status, kExitWriteFailed);
    EXPECT_EQ(run.Err, "ortin4report: " + substituted(GetParam().target) + ": " + GetParam().message + "\n");
}

INSTANTIATE_TEST_SUITE_P(Outputs, WriteFailed, ::testing::ValuesIn(kWriteFailures), CaseName);

TEST_F(Outputs, AFileWithoutWriteRightsSaysSo)
{
    const std::string target = (one_.path().parent_path() / "locked.txt").string();
    // The temporary stream closes at the end of the statement, so the text is in the file before
    // the rights are taken away.
    std::ofstream(target) << "yesterday";
    fs::permissions(target, fs::perms::owner_read);
    // Opened for appending, so that the attempt does not empty the file. A user such as root gets
    // in despite the permissions, and then there is nothing to test.
    if (std::ofstream(target, std::ios::app).is_open())
        GTEST_SKIP() << "this user writes any file";
    const CliRun run = RunWith({"-o", target, one_.pathString()});
    EXPECT_EQ(run.Status, kExitWriteFailed);
    EXPECT_EQ(run.Err, "ortin4report: " + target + ": не удается записать: нет прав на запись\n");
}

TEST_F(Outputs, TheFirstWriteErrorOfTheStreamStopsTheRunWithOneMessage)
{
    std::ostream closed(nullptr);  // every write fails, and the stream does not say why
    // Two archives in the first run, so that going on after the failed write could show as a
    // second message. The help and version texts are output as well, and losing them is a write
    // failure too.
    for (const std::vector<std::string>& args : {std::vector<std::string>{one_.pathString(), two_.pathString()},
                                                  std::vector<std::string>{"--help"},
                                                  std::vector<std::string>{"--version"}}) {
        std::istringstream in;
        std::ostringstream err;
        EXPECT_EQ(RunCli(args, in, closed, err), kExitWriteFailed) << args.front();
        EXPECT_EQ(err.str(), "ortin4report: стандартный вывод: не удается записать: ошибка записи\n");
    }
}

// Each output of a run is written anew, also when nothing could be documented: a
// daily job never hands on the day before's report.
struct RenewedCase {
    const char* name;
    std::vector<std::string> args;  // "O": the output file, "D": the output folder, "M": a missing archive,
                                    // "A": an archive with no events of entry 7
    std::string written;            // "O" or "D/<name>"
    int status;
    bool csvHeader = false;         // the output holds csv's header and nothing else
};

// Where no document came out, text and json leave an empty file and csv leaves its header. This
// holds also when a missing previous readout stops the run before any archive is documented. In a
// folder the file is named after the input even if that is missing: missing.dat gives missing.txt.
const RenewedCase kRenewed[] = {
    {"file_of_a_missing_archive", {"-o", "O", "M"}, "O", kExitFileFailed},
    {"csv_file_of_a_missing_archive", {"--format", "csv", "-o", "O", "M"}, "O", kExitFileFailed, true},
    {"csv_file_of_nothing_found", {"--format", "csv", "--entry", "7", "-o", "O", "A"}, "O", kExitNothingFound, true},
    {"json_file_of_a_missing_previous_readout", {"--format", "json", "--since", "M", "-o", "O", "A"}, "O",
     kExitFileFailed},
    {"folder_file_of_a_missing_archive", {"-o", "D", "M"}, "D/missing.txt", kExitFileFailed},
    {"csv_folder_file_of_nothing_found", {"--format", "csv", "--entry", "7", "-o", "D", "A"}, "D/one.csv",
     kExitNothingFound, true},
};

class RenewedOutput : public ::testing::TestWithParam<RenewedCase> {};

TEST_P(RenewedOutput, HoldsTheNewResultNotTheOld)
{
    const TempArchiveFile archive(MixedArchive(), "one.dat");
    const fs::path folder = archive.path().parent_path() / "out";
    // Made here so that the old report can be put into it, and so that -o finds a folder although
    // the cases give no slash at its end.
    fs::create_directory(folder);
    const std::string file = Utf8OfPath(archive.path().parent_path() / "report.out");
    const auto substituted = [&](const std::string& text) {
        if (text == "O")
            return file;
        if (text == "D")
            return Utf8OfPath(folder);
        if (text == "M")
            return Utf8OfPath(archive.path().parent_path() / "missing.dat");
        if (text == "A")
            return archive.pathString();
        // D alone is handled above; here the rest names a file inside the folder.
        if (text.starts_with("D/"))
            return Utf8OfPath(folder / text.substr(2));
        return text;
    };
    const std::string written = substituted(GetParam().written);
    // The old text is neither empty nor a csv header, so a file left as it was fails the
    // comparison in each case.
    std::ofstream(PathFromUtf8(written)) << "yesterday's report\n";
    std::vector<std::string> args;
    for (const auto& arg : GetParam().args)
        args.push_back(substituted(arg));
    const CliRun run = RunWith(args);
    EXPECT_EQ(run.Status, GetParam().status) << run.Err;
    EXPECT_EQ(ReadFileText(written), GetParam().csvHeader ? CsvHeader(false) : std::string());
}

INSTANTIATE_TEST_SUITE_P(Runs, RenewedOutput, ::testing::ValuesIn(kRenewed), CaseName);

TEST_F(Outputs, JsonLinesForSeveralArchives)
{
    const CliRun run = RunWith({"--format", "json", one_.pathString(), two_.pathString()});
    EXPECT_EQ(run.Status, kExitOk);
    EXPECT_EQ(run.Out, RunWith({"--format", "json", one_.pathString()}).Out
                           + RunWith({"--format", "json", two_.pathString()}).Out);
    // One line for each archive, closed by its line feed, so a reader can take the documents line
    // by line.
    EXPECT_EQ(std::count(run.Out.begin(), run.Out.end(), '\n'), 2);
}

TEST_F(Outputs, CheckEndsWithStatus3OnDamageAnd1WhenAFileFailed)
{
    const TempArchiveFile healthy(DeviceReadout(1500), "healthy.dat");
    EXPECT_EQ(RunWith({"--check", healthy.pathString()}).Status, kExitOk);
    // The damaged archive follows a healthy one, and the missing file below follows a damaged one,
    // so in both runs the graver status has to replace the one before it.
    EXPECT_EQ(RunWith({"--check", healthy.pathString(), one_.pathString()}).Status, kExitDamage);
    const std::string missing = (one_.path().parent_path() / "missing.dat").string();
    EXPECT_EQ(RunWith({"--check", one_.pathString(), missing}).Status, kExitFileFailed);
}

// ---- csv and encodings --------------------------------------------------------------

struct FieldCase {
    const char* name;
    std::string text;
    std::string field;
};

class Csv : public ::testing::TestWithParam<FieldCase> {};

TEST_P(Csv, QuotesOnlyWhatRfc4180Needs)
{
    EXPECT_EQ(CsvField(GetParam().text), GetParam().field);
}

// A comma, a quote, a line feed or a carriage return encloses the field in quotes, and a quote
// inside is doubled: a"b becomes "a""b". Blanks at the end need no quotes and must stay, as the
// formatter's cells are padded with them.
INSTANTIATE_TEST_SUITE_P(Fields, Csv,
                         ::testing::Values(FieldCase{"plain_with_trailing_blanks", "Норма           ", "Норма           "},
                                           FieldCase{"empty", "", ""},
                                           FieldCase{"comma", "a,b", "\"a,b\""},
                                           FieldCase{"quote", "a\"b", "\"a\"\"b\""},
                                           FieldCase{"line_feed", "a\nb", "\"a\nb\""},
                                           FieldCase{"carriage_return", "a\rb", "\"a\rb\""}),
                         CaseName);

// The values a script filters on, for one record of each kind.
struct DataCase {
    const char* name;
    ArchiveRecord record;
    // Eight fields: code, event, entry, time, date, entry number, entry kind and datetime.
    std::string csvRow;  // after "x.dat,7928,"
    // The keys listed are the ones compared, so a case may leave out those that add nothing.
    nlohmann::json json; // code, entry_number, entry_kind, datetime
};

// The code decides how an entry reads: 200 is block 8 with code 2 but relay 200 with code 50, and
// with code 20 the stored 9 is not shown at all. The datetime needs a full calendar moment, so
// 31.02.23, a missing time and year 00 leave it out while the other cells keep their texts. A
// record that is zero but for its year is blank and has not even a code.
const DataCase kDataCases[] = {
    {"input", {0, 5, 36, 15, 4, 17, 3, 24}, "0,Норма           ,5           ,04:15:36,17.03.24,5,вход,2024-03-17T04:15:36",
     {{"code", 0}, {"entry_number", 5}, {"entry_kind", "вход"}, {"datetime", "2024-03-17T04:15:36"}}},
    {"function_block", {2, 200, 0, 0, 12, 29, 2, 24}, "2,Авар. сигн. ,ФБ 8,12:00:00,29.02.24,8,ФБ,2024-02-29T12:00:00",
     {{"code", 2}, {"entry_number", 8}, {"entry_kind", "ФБ"}, {"datetime", "2024-02-29T12:00:00"}}},
    {"relay", {50, 200, 0, 0, 0, 24, 5, 18}, "50,Отключ. реле,реле 200,00:00:00,24.05.18,200,реле,2018-05-24T00:00:00",
     {{"code", 50}, {"entry_number", 200}, {"entry_kind", "реле"}, {"datetime", "2018-05-24T00:00:00"}}},
    {"system_event", {20, 9, 1, 2, 3, 4, 5, 6}, "20,Питание выкл,           ,03:02:01,04.05.06,,,2006-05-04T03:02:01",
     {{"code", 20}, {"entry_number", nullptr}, {"entry_kind", nullptr}, {"datetime", "2006-05-04T03:02:01"}}},
    {"not_a_calendar_day", {1, 1, 0, 0, 0, 31, 2, 23}, "1,Пред. сигн.     ,1           ,00:00:00,31.02.23,1,вход,",
     {{"code", 1}, {"entry_number", 1}, {"entry_kind", "вход"}, {"datetime", nullptr}}},
    {"no_time", {1, 1, 255, 255, 255, 1, 2, 23}, "1,Пред. сигн.     ,1           , ,01.02.23,1,вход,",
     {{"code", 1}, {"entry_number", 1}, {"entry_kind", "вход"}, {"datetime", nullptr}}},
    {"year_00", {1, 1, 0, 0, 0, 1, 2, 0}, "1,Пред. сигн.     ,1           ,00:00:00,01.02.00,1,вход,",
     {{"code", 1}, {"entry_number", 1}, {"entry_kind", "вход"}, {"datetime", nullptr}}},
    {"incorrect", {255, 3, 0, 0, 0, 1, 2, 23}, "255,**НЕКОРР ЗАП.**,,,,,,",
     {{"code", 255}, {"event", "**НЕКОРР ЗАП.**"}, {"entry", nullptr}, {"time", nullptr}, {"date", nullptr},
      {"entry_number", nullptr}, {"entry_kind", nullptr}, {"datetime", nullptr}}},
    {"blank", {0, 0, 0, 0, 0, 0, 0, 9}, ",,,,,,,",
     {{"code", nullptr}, {"event", nullptr}, {"entry", nullptr}, {"time", nullptr}, {"date", nullptr},
      {"entry_number", nullptr}, {"entry_kind", nullptr}, {"datetime", nullptr}}},
};

class DataFields : public ::testing::TestWithParam<DataCase> {
protected:
    ReportDocument document() const
    {
        ReportDocument document;
        document.Caption = "Архив: файл x.dat";
        // Offset 7928 is slot 991, the last of the ring.
        document.Rows.push_back({RingOffset::atByte(7928), GetParam().record});
        return document;
    }
};

TEST_P(DataFields, CsvRowHoldsTheTextsAndTheValues)
{
    // Rows end in a carriage return and a line feed, as in RFC 4180, whatever the system.
    EXPECT_EQ(CsvDocument(document(), "x.dat", false),
              "archive,offset,code,event,entry,time,date,entry_number,entry_kind,datetime\r\n"
              "x.dat,7928," + GetParam().csvRow + "\r\n");
}

TEST_P(DataFields, JsonRecordHoldsTheSameValues)
{
    const auto json = nlohmann::json::parse(JsonDocument(document(), "x.dat"));
    EXPECT_EQ(json.at("archive"), "x.dat");
    const auto& record = json.at("records").at(0);
    EXPECT_EQ(record.at("offset"), 7928);
    const auto bytes = GetParam().record.toBytes();
    // The stored bytes are given unchanged beside the texts made from them, so a reader of the
    // json can get back the record itself.
    EXPECT_EQ(record.at("bytes").get<std::vector<std::uint8_t>>(), std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
    for (const auto& [key, value] : GetParam().json.items())
        EXPECT_EQ(record.at(key), value) << key;
    // The table's cells, an empty one as null, as csv's empty field.
    const RecordCells cells = RecordCellTexts(GetParam().record);
    const char* const keys[] = {"event", "entry", "time", "date"};
    for (std::size_t column = 0; column < kCellCount; ++column) {
        // A json value made without an argument is null. A cell of one blank, such as the time in
        // the no_time case, is not empty and stays a string.
        const nlohmann::json expected = cells[column].empty() ? nlohmann::json() : nlohmann::json(cells[column]);
        EXPECT_EQ(record.at(keys[column]), expected) << keys[column];
    }
}

INSTANTIATE_TEST_SUITE_P(Records, DataFields, ::testing::ValuesIn(kDataCases), CaseName);

TEST(CsvDocument, BomGoesFirst)
{
    // A document without rows still has its header, and the mark stands before it.
    EXPECT_EQ(CsvDocument(ReportDocument{}, "x.dat", true), "\xEF\xBB\xBF" + CsvHeader(false));
}

TEST(JsonDocument, TheCellsOfEveryEventCodeNeedNoEscapeOrQuotes)
{
    // The json and csv writers take the formatter's texts as they are.
    for (unsigned code = 0; code < 256; ++code) {
        // 1 is a plain input, while 200 reads as a block or a relay depending on the code, so the
        // different ways to write an entry are covered.
        for (const int entry : {1, 200}) {
            const ArchiveRecord record{static_cast<std::uint8_t>(code), static_cast<std::uint8_t>(entry), 255, 255, 255, 1, 2, 3};
            // Such a character in a cell would break a json string or split a csv row, because
            // nothing escapes it on the way. A new event text that holds one needs a change in the
            // writers too.
            for (const auto& cell : RecordCellTexts(record))
                EXPECT_EQ(cell.find_first_of(",\"\\\x01\x02\x03\x04\x05\x06\x07\x08\t\n\x0b\x0c\r\x0e\x0f"
                                             "\x10\x11\x12\x13\x14\x15\x16\x17\x18\x19\x1a\x1b\x1c\x1d\x1e\x1f"),
                          std::string::npos)
                    << "code " << code;
        }
    }
}

TEST(JsonDocument, EscapesQuotesBackslashesAndControlCharacters)
{
    ReportDocument document;
    // The hex escape ends at the dot. A digit or a letter from a to f right after it would be read
    // as part of the escape.
    document.Caption = "Архив: файл /a/\"b\\c\td\x01.dat";
    // Reading the document back shows both that it is valid json and that its escapes give the
    // same name again.
    const auto json = nlohmann::json::parse(JsonDocument(document, "/a/\"b\\c\td\x01.dat"));
    EXPECT_EQ(json.at("caption"), document.Caption);
    EXPECT_EQ(json.at("archive"), "/a/\"b\\c\td\x01.dat");
}

TEST(JsonDocument, ReplacesBytesOfAPathThatAreNotUtf8)
{
    ReportDocument document;
    document.Caption = "Архив: файл /a/\xFF.dat";
    // The whole text is compared, which also fixes the order of the keys and the line feed at the
    // end.
    EXPECT_EQ(JsonDocument(document, "/a/\xFF.dat"),
              "{\"archive\":\"/a/\uFFFD.dat\",\"caption\":\"Архив: файл /a/\uFFFD.dat\",\"records\":[]}\n");
}

struct Utf8Case {
    const char* name;
    std::string path;
    std::string inJson;  // each byte that is not part of valid UTF-8 as one U+FFFD
};

class JsonPath : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(JsonPath, IsValidUtf8)
{
    const auto json = nlohmann::json::parse(JsonDocument(ReportDocument{}, GetParam().path));
    EXPECT_EQ(json.at("archive"), GetParam().inJson);
}

// Literals are split before the letter b because b is a hex digit and would be read into the
// escape. A replacement stands for each bad byte and not for each sequence: the three bytes of an
// encoded surrogate give three, and E2 82 cut short at the end gives two. The shortest and the
// highest valid sequences must pass unchanged.
INSTANTIATE_TEST_SUITE_P(
    Bytes, JsonPath,
    ::testing::Values(Utf8Case{"two_three_and_four_bytes", "ё\u20AC\U0010FFFF", "ё\u20AC\U0010FFFF"},
                      Utf8Case{"lowest_of_each_length", "\xC2\x80\xE0\xA0\x80\xF0\x90\x80\x80",
                               "\u0080\u0800\U00010000"},
                      Utf8Case{"overlong_two_bytes", "a\xC0\xAF" "b", "a\uFFFD\uFFFDb"},
                      Utf8Case{"overlong_three_bytes", "a\xE0\x80\x80" "b", "a\uFFFD\uFFFD\uFFFDb"},
                      Utf8Case{"overlong_four_bytes", "a\xF0\x8F\xBF\xBF" "b", "a\uFFFD\uFFFD\uFFFD\uFFFDb"},
                      Utf8Case{"surrogate", "a\xED\xA0\x80" "b", "a\uFFFD\uFFFD\uFFFDb"},
                      Utf8Case{"above_u10ffff", "a\xF4\x90\x80\x80" "b", "a\uFFFD\uFFFD\uFFFD\uFFFDb"},
                      Utf8Case{"lead_c1_f5_ff", "\xC1\xBF\xF5\x80\xFF", "\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD"},
                      Utf8Case{"cut_short_at_the_end", "a\xE2\x82", "a\uFFFD\uFFFD"}),
    CaseName);

struct EncodingCase {
    const char* name;
    std::string utf8;
    std::string cp1251;
    // The number of question marks put in, which the run reports in its message.
    std::size_t replaced;
};

class Cp1251 : public ::testing::TestWithParam<EncodingCase> {};

TEST_P(Cp1251, KeepsWhatItCanHoldAndMarksTheRest)
{
    const EncodedText encoded = ToCp1251(GetParam().utf8);
    EXPECT_EQ(encoded.Bytes, GetParam().cp1251);
    EXPECT_EQ(encoded.Replaced, GetParam().replaced);
}

// A well-formed sequence counts as one character here: the three bytes of an encoded surrogate and
// the four of the emoji give one question mark each, unlike the json writer's replacement for each
// byte. FF and FE begin no sequence and count singly. An accented letter is marked as well and not
// turned into its plain look-alike.
INSTANTIATE_TEST_SUITE_P(
    Texts, Cp1251,
    ::testing::Values(EncodingCase{"ascii", "a.dat\t\t", "a.dat\t\t", 0},
                      EncodingCase{"cyrillic", "Архив ёЁ", "\xC0\xF0\xF5\xE8\xE2 \xB8\xA8", 0},
                      EncodingCase{"number_sign", " вход № ", " \xE2\xF5\xEE\xE4 \xB9 ", 0},
                      EncodingCase{"not_in_cp1251", "a中b", "a?b", 1},
                      EncodingCase{"no_look_alike", "café", "caf?", 1},
                      EncodingCase{"encoded_surrogate", "a\xED\xA0\x80" "b", "a?b", 1},
                      EncodingCase{"emoji", "\xF0\x9F\x99\x82!", "?!", 1},
                      EncodingCase{"not_utf8", "a\xFF\xFE" "b", "a??b", 2},
                      EncodingCase{"cut_short_at_the_end", "a\xD0", "a?", 1}),
    CaseName);

TEST(Cp1251Run, ReplacesWhatCp1251CannotHoldAndSaysSo)
{
    // One character of this name is not in cp1251, and with text output the name stands only in
    // the caption, hence the count of 1 in the message.
    const TempArchiveFile archive(YoungArchive(), "архив-中.dat");
    const CliRun run = RunWith({"--encoding", "cp1251", "--block", "1", archive.pathString()});
    EXPECT_EQ(run.Status, kExitOk);
    // The message names the file in full; only the document is converted.
    EXPECT_EQ(run.Err, "ortin4report: " + archive.pathString() + ": знаков, которых нет в cp1251, заменено на «?»: 1\n");
    const std::string utf8 = RunWith({"--block", "1", archive.pathString()}).Out;
    const std::string cp1251 = ToCp1251(utf8).Bytes;
    // The constant decides whether cp1251 text gets CR LF line ends, so the expected bytes follow
    // it and the test holds for both settings.
    EXPECT_EQ(run.Out, kCrLfInCp1251Text ? WithCrLf(cp1251) : cp1251);
    EXPECT_NE(run.Out.find("\xE0\xF0\xF5\xE8\xE2-?.dat"), std::string::npos);
}

}  // namespace
}  // namespace ortin::cli::test
