// What "Печать " prints: the scope, the job title and the selection document.
#include "archive_builder.h"
#include "print_choice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ortin {
namespace {

using test::CaseName;

// U+2029, as a text cursor gives the end of a line inside a selection.
const std::string kParagraph = "\xE2\x80\xA9";
// Cells are joined by two tabs. The blank before "Время" belongs to that cell, so it has to stay
// when the line is edited.
const std::string kHeaderLine = "Событие\t\tНомер входа\t\t Время\t\tДата";

// The title can be a string_view because the titles given below are literals, which live as long
// as the program.
struct ScopeCase {
    const char* name;
    std::string selected;
    PrintScope scope;
    std::string_view title;
};

class ChoosePrintScopeTest : public testing::TestWithParam<ScopeCase> {};

TEST_P(ChoosePrintScopeTest, ScopeAndJobTitle)
{
    const ScopeCase& c = GetParam();
    EXPECT_EQ(ChoosePrintScope(c.selected), c.scope);
    EXPECT_EQ(JobTitleFor(ChoosePrintScope(c.selected)), c.title);
}

// Only an empty selection means the whole report. A blank, a tab or a lone line end already counts
// as a selection, so trimming the text before the choice would break these cases.
INSTANTIATE_TEST_SUITE_P(
    Selection, ChoosePrintScopeTest,
    testing::Values(
        ScopeCase{"nothing_selected", "", PrintScope::WholeReport, "Печать всего архива"},
        ScopeCase{"one_blank", " ", PrintScope::Selection, "Печать  выделенной части архива"},
        ScopeCase{"one_tab", "\t", PrintScope::Selection, "Печать  выделенной части архива"},
        ScopeCase{"line_end_only", kParagraph, PrintScope::Selection, "Печать  выделенной части архива"},
        ScopeCase{"fragment", "Вход 12", PrintScope::Selection, "Печать  выделенной части архива"}),
    CaseName);

// Counts characters by leaving out UTF-8 continuation bytes, those whose top two bits are 10. A
// Cyrillic letter takes two bytes and its first one counts, so "Вход" has 8 bytes and gives 4. The
// text must be well-formed UTF-8.
std::size_t characters(std::string_view utf8)
{
    std::size_t count = 0;
    for (const char byte : utf8)
        count += (static_cast<unsigned char>(byte) & 0xC0u) != 0x80u ? 1u : 0u;
    return count;
}

TEST(PrintTexts, TitlesAndHeadingDifferInTheirBlanks)
{
    EXPECT_EQ(kSelectionHeading, "Печать выделенной части архива");
    EXPECT_EQ(kSelectionJobTitle, "Печать  выделенной части архива");
    // 6 + 1 + 10 + 1 + 5 + 1 + 6 characters. The second blank after the first word makes the job
    // title one longer.
    EXPECT_EQ(characters(kSelectionHeading), 30u);
    EXPECT_EQ(characters(kSelectionJobTitle), 31u);
    EXPECT_EQ(characters(kWholeReportJobTitle), 19u);
}

struct LinesCase {
    const char* name;
    std::string selected;
    std::string lines;
};

class SelectedTextAsLinesTest : public testing::TestWithParam<LinesCase> {};

TEST_P(SelectedTextAsLinesTest, LineSeparatorsBecomeLineFeeds)
{
    EXPECT_EQ(SelectedTextAsLines(GetParam().selected), GetParam().lines);
}

// Each separator gives one line feed, also at the very end, and runs of them are not merged. The
// literals with "b" after an escape are split in two because b is a hex digit: "\xA8b" would be
// read as one escape.
INSTANTIATE_TEST_SUITE_P(
    Selection, SelectedTextAsLinesTest,
    testing::Values(
        LinesCase{"inside_one_row", "12:00:01\t\t24", "12:00:01\t\t24"},
        LinesCase{"two_rows", "Вход 1" + kParagraph + "Вход 2", "Вход 1\nВход 2"},
        LinesCase{"ends_after_line_end", "Вход 1" + kParagraph, "Вход 1\n"},
        LinesCase{"empty_lines_kept", "Архив" + kParagraph + kParagraph + kParagraph + "Событие",
                  "Архив\n\n\nСобытие"},
        LinesCase{"line_separator", "a\xE2\x80\xA8" "b", "a\nb"},
        // Other characters of the same lead byte pass through unchanged.
        LinesCase{"en_dash_kept", "a\xE2\x80\x93" "b", "a\xE2\x80\x93" "b"},
        LinesCase{"trailing_blanks_kept", "Тревога         \t\t", "Тревога         \t\t"}),
    CaseName);

TEST(SelectionDocumentEntries, HeadingHeaderLineAndSelection)
{
    const std::vector<std::string> entries =
        SelectionDocumentEntries(kHeaderLine, "Вход 1" + kParagraph + "Вход 2");
    // The first entry is the heading with one blank after "Печать", not the job title with two.
    const std::vector<std::string> expected{"Печать выделенной части архива", kHeaderLine,
                                            "Вход 1\nВход 2"};
    EXPECT_EQ(entries, expected);
}

TEST(SelectionDocumentEntries, SelectionHoldingTheHeaderPrintsItTwice)
{
    // A selection that starts at the caption takes in the header line too. The header entry is put
    // before it without looking into the selection, so the same line stands in entries 1 and 2.
    const std::string selected = "Архив" + kParagraph + kParagraph + kParagraph + kHeaderLine;
    const std::vector<std::string> entries = SelectionDocumentEntries(kHeaderLine, selected);
    // Stops here on a wrong count, as the indexing below would read past the end.
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[1], kHeaderLine);
    EXPECT_EQ(entries[2], "Архив\n\n\n" + kHeaderLine);
}

struct AnywhereCase {
    const char* name;
    int printers;
    bool printToFile;
    bool canPrint;
};

class CanPrintAnywhereTest : public testing::TestWithParam<AnywhereCase> {};

TEST_P(CanPrintAnywhereTest, PrinterOrFile)
{
    EXPECT_EQ(CanPrintAnywhere(GetParam().printers, GetParam().printToFile), GetParam().canPrint);
}

// One printer or the permission to print to a file is enough; only the lack of both gives false.
INSTANTIATE_TEST_SUITE_P(Destinations, CanPrintAnywhereTest,
                         testing::Values(AnywhereCase{"printer_and_file", 2, true, true},
                                         AnywhereCase{"file_only", 0, true, true},
                                         AnywhereCase{"printer_only", 1, false, true},
                                         AnywhereCase{"nothing", 0, false, false}),
                         CaseName);

}  // namespace
}  // namespace ortin
