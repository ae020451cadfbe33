/*
 * Checks the texts shown for an archive record, from a single date and time up to a whole line of
 * cells. One table of records with their expected cells drives both the separate cells and the
 * joined line, so the two ways of producing them can't drift apart. A sweep over the event codes
 * then compares the two again with the widest values, and holds the line to the length and buffer
 * size promised to callers. The last test pins which codes have a text of their own by their
 * number and two samples.
 */
#include "archive_builder.h"
#include "record_texts.h"

#include <gtest/gtest.h>

namespace ortin {
namespace {

using test::PrintTo;

struct DateTimeCase {
    const char* name;
    // Hours, minutes, seconds, day, month, year: the order of the text, and the reverse of the
    // time order inside ArchiveRecord.
    std::array<std::uint8_t, 6> hmsDmy;
    const char* text;
};

class FormatRecordDateTimeTest : public testing::TestWithParam<DateTimeCase> {};

TEST_P(FormatRecordDateTimeTest, TwoDigitPartsOrFullDecimal)
{
    // The six values are passed one by one in the array's order, so reordering hmsDmy means
    // changing this call as well.
    const auto& v = GetParam().hmsDmy;
    EXPECT_EQ(FormatRecordDateTime(v[0], v[1], v[2], v[3], v[4], v[5]), GetParam().text);
}

// Each part is padded to two digits and never cut, so 100 takes three. Values such as month 13 are
// printed unchecked. Only when all six are 255 is the text empty; with a valid date, a time of
// 255s is still written out, unlike in the record cells, where it becomes a single blank.
INSTANTIATE_TEST_SUITE_P(
    Values, FormatRecordDateTimeTest,
    testing::Values(DateTimeCase{"leading_zeros", {9, 5, 0, 24, 5, 18}, "09:05:00 24.05.18"},
                    DateTimeCase{"all_zero", {0, 0, 0, 0, 0, 0}, "00:00:00 00.00.00"},
                    DateTimeCase{"largest_valid", {23, 59, 59, 31, 12, 99}, "23:59:59 31.12.99"},
                    DateTimeCase{"all_255_empty", {255, 255, 255, 255, 255, 255}, ""},
                    DateTimeCase{"time_255_date_valid", {255, 255, 255, 24, 5, 18}, "255:255:255 24.05.18"},
                    DateTimeCase{"year_100_full_decimal", {1, 2, 3, 28, 5, 100}, "01:02:03 28.05.100"},
                    DateTimeCase{"out_of_range_two_digit", {30, 61, 99, 32, 13, 0}, "30:61:99 32.13.00"}),
    test::CaseName);

struct CellsCase {
    const char* name;
    // Seconds come before hours here, so {1, 7, 0, 5, 9, 24, 5, 18} reads as code 1, entry 7,
    // 09:05:00 on 24.05.18.
    ArchiveRecord record;  // EventCode, EntryNumber, Seconds, Minutes, Hours, Day, Month, Year
    // Event, entry, time and date, in that order.
    RecordCells cells;
};

// The rows fix which rule wins. Code 255 gives the incorrect-record text whatever the other fields
// hold. A record that is zero in all but the year is blank, while a day and month of 1 are enough
// to show it. Entries above 192 are shown as block numbers less 192, so 193 is block 1 and 255 is
// block 63, but the relay codes 50 and 51 keep the raw number, as with relay 250.
class RecordCellTextsTest : public testing::TestWithParam<CellsCase> {};

// Builds the expected line from separate cells, independently of the code that writes lines in one
// piece.
std::string joined(const RecordCells& cells, std::string_view separator)
{
    std::string line;
    // The separator goes before each cell but the first, so empty cells still keep their
    // separators: four empty cells give three separators.
    for (std::size_t i = 0; i < cells.size(); ++i)
        line += (i > 0 ? std::string(separator) : std::string()) + cells[i];
    return line;
}

TEST_P(RecordCellTextsTest, Cells)
{
    // Compares whole cells, so a missing or extra trailing blank fails the row.
    EXPECT_EQ(RecordCellTexts(GetParam().record), GetParam().cells);
}

// The reports write a record's line in one piece; it holds the same cells.
TEST_P(RecordCellTextsTest, LineJoinsTheCells)
{
    std::string line = "before";
    AppendRecordCells(line, GetParam().record, "\t\t");
    EXPECT_EQ(line, "before" + joined(GetParam().cells, "\t\t"));
}

// Exact blanks matter: "Норма" carries 11 trailing blanks, a plain entry number 11.
INSTANTIATE_TEST_SUITE_P(
    Records, RecordCellTextsTest,
    testing::Values(
        CellsCase{"incorrect_record", {255, 7, 1, 2, 3, 4, 5, 6}, {"**НЕКОРР ЗАП.**", "", "", ""}},
        CellsCase{"incorrect_all_255", {255, 255, 255, 255, 255, 255, 255, 255}, {"**НЕКОРР ЗАП.**", "", "", ""}},
        CellsCase{"incorrect_all_zero", {255, 0, 0, 0, 0, 0, 0, 0}, {"**НЕКОРР ЗАП.**", "", "", ""}},
        CellsCase{"blank_any_year", {0, 0, 0, 0, 0, 0, 0, 18}, {"", "", "", ""}},
        CellsCase{"norma_entry_zero_not_blank",
                  {0, 0, 0, 0, 0, 1, 1, 0},
                  {"Норма           ", "0           ", "00:00:00", "01.01.00"}},
        CellsCase{"warning_signal",
                  {1, 7, 0, 5, 9, 24, 5, 18},
                  {"Пред. сигн.     ", "7           ", "09:05:00", "24.05.18"}},
        CellsCase{"entry_192_plain", {3, 192, 0, 0, 0, 1, 1, 1}, {"Индикация   ", "192           ", "00:00:00", "01.01.01"}},
        CellsCase{"entry_193_block", {3, 193, 0, 0, 0, 1, 1, 1}, {"Индикация   ", "ФБ 1", "00:00:00", "01.01.01"}},
        CellsCase{"entry_255_block", {4, 255, 0, 0, 0, 1, 1, 1}, {"Вкл. ФБЛ    ", "ФБ 63", "00:00:00", "01.01.01"}},
        CellsCase{"code_5_hides_entry", {5, 9, 0, 0, 0, 1, 1, 1}, {"Включен. блок", "           ", "00:00:00", "01.01.01"}},
        CellsCase{"module_5_two_blanks", {13, 9, 0, 0, 0, 1, 1, 1}, {"Отказ мод.  5", "           ", "00:00:00", "01.01.01"}},
        CellsCase{"module_13_two_blanks", {37, 0, 0, 0, 0, 1, 1, 1}, {"Отказ мод.  13", "           ", "00:00:00", "01.01.01"}},
        CellsCase{"code_27_number", {27, 9, 0, 0, 0, 1, 1, 1}, {"27", "           ", "00:00:00", "01.01.01"}},
        CellsCase{"code_40_number", {40, 1, 0, 0, 0, 1, 1, 1}, {"40", "           ", "00:00:00", "01.01.01"}},
        CellsCase{"code_49_number", {49, 1, 0, 0, 0, 1, 1, 1}, {"49", "           ", "00:00:00", "01.01.01"}},
        CellsCase{"code_52_number", {52, 1, 0, 0, 0, 1, 1, 1}, {"52", "           ", "00:00:00", "01.01.01"}},
        CellsCase{"code_254_number", {254, 1, 0, 0, 0, 1, 1, 1}, {"254", "           ", "00:00:00", "01.01.01"}},
        CellsCase{"relay_off_0", {50, 0, 0, 0, 0, 1, 1, 1}, {"Отключ. реле", "реле 0", "00:00:00", "01.01.01"}},
        CellsCase{"relay_on_250_not_block", {51, 250, 0, 0, 0, 1, 1, 1}, {"Включ.  реле", "реле 250", "00:00:00", "01.01.01"}},
        CellsCase{"time_255_blank_cell", {2, 1, 255, 255, 255, 24, 5, 18}, {"Авар. сигн. ", "1           ", " ", "24.05.18"}},
        CellsCase{"date_255_empty_cell", {2, 1, 0, 5, 9, 255, 255, 255}, {"Авар. сигн. ", "1           ", "09:05:00", ""}},
        CellsCase{"partial_255_full_decimal", {2, 1, 0, 255, 9, 7, 255, 18}, {"Авар. сигн. ", "1           ", "09:255:00", "07.255.18"}},
        CellsCase{"no_range_check", {7, 1, 0, 0, 30, 31, 13, 99}, {"Питание  вкл", "           ", "30:00:00", "31.13.99"}}),
    test::CaseName);

// The longest lines: every event code with the longest entry cells and three-digit time
// and date values, joined by the longest separator, fit the room promised to callers.
TEST(WriteRecordCells, LongestLinesFitTheirRoom)
{
    // A separator of the greatest permitted length, so that the bound is tested at its worst case.
    const std::string separator(kMaxCellSeparatorBytes, ';');
    std::array<char, kRecordCellsRoom> room{};
    // The counter is an int because a std::uint8_t would wrap from 255 to 0 and the loop would
    // never end.
    for (int code = 0; code < 256; ++code) {
        // Both sides of the step from plain entry numbers to block numbers, and the two ends of
        // the range.
        for (const std::uint8_t entry : std::array<std::uint8_t, 4>{0, 192, 193, 255}) {
            // Hours and year are 254, not 255: a time or date made up wholly of 255s would
            // collapse to a blank or empty cell, while these values give the full 254:255:255 and
            // 255.255.254.
            const ArchiveRecord record{static_cast<std::uint8_t>(code), entry, 255, 255, 254, 255, 255, 254};
            const std::size_t length = WriteRecordCells(room, record, separator);
            EXPECT_LE(length, kMaxRecordCellsBytes) << code << " " << int{entry};
            // Only the returned length counts as text, since the buffer is reused and may hold the
            // rest of a longer line from an earlier round.
            EXPECT_EQ(std::string_view(room.data(), length), joined(RecordCellTexts(record), separator))
                << code << " " << int{entry};
        }
    }
    // The buffer is checked against the fixed room, not against the record at hand: one char less
    // throws even for a default record.
    std::array<char, kRecordCellsRoom - 1> tooSmall{};
    EXPECT_THROW(WriteRecordCells(tooSmall, ArchiveRecord{}, "\t\t"), std::length_error);
}

TEST(EventTexts, FortyOneCodesHaveText)
{
    int withText = 0;
    for (int code = 0; code < 256; ++code)
        withText += EventTexts(static_cast<std::uint8_t>(code)).has_value() ? 1 : 0;
    EXPECT_EQ(withText, 41);
    // A code without a text yields an empty optional, and the event cell then shows the bare
    // number, as the row for code 27 expects.
    EXPECT_FALSE(EventTexts(27));
    EXPECT_EQ(*EventTexts(51), "Включ.  реле");
}

}  // namespace
}  // namespace ortin
