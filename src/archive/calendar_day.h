#pragma once
// The calendar of the device's dates: a day, a month and a year of two digits, the
// year YY being 20YY. One rule for every reader of a date, in a record or typed.

// Std
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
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

// A day of the calendar held as its number YYYYMMDD (20240317 for 17.03.2024): the form
// in which the site histories keep, filter and count days, and which sorts as the days
// do. Every reckoning with that number is here. A day made from a number, a year, a
// month and a day, or a ShortDate, is taken as given: the caller has a day of the
// calendar (ParseShortDate, IsCalendarDay, a date picker's date).
class CalendarDay {
public:
    static CalendarDay fromNumber(std::int64_t yyyymmdd) { return CalendarDay(yyyymmdd); }
    // A full year: 2024, not 24.
    static CalendarDay fromYearMonthDay(int year, unsigned month, unsigned day);
    // The date's year is 20YY.
    static CalendarDay fromDate(const ShortDate& date);
    static CalendarDay fromSysDays(std::chrono::sys_days days);

    std::int64_t number() const { return number_; }
    int year() const;
    unsigned month() const;
    unsigned day() const;
    std::chrono::sys_days sysDays() const;
    // "DD.MM.YY", as a record's date cell and the history's filters write it.
    std::string shortText() const;

    friend bool operator==(const CalendarDay&, const CalendarDay&) = default;

private:
    explicit CalendarDay(std::int64_t number) : number_(number) {}
    std::int64_t number_;
};

}  // namespace ortin
