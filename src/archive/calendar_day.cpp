/*
 * Checks typed dates against the calendar and converts days between a ShortDate, chrono's day
 * count and one integer of the form YYYYMMDD. Typed text passes through twoDigits and
 * IsCalendarDay before a ShortDate is made from it. The CalendarDay factories check nothing and
 * pack what they are given; the accessors take the integer apart again by division and remainder.
 */
#include "calendar_day.h"

#include "record_texts.h"

namespace ortin {

namespace {

constexpr unsigned kLastYy = 99;
constexpr unsigned kMonths = 12;
constexpr unsigned kLongestMonth = 31;
constexpr std::size_t kShortDateLength = 8;  // "DD.MM.YY"
constexpr std::int64_t kYearPlace = 10000;   // YYYYMMDD: the year's digits
constexpr std::int64_t kMonthPlace = 100;    // the month's
constexpr int kYearsOfACentury = 100;

// Two decimal digits at `text[at]`, or none.
std::optional<std::uint8_t> twoDigits(std::string_view text, std::size_t at)
{
    // Both indices must lie inside the text; ParseShortDate checks the length before it calls.
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    if (!digit(text[at]) || !digit(text[at + 1]))
        return std::nullopt;
    return static_cast<std::uint8_t>((text[at] - '0') * 10 + (text[at + 1] - '0'));
}

}  // namespace

bool IsCalendarDay(unsigned day, unsigned month, unsigned yy)
{
    // Tested before the chrono types are built, because chrono's month and day need not keep
    // values above 255. A zero day or month passes here and is refused by ok().
    if (yy > kLastYy || month > kMonths || day > kLongestMonth)
        return false;
    const std::chrono::year_month_day date{std::chrono::year{kFirstYear + static_cast<int>(yy)},
                                           std::chrono::month{month}, std::chrono::day{day}};
    return date.ok();
}

std::optional<ShortDate> ParseShortDate(std::string_view text)
{
    if (text.size() != kShortDateLength || text[2] != '.' || text[5] != '.')
        return std::nullopt;
    const auto day = twoDigits(text, 0);
    const auto month = twoDigits(text, 3);
    const auto year = twoDigits(text, 6);
    if (!day || !month || !year || !IsCalendarDay(*day, *month, *year))
        return std::nullopt;
    return ShortDate{*day, *month, *year};
}

CalendarDay CalendarDay::fromYearMonthDay(int year, unsigned month, unsigned day)
{
    return CalendarDay(year * kYearPlace + month * kMonthPlace + day);
}

CalendarDay CalendarDay::fromDate(const ShortDate& date)
{
    return fromYearMonthDay(kFirstYear + date.Year, date.Month, date.Day);
}

CalendarDay CalendarDay::fromSysDays(std::chrono::sys_days days)
{
    const std::chrono::year_month_day date(days);
    return fromYearMonthDay(static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
                            static_cast<unsigned>(date.day()));
}

int CalendarDay::year() const { return static_cast<int>(number_ / kYearPlace); }

// For 20240317 the quotient by 100 is 202403, whose remainder by 100 is 3.
unsigned CalendarDay::month() const { return static_cast<unsigned>(number_ / kMonthPlace % kMonthPlace); }

unsigned CalendarDay::day() const { return static_cast<unsigned>(number_ % kMonthPlace); }

std::chrono::sys_days CalendarDay::sysDays() const
{
    return std::chrono::sys_days(std::chrono::year(year()) / std::chrono::month(month()) / std::chrono::day(day()));
}

std::string CalendarDay::shortText() const
{
    // The century is dropped: 2024 becomes 24, as would 1924.
    return DateText(static_cast<std::uint8_t>(day()), static_cast<std::uint8_t>(month()),
                    static_cast<std::uint8_t>(year() % kYearsOfACentury));
}

}  // namespace ortin
