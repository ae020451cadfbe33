// The calendar of the device's two-digit dates.
#include "archive_builder.h"
#include "calendar_day.h"

#include <gtest/gtest.h>

namespace ortin {
namespace {

using test::PrintTo;

// A text and the date it must give; no value means that the text is refused.
struct ShortDateCase {
    const char* name;
    std::string text;
    std::optional<ShortDate> date;
};

class ShortDateTest : public testing::TestWithParam<ShortDateCase> {};

TEST_P(ShortDateTest, IsADayOfTheCalendarOf20YY)
{
    const ShortDateCase& c = GetParam();
    EXPECT_EQ(ParseShortDate(c.text), c.date);
    // For an accepted text the parser and the calendar check must agree, so a date cannot pass one
    // and fail the other.
    if (c.date) {
        EXPECT_TRUE(IsCalendarDay(c.date->Day, c.date->Month, c.date->Year));
    }
}

// The two-digit year is taken as 20YY, so 00 is 2000, a leap year, and 99 is 2099. Each part must
// be exactly two digits with dots between: "1.5.18", a leading blank and a sign are all refused,
// even where the number itself would do.
INSTANTIATE_TEST_SUITE_P(
    Texts, ShortDateTest,
    testing::Values(ShortDateCase{"plain", "24.05.18", ShortDate{24, 5, 18}},
                    ShortDateCase{"leap_day_of_2024", "29.02.24", ShortDate{29, 2, 24}},
                    ShortDateCase{"leap_day_of_2000", "29.02.00", ShortDate{29, 2, 0}},
                    ShortDateCase{"leap_day_of_2023", "29.02.23", std::nullopt},
                    ShortDateCase{"thirtieth_of_february", "30.02.24", std::nullopt},
                    ShortDateCase{"thirty_first_of_april", "31.04.24", std::nullopt},
                    ShortDateCase{"thirty_first_of_december_2099", "31.12.99", ShortDate{31, 12, 99}},
                    ShortDateCase{"day_0", "00.05.18", std::nullopt},
                    ShortDateCase{"month_13", "01.13.18", std::nullopt},
                    ShortDateCase{"one_digit_parts", "1.5.18", std::nullopt},
                    ShortDateCase{"four_digit_year", "01.05.2018", std::nullopt},
                    ShortDateCase{"blank_before", " 1.05.18", std::nullopt},
                    ShortDateCase{"sign", "+1.05.18", std::nullopt},
                    ShortDateCase{"other_separator", "01/05/18", std::nullopt},
                    ShortDateCase{"empty", "", std::nullopt}),
    test::CaseName);

TEST(CalendarDay, ValuesOutsideTheFieldsAreNoDay)
{
    EXPECT_FALSE(IsCalendarDay(255, 1, 18));
    EXPECT_FALSE(IsCalendarDay(1, 255, 18));
    EXPECT_FALSE(IsCalendarDay(1, 1, 100));
    // 257 cut to one byte would be 1, and 1 January is a real day, so the range must be checked
    // before any narrowing.
    EXPECT_FALSE(IsCalendarDay(257, 1, 18));  // no wrap to 1
}

// A day with its number, its short text and the number of the following day. The rows build their
// days in different ways, from a short date, from year, month and day, or from a number.
struct DayNumberCase {
    const char* name;
    CalendarDay day;
    std::int64_t number;
    std::string shortText;
    std::int64_t nextDay;  // the number of the day after it
};

class DayNumber : public testing::TestWithParam<DayNumberCase> {};

TEST_P(DayNumber, IsYYYYMMDDAndCountsAsTheCalendarDoes)
{
    const DayNumberCase& c = GetParam();
    EXPECT_EQ(c.day.number(), c.number);
    EXPECT_EQ(c.day.shortText(), c.shortText);
    EXPECT_EQ(CalendarDay::fromNumber(c.number), c.day);
    EXPECT_EQ(CalendarDay::fromYearMonthDay(c.day.year(), c.day.month(), c.day.day()), c.day);
    EXPECT_EQ(CalendarDay::fromSysDays(c.day.sysDays()), c.day);
    // The next day is reached through a count of days, because the number itself cannot be counted
    // up: 20240229 + 1 would be 20240230, while the day after is 20240301.
    EXPECT_EQ(CalendarDay::fromSysDays(c.day.sysDays() + std::chrono::days(1)).number(), c.nextDay);
}

// A short date is given as day, month, two-digit year, so {17, 3, 24} is 20240317. The last row
// steps from 20991231 to 21000101: a CalendarDay can go past the years that a short date can
// express.
INSTANTIATE_TEST_SUITE_P(
    Days, DayNumber,
    testing::Values(DayNumberCase{"typed_date", CalendarDay::fromDate({17, 3, 24}), 20240317, "17.03.24", 20240318},
                    DayNumberCase{"leap_day", CalendarDay::fromYearMonthDay(2024, 2, 29), 20240229, "29.02.24", 20240301},
                    DayNumberCase{"first_day_of_2000", CalendarDay::fromDate({1, 1, 0}), 20000101, "01.01.00", 20000102},
                    DayNumberCase{"end_of_a_year", CalendarDay::fromNumber(20991231), 20991231, "31.12.99", 21000101}),
    test::CaseName);

}  // namespace
}  // namespace ortin
