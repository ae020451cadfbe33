/*
 * Holds the parts of the JSON writer kept out of the header: growing the buffer, larger or
 * negative numbers, strings that need escaping and handing over the text. The buffer is usually
 * longer than the text, whose end is length_.
 */
#include "json_writer.h"

// lib
#include "output_formats.h"

// Std
#include <algorithm>
#include <charconv>
#include <stdexcept>

namespace ortin {

namespace {

constexpr std::size_t kFirstRoom = 256;
constexpr std::size_t kEscapedBytes = 6;  // \u00xx
constexpr std::string_view kHexDigits = "0123456789abcdef";

bool needsWork(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte >= 0x80 || c == '"' || c == '\\';
}

}  // namespace

char* JsonCursor::largeNumber(char* at, std::int64_t value) { return std::to_chars(at, at + kNumberRoom, value).ptr; }

JsonWriter::JsonWriter(std::size_t expectedBytes) { text_.resize(expectedBytes); }

void JsonWriter::grow(std::size_t bytes)
{
    // At least doubles, so many small pieces cause few reallocations: 250 bytes written of 256 and
    // 10 more needed gives 512.
    text_.resize(std::max({length_ + bytes, 2 * text_.size(), kFirstRoom}));
}

void JsonWriter::tooDeep() { throw std::length_error("JsonWriter: nested deeper than JsonCursor::kMostDepth"); }

void JsonWriter::string(std::string_view text)
{
    if (std::none_of(text.begin(), text.end(), needsWork)) {
        plainString(text);
        return;
    }
    const std::string valid = ValidUtf8(text);
    // Room for the worst case, every byte escaped to six, plus the quotes: 3 bytes reserve 20.
    small(valid.size() * kEscapedBytes + 2, [&valid](JsonCursor& json) {
        json.separate();
        json.raw('"');
        for (const char c : valid) {
            const auto byte = static_cast<unsigned char>(c);
            if (c == '"' || c == '\\') {
                json.raw('\\');
                json.raw(c);
            } else if (byte < 0x20) {
                json.raw("\\u00");
                json.raw(kHexDigits[byte >> 4]);
                json.raw(kHexDigits[byte & 0xF]);
            } else {
                json.raw(c);
            }
        }
        json.raw('"');
    });
}

std::string JsonWriter::take()
{
    // Cuts off the unused room before the text leaves.
    text_.resize(length_);
    std::string text = std::move(text_);
    text_.clear();
    length_ = 0;
    state_ = JsonCursor();
    return text;
}

}  // namespace ortin
