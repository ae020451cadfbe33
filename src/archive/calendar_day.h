#pragma once
// The calendar of the device's dates: a day, a month and a year of two digits, the
// year YY being 20YY. One rule for every reader of a date, in a record or typed.

// Std
#include <cstdint>
#include <optional>
#include <string_view>

namespace ortin {

// The device writes the year as its last two digits, of the years 2000 to 2099.
inline constexpr int kFirstYear = 2000;

// Whether `day`.`month` of the year 20`yy` (yy 0..99) is a day of the calendar:
// months 1..12, days up to the month's length, 29.02 only in a leap year (00 is
// one: 2000). Any value outside those ranges is not.
bool IsCalendarDay(unsigned day, unsigned month, unsigned yy);

struct ShortDate {
    std::uint8_t Day = 0;
    std::uint8_t Month = 0;
    std::uint8_t Year = 0;  // two digits, 0..99: the year 20YY
    friend bool operator==(const ShortDate&, const ShortDate&) = default;
};

// A date typed as "DD.MM.YY": exactly two decimal digits each, joined by full stops,
// naming a day of the calendar; none for any other text ("1.5.18", "31.02.18",
// " 01.01.18", "01.01.2018").
std::optional<ShortDate> ParseShortDate(std::string_view text);

}  // namespace ortin
