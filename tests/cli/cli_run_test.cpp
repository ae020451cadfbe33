// ortin4report's command line, outputs and error paths.

#include "cli_fixtures.h"
#include "cli_run.h"
#include "output_formats.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace ortin::cli::test {
namespace {

namespace fs = std::filesystem;
using ortin::test::ArchiveBuilder;
using ortin::test::CaseName;
using ortin::test::PrintTo;
using ortin::test::TempArchiveFile;

// ---- usage errors -------------------------------------------------------------

struct UsageCase {
    const char* name;
    std::vector<std::string> args;  // "A" stands for an archive that exists
    std::string message;
};

const UsageCase kUsageCases[] = {
    {"no_archive", {}, "не указан ни один файл архива"},
    {"unknown_option", {"--bogus", "A"}, "неизвестный параметр: --bogus"},
    {"block_0", {"--block", "0", "A"}, "--block: номер блока должен быть от 1 до 62, а не «0»"},
    {"block_63", {"--block", "63", "A"}, "--block: номер блока должен быть от 1 до 62, а не «63»"},
    {"block_not_a_number", {"--block", "x", "A"}, "--block: номер блока должен быть от 1 до 62, а не «x»"},
    {"block_signed", {"--block", "+5", "A"}, "--block: номер блока должен быть от 1 до 62, а не «+5»"},
    {"block_without_value", {"A", "--block"}, "--block: нет значения, или параметр указан больше одного раза"},
    {"block_twice", {"--block", "1", "--block", "2", "A"}, "--block: нет значения, или параметр указан больше одного раза"},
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
    {"check_as_csv", {"--check", "--format", "csv", "A"}, "--check выдает только текстовую сводку, --format с ним не сочетается"},
    {"csv_of_two_to_one_stream", {"--format", "csv", "A", "A"}, "для нескольких архивов в формате csv -o должен указывать папку"},
    {"output_is_the_archive", {"-o", "A", "A"}, "-o указывает на один из файлов архивов, а они не перезаписываются"},
};

class UsageError : public ::testing::TestWithParam<UsageCase> {};

TEST_P(UsageError, GivesStatus2AndTheShortHelp)
{
    const TempArchiveFile archive(MixedArchive());
    std::vector<std::string> args = GetParam().args;
    for (auto& arg : args)
        if (arg == "A")
            arg = archive.pathString();
    const CliRun run = RunWith(args);
    EXPECT_EQ(run.Status, kExitUsage);
    EXPECT_EQ(run.Out, "");
    EXPECT_EQ(run.Err, "ortin4report: " + GetParam().message + "\n" + std::string(ShortHelpText()));
}

INSTANTIATE_TEST_SUITE_P(CommandLines, UsageError, ::testing::ValuesIn(kUsageCases), CaseName);

TEST(Help, PrintsTheRussianHelpAndSucceeds)
{
    for (const auto* flag : {"--help", "-h"}) {
        const CliRun run = RunWith({"--block", "99", flag});
        EXPECT_EQ(run.Status, kExitOk);
        EXPECT_EQ(run.Out, std::string(HelpText()));
        EXPECT_EQ(run.Err, "");
    }
}

// ---- file failures ------------------------------------------------------------

struct FailureCase {
    const char* name;
    std::vector<std::string> options;
    std::function<std::vector<std::uint8_t>()> bytes;  // none: no such file
    std::string message;
    bool directory = false;
};

std::vector<std::uint8_t> emptyArchive() { return ArchiveBuilder().fillAll().writeOffset(255).bytes(); }

const FailureCase kFailures[] = {
    {"missing_file", {}, nullptr, "Архив не удается открыть"},
    {"directory", {}, nullptr, "Архив не удается открыть", true},
    {"empty_archive", {}, emptyArchive, "архив пуст"},
    {"empty_archive_block", {"--block", "3"}, emptyArchive, "архив пуст"},
    {"no_records_for_entry", {"--entry", "7"}, MixedArchive, "нет событий"},
    {"date_not_found", {"--date", "24.05.18"}, MixedArchive, "Указанная дата не найдена"},
    {"missing_file_check", {"--check"}, nullptr, "Архив не удается открыть"},
    {"directory_check", {"--check"}, nullptr, "Архив не удается открыть", true},
};

class FileFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(FileFailure, SaysWhyGoesOnWithTheNextFileAndEndsWithStatus1)
{
    const FailureCase& c = GetParam();
    const TempArchiveFile good(YoungArchive(), "good.dat");
    const TempArchiveFile scratch({}, "bad.dat");
    std::string bad = scratch.pathString();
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
    const CliRun expectedGood = RunWith(goodOnly);

