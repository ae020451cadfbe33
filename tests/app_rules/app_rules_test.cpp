// The plain rules of the window: the archive file choice, the application's title,
// the text of the standard error box and the typing limit.
#include "app_texts.h"
#include "archive_builder.h"
#include "file_choice.h"
#include "typing_rule.h"

#include <gtest/gtest.h>

namespace ortin::test {
namespace {

using ortin::test::PrintTo;
using Kind = FileChoice::Kind;

// One name as the dialog returned it, with std::nullopt for a cancelled dialog, and the expected
// decision. A refused name is expected back unchanged in fileName; only the cancelled case expects
// an empty one.
struct FileChoiceCase {
    const char* name;
    std::optional<std::string> returned;
    Kind outcome;
    std::string fileName;
};

class FileChoiceTest : public testing::TestWithParam<FileChoiceCase> {};

TEST_P(FileChoiceTest, DecideFileChoice_AppliesTheExtensionRule)
{
    const FileChoiceCase& c = GetParam();
    // The name and the outcome are both checked, so a refusal that altered the name, or a choice
    // that forgot to append the extension, fails here.
    const FileChoice choice = DecideFileChoice(c.returned);
    EXPECT_EQ(choice.Outcome, c.outcome);
    EXPECT_EQ(choice.FileName, c.fileName);
}

// Only the last full stop after the last slash counts, and what follows it must be exactly "dat".
// In "/d/arhiv.2018/a1" the full stop belongs to the folder, so the name has no extension and
// becomes "a1.dat". "/d/arhiv1.dat.bak" is judged by "bak" and refused. A trailing full stop is an
// empty extension, which is wrong rather than absent, so nothing is appended to "/d/arhiv1.".
INSTANTIATE_TEST_SUITE_P(
    Names, FileChoiceTest,
    testing::Values(
        FileChoiceCase{"dat", "/d/arhiv1.dat", Kind::Chosen, "/d/arhiv1.dat"},
        FileChoiceCase{"no_extension_gets_dat", "/d/arhiv1", Kind::Chosen, "/d/arhiv1.dat"},
        FileChoiceCase{"dot_in_folder_only", "/d/arhiv.2018/a1", Kind::Chosen, "/d/arhiv.2018/a1.dat"},
        FileChoiceCase{"dat_in_folder_name_only", "/d/x.dat/a1", Kind::Chosen, "/d/x.dat/a1.dat"},
        FileChoiceCase{"upper_case_dat", "/d/ARHIV1.DAT", Kind::WrongExtension, "/d/ARHIV1.DAT"},
        FileChoiceCase{"mixed_case_dat", "/d/arhiv1.Dat", Kind::WrongExtension, "/d/arhiv1.Dat"},
        FileChoiceCase{"txt", "/d/arhiv1.txt", Kind::WrongExtension, "/d/arhiv1.txt"},
        FileChoiceCase{"lone_full_stop", "/d/arhiv1.", Kind::WrongExtension, "/d/arhiv1."},
        FileChoiceCase{"last_full_stop_counts", "/d/arhiv1.dat.bak", Kind::WrongExtension, "/d/arhiv1.dat.bak"},
        FileChoiceCase{"dat_then_more", "/d/a.data", Kind::WrongExtension, "/d/a.data"},
        FileChoiceCase{"hidden_dat", "/d/.dat", Kind::Chosen, "/d/.dat"},
        FileChoiceCase{"cyrillic_name", "/d/архив.dat", Kind::Chosen, "/d/архив.dat"},
        FileChoiceCase{"cancelled", std::nullopt, Kind::Cancelled, ""}),
    CaseName);

struct TitleCase {
    const char* name;
    std::string program;
    std::string title;
};

class ApplicationTitleTest : public testing::TestWithParam<TitleCase> {};

TEST_P(ApplicationTitleTest, ApplicationTitleFor_NameUpToFirstFullStopRestLowerCase)
{
    EXPECT_EQ(ApplicationTitleFor(GetParam().program), GetParam().title);
}

// Here the first full stop cuts the name, unlike the file choice, where the last one counts:
// "Doc.Main.exe" gives "Doc". The folder is dropped as well. Lower case applies from the second
// letter on, so "ORTIN4DOC.EXE" gives "Ortin4doc", while "tst_Browse" keeps its small first
// letter.
INSTANTIATE_TEST_SUITE_P(Names, ApplicationTitleTest,
                         testing::Values(TitleCase{"program", "ortin4doc", "ortin4doc"},
                                         TitleCase{"upper_case_with_extension", "ORTIN4DOC.EXE", "Ortin4doc"},
                                         TitleCase{"first_full_stop", "Doc.Main.exe", "Doc"},
                                         TitleCase{"with_folder", "/usr/bin/Ortin4Doc", "Ortin4doc"},
                                         TitleCase{"first_letter_kept", "tst_Browse", "tst_browse"}),
                         CaseName);

struct ErrorTextCase {
    const char* name;
    std::string message;
    std::string text;
};

class ErrorBoxTextTest : public testing::TestWithParam<ErrorTextCase> {};

TEST_P(ErrorBoxTextTest, ErrorBoxText_FullStopAfterCharactersSortingAfterIt)
{
    EXPECT_EQ(ErrorBoxText(GetParam().message), GetParam().text);
}

// The last character decides, compared with the full stop (0x2E). The slash (0x2F) is the nearest
// one above it, so "a/" gains a full stop; the comma (0x2C), the quote (0x27) and the exclamation
// mark (0x21) lie below and gain none. The Cyrillic case guards against a signed comparison: in
// UTF-8 its last byte is above 0x7F and would be negative as a signed char, sorting before the
// full stop. An empty message has no last character and stays empty.
INSTANTIATE_TEST_SUITE_P(
    Messages, ErrorBoxTextTest,
    testing::Values(
        ErrorTextCase{"letter", "'1a' is not a valid integer value", "'1a' is not a valid integer value."},
        ErrorTextCase{"digit", "code 5", "code 5."},
        ErrorTextCase{"slash_sorts_after", "a/", "a/."},
        ErrorTextCase{"full_stop_kept", "done.", "done."},
        ErrorTextCase{"exclamation_sorts_before", "stop!", "stop!"},
        ErrorTextCase{"quote_sorts_before", "value '1a'", "value '1a'"},
        ErrorTextCase{"comma_sorts_before", "a,", "a,"},
        ErrorTextCase{"cyrillic", "ошибка", "ошибка."},
        ErrorTextCase{"empty", "", ""}),
    CaseName);

// Lengths of the text after and before one edit; userEdit is false when the program itself sets
// the text.
struct TypingCase {
    const char* name;
    std::ptrdiff_t newLength;
    std::ptrdiff_t previousLength;
    int limit;
    bool userEdit;
    bool allowed;
};

class TypingAllowedTest : public testing::TestWithParam<TypingCase> {};

TEST_P(TypingAllowedTest, TypingAllowed_LimitsTypingNotTheProgram)
{
    const TypingCase& c = GetParam();
    EXPECT_EQ(TypingAllowed(c.newLength, c.previousLength, c.limit, c.userEdit), c.allowed);
}

// A user's edit passes when the result fits the limit, which is inclusive, or is shorter than the
// text before. With limit 2, going from 17 to 16 passes although 16 is still too long, so an
// overlong text can be deleted step by step; 17 to 17 is refused, since the length must really
// drop. The program's own write from 0 to 17 ignores the limit.
INSTANTIATE_TEST_SUITE_P(Lengths, TypingAllowedTest,
                         testing::Values(TypingCase{"up_to_limit", 2, 1, 2, true, true},
                                         TypingCase{"past_limit", 3, 2, 2, true, false},
                                         TypingCase{"program_writes_date_time", 17, 0, 2, false, true},
                                         TypingCase{"typing_onto_long_text", 18, 17, 2, true, false},
                                         TypingCase{"replacing_within_long_text", 17, 17, 2, true, false},
                                         TypingCase{"deleting_from_long_text", 16, 17, 2, true, true}),
                         CaseName);

}  // namespace
}  // namespace ortin::test
