#pragma once
// Values typed on a command line: whole numbers of decimal digits, and words compared
// without regard to the case of their Latin letters. One rule for every program.

// Std
#include <algorithm>
#include <charconv>
#include <concepts>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

namespace ortin {

// A whole number written as decimal digits only, within [low, high]: no sign, no
// blanks, nothing else ("007" is 7); none for any other text or a value outside.
template <std::integral Number>
std::optional<Number> ParseDigits(std::string_view text, Number low = std::numeric_limits<Number>::min(),
                                  Number high = std::numeric_limits<Number>::max())
{
    if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    Number value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < low || value > high)
        return std::nullopt;
    return value;
}

// `text` with its Latin capitals made small ("UTF-8" gives "utf-8"); other bytes as they are.
inline std::string LowerAscii(std::string_view text)
{
    std::string lower(text);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return lower;
}

}  // namespace ortin
