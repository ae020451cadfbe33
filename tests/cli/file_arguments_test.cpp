// The archives of a run besides those typed one by one: a list file and wildcards.

#include "cli_fixtures.h"
#include "cli_run.h"
#include "file_arguments.h"

#include "utf8_path.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace ortin::cli::test {
namespace {

namespace fs = std::filesystem;
using ortin::test::CaseName;
using ortin::test::PrintTo;
using ortin::test::TempArchiveFile;

// Checks how the archives of one run are gathered when they are not typed one by one. The two
// parameter tables call NamesInList and WildcardMatches directly, with bytes or names in and a
// plain answer out. The FilesFrom tests put two archives and a list on disk, run the program
// through RunWith and judge its status, output and error text. Their expected output comes from
// another run with the same archives typed out, so they show that two ways of naming files agree,
// not that the report itself is right.
struct ListCase {
    const char* name;
    std::string bytes;
    std::vector<std::string> names;
};

class NamesInListTest : public ::testing::TestWithParam<ListCase> {};

TEST_P(NamesInListTest, OneNameALine)
{
    EXPECT_EQ(NamesInList(GetParam().bytes), GetParam().names);
}

// The UTF-16 cases give std::string an explicit length because their bytes include zeros, where a
// plain literal would end. The length counts the byte order mark and must follow any change to the
// text: the little-endian case is 2 bytes of mark and 6 units of 2 bytes, 14 in all. In the
// big-endian case the units D83D DE00 are a surrogate pair and join into U+1F600, while a lone
// D800 turns into U+FFFD and the x after it survives.
INSTANTIATE_TEST_SUITE_P(
    Lists, NamesInListTest,
    ::testing::Values(
        ListCase{"lf", "a.dat\nb c.dat\n", {"a.dat", "b c.dat"}},
        ListCase{"crlf_and_no_last_line_end", "a.dat\r\nb.dat", {"a.dat", "b.dat"}},
        ListCase{"empty_lines_passed_over", "\n\na.dat\n\r\n\nb.dat\n\n", {"a.dat", "b.dat"}},
        ListCase{"blanks_kept", " a.dat \n", {" a.dat "}},
        ListCase{"utf8_with_bom", "\xEF\xBB\xBFобъект 1.dat\n", {"объект 1.dat"}},
        ListCase{"utf16_little_endian", std::string("\xFF\xFE" "a\0.\0\x1E\x04\r\0\n\0b\0", 14), {"a.О", "b"}},
        ListCase{"utf16_big_endian", std::string("\xFE\xFF\0a\0\n\xD8\x3D\xDE\x00", 10), {"a", "\U0001F600"}},
        ListCase{"utf16_lone_surrogate", std::string("\xFF\xFE\x00\xD8x\0", 6), {"\uFFFDx"}},
        ListCase{"empty", "", {}}),
    CaseName);

struct WildcardCase {
    const char* name;
    std::u32string fileName;
    std::u32string pattern;
    bool matches;
};

class Wildcard : public ::testing::TestWithParam<WildcardCase> {};

TEST_P(Wildcard, StarIsAnyRunQuestionMarkOneCharacter)
{
    EXPECT_EQ(WildcardMatches(GetParam().fileName, GetParam().pattern), GetParam().matches);
}

// In star_backtracks the second star has to grow: once A and X are taken, C fails against B, and
// the match succeeds only when the star has swallowed BX. README has no dot and still matches *.*,
// the Windows convention. Names and patterns are all upper case here, so this table settles
// nothing about letter case.
INSTANTIATE_TEST_SUITE_P(
    Names, Wildcard,
    ::testing::Values(WildcardCase{"extension", U"ARHIV1.DAT", U"*.DAT", true},
                      WildcardCase{"other_extension", U"ARHIV1.DATA", U"*.DAT", false},
                      WildcardCase{"star_takes_nothing", U".DAT", U"*.DAT", true},
                      WildcardCase{"question_mark_one", U"A1.DAT", U"A?.DAT", true},
                      WildcardCase{"question_mark_not_none", U"A.DAT", U"A?.DAT", false},
                      WildcardCase{"two_stars", U"OBJ-1-MAY.DAT", U"OBJ*MAY*", true},
                      WildcardCase{"star_backtracks", U"AXBXC", U"*X*C", true},
                      WildcardCase{"cyrillic", U"ОБЪЕКТ 1.DAT", U"ОБЪЕКТ ?.DAT", true},
                      WildcardCase{"star_dot_star_is_every_name", U"README", U"*.*", true},
                      WildcardCase{"exact", U"A.DAT", U"A.DAT", true},
                      WildcardCase{"longer_name", U"A.DATX", U"A.DAT", false}),
    CaseName);

class FilesFrom : public ::testing::Test {
protected:
    FilesFrom() : one_(MixedArchive(), "one.dat"), two_(YoungArchive(), "два.dat") {}
    std::string listWith(const std::string& text) const
    {
        const fs::path list = one_.path().parent_path() / "list.txt";
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before a run opens the list. Binary mode keeps "\r\n" and "\n" as the test wrote them. A
        // second call in one test replaces the first list.
        std::ofstream(list, std::ios::binary) << text;
        return Utf8OfPath(list);
    }
    TempArchiveFile one_;
    TempArchiveFile two_;
};

TEST_F(FilesFrom, DocumentsTheListedArchivesAfterThoseTyped)
{
    // The second archive is typed and also listed, so it must appear twice: a name given again is
    // not dropped.
    const std::string expected = RunWith({two_.pathString(), one_.pathString(), two_.pathString()}).Out;
    const std::string list = listWith(one_.pathString() + "\r\n\r\n" + two_.pathString() + "\r\n");
    const CliRun run = RunWith({two_.pathString(), "--files-from", list});
    EXPECT_EQ(run.Status, kExitOk) << run.Err;
    EXPECT_EQ(run.Out, expected);

    // Here the option comes before the typed name, yet the typed archive is still expected first:
    // the order does not depend on where --files-from stands.
    const CliRun fromStandardInput = RunWith({"--files-from", "-", two_.pathString()},
                                             one_.pathString() + "\n" + two_.pathString() + "\n");
    EXPECT_EQ(fromStandardInput.Status, kExitOk) << fromStandardInput.Err;
    EXPECT_EQ(fromStandardInput.Out, expected);
}

TEST_F(FilesFrom, AListThatCannotBeReadOrNamesNothingStopsTheRun)
{
    const std::string missing = Utf8OfPath(one_.path().parent_path() / "missing.txt");
    const CliRun absent = RunWith({"--files-from", missing});
    EXPECT_EQ(absent.Status, kExitFileFailed);
    EXPECT_EQ(absent.Err, "ortin4report: " + missing + ": список файлов (--files-from) не удается прочитать: нет такого файла\n");
    EXPECT_EQ(absent.Out, "");

    // Blank lines give no names, so this list counts as empty. The run fails although a good
    // archive is typed beside it.
    const std::string empty = listWith("\n\n");
    const CliRun nothing = RunWith({"--files-from", empty, one_.pathString()});
    EXPECT_EQ(nothing.Status, kExitFileFailed);
    EXPECT_EQ(nothing.Err, "ortin4report: " + empty + ": в списке файлов (--files-from) нет ни одного имени файла\n");
}

TEST_F(FilesFrom, AListedFileThatFailsIsToldAsATypedOne)
{
    const std::string missing = Utf8OfPath(one_.path().parent_path() / "missing.dat");
    // The missing file comes first in the list, so the equal output below proves that the run went
    // on to the next name after the failure.
    const CliRun run = RunWith({"--files-from", listWith(missing + "\n" + one_.pathString() + "\n")});
    EXPECT_EQ(run.Status, kExitFileFailed);
    EXPECT_EQ(run.Err, "ortin4report: " + missing + ": Архив не удается открыть: нет такого файла\n");
    EXPECT_EQ(run.Out, RunWith({one_.pathString()}).Out);
}

#ifdef _WIN32
// Windows leaves wildcards to the program.
TEST_F(FilesFrom, WildcardsStandForTheMatchingFilesInNameOrder)
{
    const fs::path folder = one_.path().parent_path();
    // copy_file throws if the target exists, so this relies on the two archives having been made
    // in different folders.
    fs::copy_file(two_.path(), folder / PathFromUtf8("два.dat"));
    std::ofstream(folder / "notes.txt") << "x";
    // A folder whose name fits the pattern: it must be left out of the expansion, as only files
    // are wanted.
    fs::create_directory(folder / "folder.dat");
    const std::string pattern = Utf8OfPath(folder) + "\\*.DAT";
    // The pattern is in upper case and the files in lower case, so letter case must not matter.
    // Arguments without wildcards keep their place and text, even when no such file exists.
    EXPECT_EQ(ExpandWildcards({pattern, "-", "plain.dat"}),
              (std::vector<std::string>{Utf8OfPath(folder) + "\\one.dat", Utf8OfPath(folder) + "\\два.dat", "-",
                                        "plain.dat"}));
    // A pattern that matches nothing is handed back unchanged rather than vanishing from the
    // arguments.
    const std::string none = Utf8OfPath(folder) + "\\*.bin";
    EXPECT_EQ(ExpandWildcards({none}), std::vector<std::string>{none});

    const CliRun run = RunWith({pattern});
    EXPECT_EQ(run.Status, kExitOk) << run.Err;
    EXPECT_EQ(run.Out, RunWith({Utf8OfPath(folder / "one.dat"), Utf8OfPath(folder / PathFromUtf8("два.dat"))}).Out);
}
#endif

}  // namespace
}  // namespace ortin::cli::test
