/*
 * Escapes control characters for display. The returning form relies on the appending one, which
 * copies a text with nothing to escape in one piece.
 */
#include "shown_path.h"

// Std
#include <algorithm>

namespace ortin {

namespace {

constexpr char kFirstPrintable = 0x20;
constexpr char kDelete = 0x7F;
constexpr std::string_view kHexDigits = "0123456789ABCDEF";

}  // namespace

std::string ShownPath(std::string_view path)
{
    std::string shown;
    shown.reserve(path.size());
    AppendShownPath(shown, path);
    return shown;
}

void AppendShownPath(std::string& out, std::string_view path)
{
    // Where char is signed, the bytes of a multi-byte character are negative; c >= 0 keeps them
    // from being taken for control characters.
    const auto isControl = [](char c) { return (c >= 0 && c < kFirstPrintable) || c == kDelete; };
    if (std::none_of(path.begin(), path.end(), isControl)) {
        out += path;
        return;
    }
    for (const char c : path) {
        if (!isControl(c)) {
            out += c;  // a printable character, or a byte of a multi-byte one
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else {
            out += "\\x";
            // High digit first: 0x1B gives "1", then "B".
            out += kHexDigits[static_cast<unsigned char>(c) >> 4];
            out += kHexDigits[static_cast<unsigned char>(c) & 0xF];
        }
    }
}

}  // namespace ortin
