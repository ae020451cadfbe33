/*
 * Decides what a key press in a number box leads to, reads the box's text as an entry number and
 * builds the text of a sought date. The functions keep no state; the caller acts on the value they
 * return. Parsing checks the form, then the 32-bit size, then the range 1 to 255, and a failure of
 * either of the first two gives the same kind.
 */
#include "entry_input.h"

#include "record_texts.h"

#include <charconv>
#include <limits>

namespace ortin {

namespace {

bool isMainDigit(int virtualKey) { return virtualKey >= vk::Digit0 && virtualKey <= vk::Digit0 + 9; }

// A plain comparison also copes with UTF-8 bytes that are negative as char, which std::isdigit
// does not accept.
bool isDecimalDigit(char c) { return c >= '0' && c <= '9'; }

// An optional sign, then one or more decimal digits, and nothing else.
bool hasIntegerForm(std::string_view text)
{
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    if (i == text.size())
        return false;
    for (; i < text.size(); ++i)
        if (!isDecimalDigit(text[i]))
            return false;
    return true;
}

}  // namespace

KeyAction DecideKey(int virtualKey, bool boxEmpty)
{
    if (isMainDigit(virtualKey))
        return KeyAction::None;
    switch (virtualKey) {
    case vk::Backspace:
    case vk::Left:
    case vk::Right:
    case vk::Delete:
        return KeyAction::None;
    case vk::Enter:
        return boxEmpty ? KeyAction::SignalThenMoveOn : KeyAction::MoveOn;
    default:
        return KeyAction::SignalThenMoveOn;
    }
}

EntryNumberParse ParseEntryNumber(std::string_view text)
{
    EntryNumberParse result;
    if (text.empty())
        return result;

    std::int64_t value = 0;
    bool fits = hasIntegerForm(text);
    if (fits) {
        const bool negative = text.front() == '-';
        // The sign is cut off because from_chars takes no '+', and no '-' for an unsigned type.
        const std::string_view digits =
            (text.front() == '+' || text.front() == '-') ? text.substr(1) : text;
        std::uint64_t magnitude = 0;
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), magnitude);
        // The negative side reaches one further: "-2147483648" is an integer (then out of range),
        // "2147483648" is not one. Digits too many for 64 bits fail through the error code.
        const std::uint64_t limit = negative
            ? static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max()) + 1
            : static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max());
        fits = error == std::errc{} && end == digits.data() + digits.size() && magnitude <= limit;
        if (fits)
            value = negative ? -static_cast<std::int64_t>(magnitude) : static_cast<std::int64_t>(magnitude);
    }
    if (!fits) {
        result.Kind = EntryNumberKind::NotAnInteger;
        result.ErrorText = NotAnIntegerText(text);
        return result;
    }

    result.Value = static_cast<std::int32_t>(value);
    result.Kind = (result.Value < kFirstEntryNumber || result.Value > kLastEntryNumber)
        ? EntryNumberKind::OutOfRange
        : EntryNumberKind::Valid;
    return result;
}

std::string NotAnIntegerText(std::string_view text)
{
    return "'" + std::string(text) + "' is not a valid integer value";
}

std::string SearchDateText(int day, int month, int year)
{
    constexpr int kCentury = 100;
    // The remainder of a negative year is negative in C++, so 100 is added and reduced again: -1
    // gives -1, 99, 99; 2018 gives 18, 118, 18.
    const int yearInCentury = ((year % kCentury) + kCentury) % kCentury;
    return DateText(static_cast<std::uint8_t>(day), static_cast<std::uint8_t>(month),
                    static_cast<std::uint8_t>(yearInCentury));
}

}  // namespace ortin
