// ortin4report's outputs for a few archives, against files kept under golden/.
// The archive's path, which differs from run to run, stands as @ARCHIVE@ there.
// ORTIN_UPDATE_GOLDEN=1 rewrites the files from the program's present output.

#include "cli_fixtures.h"
#include "output_formats.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>

namespace ortin::cli::test {
namespace {

using ortin::test::CaseName;
using ortin::test::PrintTo;
using ortin::test::TempArchiveFile;

constexpr std::string_view kPlaceholder = "@ARCHIVE@";

struct GoldenCase {
    const char* name;
    std::function<std::vector<std::uint8_t>()> archive;
    std::vector<std::string> options;
    const char* golden;
    bool cp1251Text = false;  // the files hold LF line ends; on Windows such text gets CR LF
};

const GoldenCase kCases[] = {
    {"mixed_text", MixedArchive, {}, "mixed.txt"},
    {"mixed_text_cp1251", MixedArchive, {"--encoding", "cp1251"}, "mixed-cp1251.txt", true},
    {"mixed_csv_with_bom", MixedArchive, {"--format", "csv", "--bom"}, "mixed.csv"},
    {"mixed_json", MixedArchive, {"--format", "json"}, "mixed.json"},
    {"mixed_block_62_csv", MixedArchive, {"--block", "62", "--format", "csv"}, "mixed-block62.csv"},
    {"mixed_entry_200", MixedArchive, {"--entry", "200"}, "mixed-entry200.txt"},
    {"mixed_date", MixedArchive, {"--date", "25.09.19"}, "mixed-date.txt"},
    {"mixed_check", MixedArchive, {"--check"}, "mixed.check.txt"},
    {"mixed_check_json", MixedArchive, {"--check", "--format", "json"}, "mixed.check.json"},
    {"young_text", YoungArchive, {}, "young.txt"},
    {"young_json", YoungArchive, {"--format", "json"}, "young.json"},
    {"young_check", YoungArchive, {"--check"}, "young.check.txt"},
};

std::string replaceAll(std::string text, std::string_view from, std::string_view to)
{
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

class Golden : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(Golden, OutputIsUnchanged)
{
    const GoldenCase& c = GetParam();
    const TempArchiveFile archive(c.archive(), std::string(c.name) + ".dat");
    std::vector<std::string> args = c.options;
    args.push_back(archive.pathString());
    const CliRun run = RunWith(args);
    ASSERT_TRUE(run.Status == 0 || run.Status == 3) << run.Err;

    const std::string path = std::string(ORTIN_CLI_GOLDEN_DIR) + "/" + c.golden;
    if (std::getenv("ORTIN_UPDATE_GOLDEN") != nullptr) {
        std::ofstream(path, std::ios::binary) << replaceAll(run.Out, archive.pathString(), kPlaceholder);
        GTEST_SKIP() << "rewrote " << path;
    }
    // In json a backslash of a Windows path is written doubled.
    const bool json = std::string_view(c.golden).ends_with(".json");
    const std::string shownPath = json ? replaceAll(archive.pathString(), "\\", "\\\\") : archive.pathString();
    std::string expected = replaceAll(ReadFileText(path), kPlaceholder, shownPath);
    if (c.cp1251Text && kCrLfInCp1251Text)
        expected = WithCrLf(expected);
    ASSERT_FALSE(expected.empty()) << "no golden file " << path;
    EXPECT_EQ(run.Out, expected);
}

INSTANTIATE_TEST_SUITE_P(Archives, Golden, ::testing::ValuesIn(kCases), CaseName);

}  // namespace
}  // namespace ortin::cli::test
