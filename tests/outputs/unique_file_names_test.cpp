// The names of the files of one output folder (ortin4report's -o FOLDER, ortin4history's
// export): no two the same, and a numbered name never taken for another output's own.
#include "archive_builder.h"
#include "output_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ortin {
namespace {

// Windows takes names that differ only in case as one file.
#ifdef _WIN32
const std::vector<std::string> kCaseApart{"Log.txt", "log-3.txt", "LOG-2.txt", "Лог.txt", "ЛОГ-2.txt"};
#else
const std::vector<std::string> kCaseApart{"Log.txt", "log.txt", "LOG-2.txt", "Лог.txt", "ЛОГ.txt"};
#endif

using test::CaseName;
using test::PrintTo;

struct NamesCase {
    const char* name;
    std::vector<OwnFileName> own;
    std::vector<std::string> unique;
};

class UniqueNames : public ::testing::TestWithParam<NamesCase> {};

TEST_P(UniqueNames, KeepEachOwnNameOnceAndNumberTheRepeats)
{
    EXPECT_EQ(UniqueFileNames(GetParam().own), GetParam().unique);
}

INSTANTIATE_TEST_SUITE_P(
    Folders, UniqueNames,
    ::testing::Values(
        NamesCase{"all_apart", {{"a", ".txt"}, {"b", ".txt"}}, {"a.txt", "b.txt"}},
        // An output keeps its own name when no earlier output has it; the others get the
        // first number whose name no output has.
        NamesCase{"repeats_numbered_past_the_own_names",
                  {{"x", ".txt"}, {"x", ".txt"}, {"y", ".txt"}, {"x", ".txt"}, {"x-2", ".txt"}},
                  {"x.txt", "x-3.txt", "y.txt", "x-4.txt", "x-2.txt"}},
        NamesCase{"double_extension_kept_whole", {{"x", ".check.json"}, {"x", ".check.json"}},
                  {"x.check.json", "x-2.check.json"}},
        NamesCase{"no_extension", {{"y", ""}, {"y", ""}}, {"y", "y-2"}},
        NamesCase{"letter_case",
                  {{"Log", ".txt"}, {"log", ".txt"}, {"LOG-2", ".txt"}, {"Лог", ".txt"}, {"ЛОГ", ".txt"}},
                  kCaseApart}),
    CaseName);

}  // namespace
}  // namespace ortin
