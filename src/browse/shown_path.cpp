#include "shown_path.h"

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
    for (const char c : path) {
        if (c >= kFirstPrintable && c != kDelete) {
            shown += c;
        } else if (c == '\n') {
            shown += "\\n";
        } else if (c == '\r') {
            shown += "\\r";
        } else if (c == '\t') {
            shown += "\\t";
        } else if (static_cast<unsigned char>(c) < 0x80) {
            shown += "\\x";
            shown += kHexDigits[static_cast<unsigned char>(c) >> 4];
            shown += kHexDigits[static_cast<unsigned char>(c) & 0xF];
        } else {
            shown += c;  // a byte of a multi-byte character
        }
    }
    return shown;
}

}  // namespace ortin
