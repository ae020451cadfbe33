/*
 * Checks the rules for typing an entry number and for writing a search date. A key is judged
 * first, by its code and by whether the box is empty; the text is then parsed on its own, without
 * relying on that filter, so the rows include letters and signs that the key rules would stop.
 * Parsing separates empty text, text that is no 32-bit integer, and integers outside 1 to 255. The
 * date rows cover the two-digit form with its shortened year.
 */
#include "archive_builder.h"
#include "entry_input.h"

#include <gtest/gtest.h>

namespace ortin {
namespace {

using test::PrintTo;

struct KeyCase {
    const char* name;
    int virtualKey;
    // Changes the outcome for Enter alone: with text it just moves on, when empty it signals
    // first.
    bool boxEmpty;
    KeyAction action;
};

// The decision is made from the virtual key code, not from the character typed, which is why the
// keypad digits are refused although they stand for digits.
class DecideKeyTest : public testing::TestWithParam<KeyCase> {};

TEST_P(DecideKeyTest, PassesDigitsAndEditingKeysOnly)
{
    EXPECT_EQ(DecideKey(GetParam().virtualKey, GetParam().boxEmpty), GetParam().action);
}

// The codes just below and above the digit range guard both of its ends. Left, Right, Backspace
// and Delete pass through to the box, Delete even when it is empty, while Up, Down and Home are
// refused like letters. Shift, Control and Alt pressed alone are refused too.
INSTANTIATE_TEST_SUITE_P(
    Keys, DecideKeyTest,
    testing::Values(KeyCase{"digit_0", vk::Digit0, false, KeyAction::None},
                    KeyCase{"digit_9", vk::Digit0 + 9, true, KeyAction::None},
                    KeyCase{"backspace", vk::Backspace, false, KeyAction::None},
                    KeyCase{"left", vk::Left, false, KeyAction::None},
                    KeyCase{"right", vk::Right, false, KeyAction::None},
                    KeyCase{"delete", vk::Delete, true, KeyAction::None},
                    KeyCase{"enter_with_text", vk::Enter, false, KeyAction::MoveOn},
                    KeyCase{"enter_empty", vk::Enter, true, KeyAction::SignalThenMoveOn},
                    KeyCase{"below_digits_slash", vk::Digit0 - 1, false, KeyAction::SignalThenMoveOn},
                    KeyCase{"above_digits_colon", vk::Digit0 + 10, false, KeyAction::SignalThenMoveOn},
                    KeyCase{"keypad_0", vk::Numpad0, false, KeyAction::SignalThenMoveOn},
                    KeyCase{"keypad_9", vk::Numpad0 + 9, false, KeyAction::SignalThenMoveOn},
                    KeyCase{"shift", vk::Shift, false, KeyAction::SignalThenMoveOn},
                    KeyCase{"control", vk::Control, false, KeyAction::SignalThenMoveOn},
                    KeyCase{"alt", vk::Alt, false, KeyAction::SignalThenMoveOn},
                    KeyCase{"letter_a", vk::LetterA, false, KeyAction::SignalThenMoveOn},
                    KeyCase{"up", vk::Up, false, KeyAction::SignalThenMoveOn},
                    KeyCase{"down", vk::Down, false, KeyAction::SignalThenMoveOn},
                    KeyCase{"home", vk::Home, false, KeyAction::SignalThenMoveOn},
                    KeyCase{"escape", vk::Escape, false, KeyAction::SignalThenMoveOn},
                    KeyCase{"space", vk::Space, false, KeyAction::SignalThenMoveOn},
                    KeyCase{"unmapped", vk::Unmapped, false, KeyAction::SignalThenMoveOn}),
    test::CaseName);

struct ParseCase {
    const char* name;
    const char* text;
    EntryNumberKind kind;
    // An out-of-range number keeps its parsed value, such as 256 or -5; empty text and text that
    // is no integer give 0. A 0 alone therefore doesn't tell the cases apart, and kind has to be
    // read first.
    std::int32_t value;
};

class ParseEntryNumberTest : public testing::TestWithParam<ParseCase> {};

// Form comes before range: "-5" is a well-formed integer and so out of range, while "1a" never
// gets as far as the range check.
TEST_P(ParseEntryNumberTest, IntegerFormThenRange)
{
    const auto parsed = ParseEntryNumber(GetParam().text);
    EXPECT_EQ(parsed.Kind, GetParam().kind);
    EXPECT_EQ(parsed.Value, GetParam().value);
    // Only text that is no integer carries a message, which quotes the input unchanged, blanks
    // included: " 7" gives "' 7' is not a valid integer value". Empty and out-of-range texts leave
    // ErrorText empty.
    if (GetParam().kind == EntryNumberKind::NotAnInteger)
        EXPECT_EQ(parsed.ErrorText, "'" + std::string(GetParam().text) + "' is not a valid integer value");
    else
        EXPECT_TRUE(parsed.ErrorText.empty());
}

// One leading sign and any leading zeros are accepted, so "+12" is 12 and "007" is 7. Blanks
// aren't trimmed, and a second sign or a "$" prefix is refused. The 32-bit limits divide two
// kinds: 2147483647 is out of range, and one more is not an integer at all.
INSTANTIATE_TEST_SUITE_P(
    Texts, ParseEntryNumberTest,
    testing::Values(ParseCase{"empty", "", EntryNumberKind::Empty, 0},
                    ParseCase{"one", "1", EntryNumberKind::Valid, 1},
                    ParseCase{"largest", "255", EntryNumberKind::Valid, 255},
                    ParseCase{"leading_zeros", "007", EntryNumberKind::Valid, 7},
                    ParseCase{"plus_sign", "+12", EntryNumberKind::Valid, 12},
                    ParseCase{"zero", "0", EntryNumberKind::OutOfRange, 0},
                    ParseCase{"triple_zero", "000", EntryNumberKind::OutOfRange, 0},
                    ParseCase{"double_zero", "00", EntryNumberKind::OutOfRange, 0},
                    ParseCase{"above_range", "256", EntryNumberKind::OutOfRange, 256},
                    ParseCase{"negative", "-5", EntryNumberKind::OutOfRange, -5},
                    ParseCase{"int32_max", "2147483647", EntryNumberKind::OutOfRange, 2147483647},
                    ParseCase{"int32_min", "-2147483648", EntryNumberKind::OutOfRange, INT32_MIN},
                    ParseCase{"beyond_int32", "2147483648", EntryNumberKind::NotAnInteger, 0},
                    ParseCase{"below_int32", "-2147483649", EntryNumberKind::NotAnInteger, 0},
                    ParseCase{"far_beyond_64_bits", "99999999999999999999999", EntryNumberKind::NotAnInteger, 0},
                    ParseCase{"digit_then_letter", "1a", EntryNumberKind::NotAnInteger, 0},
                    ParseCase{"sign_alone", "-", EntryNumberKind::NotAnInteger, 0},
                    ParseCase{"double_sign", "+-1", EntryNumberKind::NotAnInteger, 0},
                    ParseCase{"leading_blank", " 7", EntryNumberKind::NotAnInteger, 0},
                    ParseCase{"trailing_blank", "7 ", EntryNumberKind::NotAnInteger, 0},
                    ParseCase{"hex_prefix", "$1F", EntryNumberKind::NotAnInteger, 0},
                    ParseCase{"newest_record_text", "09:05:00 24.05.18", EntryNumberKind::NotAnInteger, 0},
                    ParseCase{"cyrillic", "№7", EntryNumberKind::NotAnInteger, 0}),
    test::CaseName);

struct DateCase {
    const char* name;
    // Passed in the order day, month, year, as the text shows them.
    int day;
    int month;
    int year;
    const char* text;
};

class SearchDateTextTest : public testing::TestWithParam<DateCase> {};

TEST_P(SearchDateTextTest, TwoDigitsWithTheYearModulo100)
{
    EXPECT_EQ(SearchDateText(GetParam().day, GetParam().month, GetParam().year), GetParam().text);
}

// The year is taken modulo 100 and must stay non-negative: 2110 gives 10, and -1 gives 99, where
// the plain C++ remainder would be -1.
INSTANTIATE_TEST_SUITE_P(Dates, SearchDateTextTest,
                         testing::Values(DateCase{"ordinary", 24, 5, 2018, "24.05.18"},
                                         DateCase{"first_of_century", 1, 1, 2000, "01.01.00"},
                                         DateCase{"last_of_year", 31, 12, 1999, "31.12.99"},
                                         DateCase{"year_2100", 28, 5, 2110, "28.05.10"},
                                         DateCase{"before_year_zero", 3, 4, -1, "03.04.99"}),
                         test::CaseName);

}  // namespace
}  // namespace ortin