    const CliRun run = RunWith(args);
    EXPECT_EQ(run.Status, kExitFileFailed);
    EXPECT_EQ(run.Err, bad + ": " + c.message + "\n");
    EXPECT_EQ(run.Out, expectedGood.Out);
}

INSTANTIATE_TEST_SUITE_P(Files, FileFailure, ::testing::ValuesIn(kFailures), CaseName);

TEST(FileFailure, EmptyFileNameIsTheWindowsNoFileName)
{
    const CliRun run = RunWith({""});
    EXPECT_EQ(run.Status, kExitFileFailed);
    EXPECT_NE(run.Err.find("Не задано имя файла архива"), std::string::npos);
}

TEST(FileFailure, MissingPreviousReadoutStopsTheRun)
{
    const TempArchiveFile current(DeviceReadout(800));
    const std::string missing = (current.path().parent_path() / "old.dat").string();
    const CliRun run = RunWith({"--since", missing, current.pathString()});
    EXPECT_EQ(run.Status, kExitFileFailed);
    EXPECT_EQ(run.Err, missing + ": Архив не удается открыть\n");
    EXPECT_EQ(run.Out, "");
}

// ---- the archives are never written ---------------------------------------------

struct UntouchedCase {
    const char* name;
    std::vector<std::string> args;  // "A": the archive, "D": its folder, "B": a second archive there
};

const UntouchedCase kUntouched[] = {
    {"report_to_stdout", {"A"}},
    {"every_format_into_its_folder", {"--format", "csv", "-o", "D", "A", "B"}},
    {"json_into_its_folder", {"--format", "json", "-o", "D", "A"}},
    {"text_into_its_folder_named_like_an_output", {"-o", "D", "A", "B"}},
    {"output_is_the_archive", {"-o", "A", "A"}},
    {"check", {"--check", "-o", "D", "A", "B"}},
    {"since_itself", {"--since", "A", "A"}},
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
    fs::last_write_time(archive.path(), fs::file_time_type::clock::now() - std::chrono::hours(24));
    fs::last_write_time(second, fs::last_write_time(archive.path()));
    const auto past = fs::last_write_time(archive.path());
    const auto bytes = ReadBytes(archive.pathString());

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

    for (const fs::path& path : {archive.path(), second}) {
        EXPECT_EQ(ReadBytes(path.string()), bytes) << path;
        EXPECT_EQ(fs::last_write_time(path), past) << path;
    }
}

INSTANTIATE_TEST_SUITE_P(Runs, Untouched, ::testing::ValuesIn(kUntouched), CaseName);

TEST(Untouched, AnOutputThatWouldBeAnArchiveIsRefused)
{
    const TempArchiveFile archive(MixedArchive(), "arhiv.dat");
    const fs::path second = archive.path().parent_path() / "arhiv.txt";
    fs::copy_file(archive.path(), second);
    const CliRun run = RunWith({"-o", archive.path().parent_path().string(), second.string()});
    EXPECT_EQ(run.Status, kExitFileFailed);
    EXPECT_EQ(run.Err, second.string() + ": " + second.string() + " - файл архива, он не перезаписывается\n");
}

// ---- outputs ----------------------------------------------------------------------

TEST(OutputNames, AreTheArchivesNamesWithTheFormatsExtension)
{
    CliOptions text;
    EXPECT_EQ(OutputFileNames({"/a/x.dat", "/b/x.dat", "y", "/c/x.dat", "x-2.dat"}, text),
              (std::vector<std::string>{"x.txt", "x-2.txt", "y.txt", "x-3.txt", "x-2-2.txt"}));
    CliOptions csv;
    csv.Format = OutputFormat::Csv;
    EXPECT_EQ(OutputFileNames({"/a/arhiv.1.dat"}, csv), std::vector<std::string>{"arhiv.1.csv"});
    CliOptions check;
    check.Mode = Selection::Check;
    EXPECT_EQ(OutputFileNames({"/a/x.dat"}, check), std::vector<std::string>{"x.check.txt"});
}

class Outputs : public ::testing::Test {
protected:
    Outputs() : one_(MixedArchive(), "one.dat"), two_(YoungArchive(), "two.dat") {}
    TempArchiveFile one_;
    TempArchiveFile two_;
    fs::path folder() const { return one_.path().parent_path() / "out"; }
};

TEST_F(Outputs, FolderHoldsOneFilePerArchive)
{
    const std::string target = folder().string() + "/";  // created, as it ends in "/"
    const CliRun run = RunWith({"--format", "csv", "--bom", "-o", target, one_.pathString(), two_.pathString()});
    EXPECT_EQ(run.Status, kExitOk);
    EXPECT_EQ(run.Out, "");
    EXPECT_EQ(ReadText((folder() / "one.csv").string()), RunWith({"--format", "csv", "--bom", one_.pathString()}).Out);
    EXPECT_EQ(ReadText((folder() / "two.csv").string()), RunWith({"--format", "csv", "--bom", two_.pathString()}).Out);
}

TEST_F(Outputs, OneFileHoldsTheDocumentsInOrder)
{
    const std::string target = (one_.path().parent_path() / "all.txt").string();
    const CliRun run = RunWith({"-o", target, one_.pathString(), two_.pathString()});
    EXPECT_EQ(run.Status, kExitOk);
    EXPECT_EQ(ReadText(target), RunWith({one_.pathString()}).Out + RunWith({two_.pathString()}).Out);
}

TEST_F(Outputs, AFailedArchiveLeavesNoOutputFile)
{
    const std::string missing = (one_.path().parent_path() / "missing.dat").string();
    const std::string target = (one_.path().parent_path() / "report.txt").string();
    EXPECT_EQ(RunWith({"-o", target, missing}).Status, kExitFileFailed);
    EXPECT_FALSE(fs::exists(target));
    fs::create_directory(folder());
    EXPECT_EQ(RunWith({"-o", folder().string(), missing}).Status, kExitFileFailed);
    EXPECT_TRUE(fs::is_empty(folder()));
}

TEST_F(Outputs, JsonLinesForSeveralArchives)
{
    const CliRun run = RunWith({"--format", "json", one_.pathString(), two_.pathString()});
    EXPECT_EQ(run.Status, kExitOk);
    EXPECT_EQ(run.Out, RunWith({"--format", "json", one_.pathString()}).Out
                           + RunWith({"--format", "json", two_.pathString()}).Out);
    EXPECT_EQ(std::count(run.Out.begin(), run.Out.end(), '\n'), 2);
}

TEST_F(Outputs, CheckEndsWithStatus3OnDamageAnd1WhenAFileFailed)
{
    const TempArchiveFile healthy(DeviceReadout(1500), "healthy.dat");
    EXPECT_EQ(RunWith({"--check", healthy.pathString()}).Status, kExitOk);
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

INSTANTIATE_TEST_SUITE_P(Fields, Csv,
                         ::testing::Values(FieldCase{"plain_with_trailing_blanks", "Норма           ", "Норма           "},
                                           FieldCase{"empty", "", ""},
                                           FieldCase{"comma", "a,b", "\"a,b\""},
                                           FieldCase{"quote", "a\"b", "\"a\"\"b\""},
                                           FieldCase{"line_feed", "a\nb", "\"a\nb\""},
                                           FieldCase{"carriage_return", "a\rb", "\"a\rb\""}),
                         CaseName);

TEST(CsvDocument, HasAHeaderRowAndCrLfRows)
{
    ArchiveDocument document;
    document.Caption = "Архив: файл x.dat";
    ArchiveRecord record;
    record.EventCode = 50;
    record.EntryNumber = 200;
    record.Day = 24;
    record.Month = 5;
    record.Year = 18;
    document.Rows.push_back({RingOffset::atByte(7928), record, RecordCellTexts(record)});
    document.Rows.push_back({RingOffset::atByte(0), ArchiveRecord{}, RecordCellTexts(ArchiveRecord{})});
    EXPECT_EQ(CsvDocument(document, false),
              "Смещение,Событие,Номер входа,Время,Дата\r\n"
              "7928,Отключ. реле,реле 200,00:00:00,24.05.18\r\n"
              "0,,,,\r\n");
    EXPECT_EQ(CsvDocument(document, true).substr(0, 3), "\xEF\xBB\xBF");
}

TEST(JsonDocument, ReplacesBytesOfAPathThatAreNotUtf8)
{
    ArchiveDocument document;
    document.Caption = "Архив: файл /a/\xFF.dat";
    EXPECT_EQ(JsonDocument(document), "{\"caption\":\"Архив: файл /a/\uFFFD.dat\",\"records\":[]}\n");
}

struct EncodingCase {
    const char* name;
    std::string utf8;
    std::string cp1251;
    std::size_t replaced;
};

class Cp1251 : public ::testing::TestWithParam<EncodingCase> {};

TEST_P(Cp1251, KeepsWhatItCanHoldAndMarksTheRest)
{
    const EncodedText encoded = ToCp1251(GetParam().utf8);
    EXPECT_EQ(encoded.Bytes, GetParam().cp1251);
    EXPECT_EQ(encoded.Replaced, GetParam().replaced);
}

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
    const TempArchiveFile archive(YoungArchive(), "архив-中.dat");
    const CliRun run = RunWith({"--encoding", "cp1251", "--block", "1", archive.pathString()});
    EXPECT_EQ(run.Status, kExitOk);
    EXPECT_EQ(run.Err, archive.pathString() + ": знаков, которых нет в cp1251, заменено на «?»: 1\n");
    const std::string utf8 = RunWith({"--block", "1", archive.pathString()}).Out;
    const std::string cp1251 = ToCp1251(utf8).Bytes;
    EXPECT_EQ(run.Out, kCrLfInCp1251Text ? WithCrLf(cp1251) : cp1251);
    EXPECT_NE(run.Out.find("\xE0\xF0\xF5\xE8\xE2-?.dat"), std::string::npos);
}

}  // namespace
}  // namespace ortin::cli::test
