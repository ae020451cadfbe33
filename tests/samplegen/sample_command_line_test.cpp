// ortin4samplegen run as a function: what it writes where, its messages and its help.

// lib
#include "archive_builder.h"
#include "archive_image.h"
#include "sample_command_line.h"

// Std
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

namespace ortin::samplegen {
namespace {

using test::CaseName;
using test::PrintTo;
using test::ReadFileText;
using test::TempArchiveFile;

// Status starts at -1 until runWith replaces it with what RunSampleGen returned. Out and Err hold
// the whole text of the two streams.
struct SampleRun {
    int Status = -1;
    std::string Out;
    std::string Err;
};

// Each call has streams of its own, so the text of one run never mixes with that of another. The
// arguments begin with the first option: no program name goes before them.
SampleRun runWith(const std::vector<std::string>& args)
{
    std::ostringstream out;
    std::ostringstream err;
    SampleRun run;
    run.Status = RunSampleGen(args, out, err);
    run.Out = out.str();
    run.Err = err.str();
    return run;
}

// Built from the iterator range, so zero bytes are kept and an archive can be compared whole with
// the text captured from a stream.
std::string asText(const std::vector<std::uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

// The file of an empty archive, made without the generator: a blank ring and the
// empty marker.
std::string emptyArchive()
{
    ArchiveImage image;
    image.WriteOffset = kEmptyMarker;
    return asText(image.toFileBytes());
}

// ---------------------------------------------------------------------------
// What is written to standard output ("-o -").

struct WrittenCase {
    const char* name;
    std::vector<std::string> args;
    // A plain function pointer: emptyArchive and the lambdas without captures both convert to it.
    // It is called in the test body, so registering the rows generates no archive.
    std::string (*expected)();
};

class WritesToStandardOutput : public ::testing::TestWithParam<WrittenCase> {};

TEST_P(WritesToStandardOutput, TheArchiveAskedFor)
{
    const SampleRun run = runWith(GetParam().args);
    EXPECT_EQ(run.Status, kSampleExitOk) << run.Err;
    EXPECT_EQ(run.Err, "");
    EXPECT_EQ(run.Out, GetParam().expected());
    // Looks in the working directory, where a run that took "-" for a file name would leave the
    // file. One left there beforehand fails the test too.
    EXPECT_FALSE(std::filesystem::exists("-")) << "a file named \"-\" was written";
}

// Each row sets a command line against an archive made directly in code. Comparing the bytes works
// only because the generator gives the same bytes for the same settings. The rows also put "-o"
// before and after the other options, so the order must not matter.
INSTANTIATE_TEST_SUITE_P(
    Arguments, WritesToStandardOutput,
    ::testing::Values(
        WrittenCase{"defaults", {"-o", "-"}, [] { return asText(GenerateSampleArchive({})); }},
        WrittenCase{"no_events_with_the_defaults", {"-n", "0", "-o", "-"}, emptyArchive},
        WrittenCase{"long_options", {"--events", "0", "--output", "-"}, emptyArchive},
        WrittenCase{"few_events_with_the_defaults", {"-o", "-", "-n", "3"},
                    [] {
                        SampleConfig config;
                        config.Events = 3;
                        // The row gives neither --blank nor --incorrect, so the run must arrive at
                        // these two figures by itself. The newest record may not be blank, which
                        // leaves 3 - 1 = 2 blank slots for 3 events.
                        config.BlankSlots = 2;
                        config.IncorrectRecords = 0;
                        return asText(GenerateSampleArchive(config));
                    }},
        WrittenCase{"every_setting",
                    {"-o", "-", "-s", "4294967295", "-n", "2000", "-d", "3", "--start", "2030-01-31", "--inputs", "5",
                     "--relays", "0", "--blank", "2", "--incorrect", "3"},
                    [] {
                        SampleConfig config;
                        // The greatest seed accepted, 2^32 - 1. The next number, 4294967296, is
                        // refused in the UsageError rows.
                        config.Seed = 4294967295U;
                        config.Events = 2000;
                        config.Days = 3;
                        config.Start = std::chrono::year{2030} / 1 / 31;
                        config.Inputs = 5;
                        config.Relays = 0;
                        config.BlankSlots = 2;
                        config.IncorrectRecords = 3;
                        return asText(GenerateSampleArchive(config));
                    }},
        WrittenCase{"repeated_option_takes_the_last", {"-n", "5", "-o", "-", "-n", "0"}, emptyArchive}),
    CaseName);

// ---------------------------------------------------------------------------
// Into a file.

TEST(RunSampleGen, WritesTheFileNamed)
{
    // The file already exists with other content, so any 0x55 byte that survives the write shows
    // up in the comparison. The Cyrillic folder and file name check that a UTF-8 path reaches the
    // file system intact.
    const TempArchiveFile old(std::vector<std::uint8_t>(9000, 0x55), "образцы/старый.dat");
    const SampleRun run = runWith({"-o", old.pathString()});
    EXPECT_EQ(run.Status, kSampleExitOk) << run.Err;
    EXPECT_EQ(run.Out, "");
    EXPECT_EQ(ReadFileText(old.pathString()), asText(GenerateSampleArchive({})));
}

TEST(RunSampleGen, FileThatCannotBeWrittenIsStatus1)
{
    // Serves only for its temporary folder, which must outlive the run. The subfolder named below
    // is never made, so the file cannot be opened there.
    const TempArchiveFile somewhere({});
    const std::string path = Utf8OfPath(somewhere.path().parent_path() / "нет_папки" / "sample.dat");
    const SampleRun run = runWith({"-o", path});
    EXPECT_EQ(run.Status, kSampleExitWriteFailed);
    // The whole error text is compared, so a failed write prints this one line and no usage after
    // it.
    EXPECT_EQ(run.Err, "ortin4samplegen: не удается записать файл " + path + "\n");
}

// ---------------------------------------------------------------------------
// A wrong command line: a Russian line naming the fault, the short usage, nothing written.

struct UsageCase {
    const char* name;
    std::vector<std::string> args;
    const char* message;
};

class UsageError : public ::testing::TestWithParam<UsageCase> {};

TEST_P(UsageError, IsStatus2WithItsMessage)
{
    std::vector<std::string> args = GetParam().args;
    // Put in front so that a command line accepted by mistake would send its archive to run.Out,
    // where the check below sees it, and not into a file. The last of a repeated option counts, so
    // the "-o" of the empty_output row still takes effect.
    args.insert(args.begin(), {"-o", "-"});
    const SampleRun run = runWith(args);
    EXPECT_EQ(run.Status, kSampleExitUsage);
    EXPECT_EQ(run.Out, "");
    const std::string firstLine = run.Err.substr(0, run.Err.find('\n'));
    EXPECT_EQ(firstLine, std::string("ortin4samplegen: ") + GetParam().message);
    // The leading line break requires the usage to start a line of its own after the message.
    EXPECT_NE(run.Err.find("\nИспользование: ortin4samplegen "), std::string::npos) << run.Err;
}

// The numeric rows sit just past a limit: 1000001 against 1000000, and 4294967296 against 2^32 -
// 1. 2023 is not a leap year, so its 29 February has the right form but does not exist. With "-n
// -5" the "-5" is taken as the value, not as an option. Messages name --events and --seed even
// when the short form was typed.
INSTANTIATE_TEST_SUITE_P(
    Lines, UsageError,
    ::testing::Values(
        UsageCase{"unknown_option", {"--colour"}, "неизвестный параметр: --colour"},
        UsageCase{"stray_argument", {"sample.dat"}, "лишний аргумент: sample.dat"},
        UsageCase{"missing_value", {"--seed"}, "--seed: нет значения"},
        UsageCase{"empty_output", {"-o", ""}, "-o: не задано имя файла"},
        UsageCase{"events_not_a_number", {"-n", "много"}, "--events: нужно целое неотрицательное число, а не «много»"},
        UsageCase{"negative_events", {"-n", "-5"}, "--events: нужно целое неотрицательное число, а не «-5»"},
        UsageCase{"events_past_the_limit", {"-n", "1000001"},
                  "--events: число записей должно быть от 0 до 1000000, а не 1000001"},
        UsageCase{"seed_past_32_bits", {"-s", "4294967296"},
                  "--seed: нужно целое число от 0 до 4294967295, а не «4294967296»"},
        UsageCase{"no_such_start_date", {"--start", "2023-02-29"},
                  "--start: нужна дата вида ГГГГ-ММ-ДД, например 2024-03-11, а не «2023-02-29»"},
        UsageCase{"start_in_another_form", {"--start", "11.03.2024"},
                  "--start: нужна дата вида ГГГГ-ММ-ДД, например 2024-03-11, а не «11.03.2024»"},
        UsageCase{"blank_given_for_too_few_events", {"-n", "3", "--blank", "3"},
                  "--blank: пустых ячеек (кроме самой новой записи) может быть от 0 до 2, а не 3"}),
    CaseName);

// ---------------------------------------------------------------------------
// Help and version.

TEST(RunSampleGen, HelpWinsOverEverythingElse)
{
    // The last row has an unknown option and a bad number before "-h", so neither fault may end
    // the run before the help request is found.
    for (const auto& args : std::vector<std::vector<std::string>>{
             {"--help"}, {"-h"}, {"--version", "--help"}, {"--colour", "-n", "x", "-h"}}) {
        const SampleRun run = runWith(args);
        EXPECT_EQ(run.Status, kSampleExitOk);
        EXPECT_EQ(run.Out, SampleHelpText());
        EXPECT_EQ(run.Err, "");
    }
}

TEST(RunSampleGen, VersionNamesTheProgram)
{
    const SampleRun run = runWith({"--version"});
    EXPECT_EQ(run.Status, kSampleExitOk);
    EXPECT_EQ(run.Out, SampleVersionText() + "\n");
    // A search with rfind from position 0 can match only at the very start, so this tests the
    // prefix.
    EXPECT_EQ(run.Out.rfind("ortin4samplegen ", 0), 0U);
}

// The help is Russian, names the program rather than the path it was started from, and
// is laid out as help2man reads it: every option on a line of its own, two blanks or
// more between it and its description, no line wider than 80 characters.
TEST(SampleHelpText, RussianAndLaidOutForTheManualPage)
{
    const std::string help(SampleHelpText());
    EXPECT_NE(help.find("\nИспользование:\n  ortin4samplegen [параметры]\n"), std::string::npos);
    EXPECT_NE(help.find("\nПараметры:\n"), std::string::npos);
    EXPECT_NE(help.find("\nКоды завершения:\n"), std::string::npos);
    // The line break and two blanks in front, and the two blanks behind, are part of the text
    // searched for. An option in the middle of a line, or one blank away from its description, is
    // not found.
    for (const char* option : {"-o, --output ФАЙЛ", "-s, --seed N", "-n, --events N", "-d, --days N",
                               "--start ГГГГ-ММ-ДД", "--inputs N", "--relays N", "--blank N", "--incorrect N",
                               "-h, --help", "--version"})
        EXPECT_NE(help.find(std::string("\n  ") + option + "  "), std::string::npos) << option;

    std::istringstream lines(help);
    for (std::string line; std::getline(lines, line);) {
        std::size_t characters = 0;
        // Counts characters, not bytes: UTF-8 continuation bytes have the form 10xxxxxx and are
        // skipped. A Cyrillic letter such as D0 AF adds 1 for D0 and 0 for AF, so a Russian line
        // may take well over 80 bytes.
        for (const char c : line)
            characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
        EXPECT_LE(characters, 80U) << line;
    }
}

}  // namespace
}  // namespace ortin::samplegen
