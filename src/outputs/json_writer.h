#pragma once
// JSON (RFC 8259) written piece by piece, the one writer of every json output of both
// programs: objects and arrays, their members' names, strings, numbers, true, false
// and null, with a comma between two members or elements and no blank anywhere. Made
// for documents of thousands of records: every piece is written straight into the
// text, room for it made beforehand.

// Std
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

namespace ortin {

// Writes JSON into room made for it, checking nothing: the writing itself, for
// JsonWriter, and for a piece whose longest form is known, written in one go through
// JsonWriter::piece (a record of a document: its state then stays in the processor's
// registers). Where a container opens, where the next comma goes.
class JsonCursor {
public:
    // The most containers open at once.
    static constexpr int kMostDepth = 63;

    void beginObject() { open('{'); }
    void endObject() { close('}'); }
    void beginArray() { open('['); }
    void endArray() { close(']'); }

    // The name of the next member: plain ASCII known when the program is compiled, so
    // it is written as it is ("offset").
    template <std::size_t N>
    void key(const char (&name)[N])
    {
        separate();
        at_[0] = '"';
        std::memcpy(at_ + 1, name, N - 1);
        at_[N] = '"';
        at_[N + 1] = ':';
        at_ += N + 2;
        comma_ = false;  // the member's value follows
    }
    // A string of a text that needs no escaping (the record formatter's: letters,
    // digits, blanks and punctuation; the outputs' tests check every one).
    void plainString(std::string_view text)
    {
        separate();
        *at_ = '"';
        std::memcpy(at_ + 1, text.data(), text.size());
        at_[text.size() + 1] = '"';
        at_ += text.size() + 2;
    }
    // A plain string that `write` writes in place into the room it is given, at most
    // `most` bytes, returning their length (the record formatter's WriteRecordCell,
    // WriteIsoDateTime); null instead when it writes nothing.
    template <typename Write>
    void plainStringOrNull(std::size_t most, Write write)
    {
        separate();
        const std::size_t length = write(std::span<char>(at_ + 1, most));
        if (length == 0) {
            std::memcpy(at_, "null", 4);
            at_ += 4;
            return;
        }
        at_[0] = '"';
        at_[length + 1] = '"';
        at_ += length + 2;
    }
    void number(std::int64_t value)
    {
        separate();
        if (value < 0 || value >= 10000) {
            at_ = largeNumber(at_, value);
            return;
        }
        // The common case, a byte or a slot's offset: its digits by hand.
        if (value >= 1000)
            *at_++ = static_cast<char>('0' + value / 1000);
        if (value >= 100)
            *at_++ = static_cast<char>('0' + value / 100 % 10);
        if (value >= 10)
            *at_++ = static_cast<char>('0' + value / 10 % 10);
        *at_++ = static_cast<char>('0' + value % 10);
    }
    void boolean(bool value) { word(value ? std::string_view("true") : std::string_view("false")); }
    void null() { word("null"); }
    // The bytes of a text as they are, no comma before them.
    void raw(std::string_view text)
    {
        std::memcpy(at_, text.data(), text.size());
        at_ += text.size();
    }
    void raw(char c) { *at_++ = c; }
    // The comma before a member or an element that is not its container's first.
    void separate()
    {
        if (comma_)
            *at_++ = ',';
        comma_ = true;
    }

    // The room a piece takes for its longest form: a number, `true`, `false`, `null`.
    static constexpr std::size_t kNumberRoom = 24;

private:
    friend class JsonWriter;

    void word(std::string_view text)
    {
        separate();
        raw(text);
    }
    void open(char bracket)
    {
        separate();
        *at_++ = bracket;
        outerComma_ = (outerComma_ << 1) | std::uint64_t{comma_};
        ++depth_;
        comma_ = false;
    }
    void close(char bracket)
    {
        *at_++ = bracket;
        --depth_;
        comma_ = (outerComma_ & 1) != 0;
        outerComma_ >>= 1;
    }
    static char* largeNumber(char* at, std::int64_t value);

    char* at_ = nullptr;
    bool comma_ = false;            // what comes next in the open container needs a comma
    int depth_ = 0;
    std::uint64_t outerComma_ = 0;  // bit d: comma_ of each container outside, the innermost lowest
};

// A JSON text, written piece by piece into room of its own.
class JsonWriter {
public:
    JsonWriter() = default;
    // With room made for about `expectedBytes`.
    explicit JsonWriter(std::size_t expectedBytes);

    void beginObject() { small(1, [](JsonCursor& json) { json.beginObject(); }); }
    void endObject() { small(1, [](JsonCursor& json) { json.endObject(); }); }
    void beginArray() { small(1, [](JsonCursor& json) { json.beginArray(); }); }
    void endArray() { small(1, [](JsonCursor& json) { json.endArray(); }); }
    template <std::size_t N>
    void key(const char (&name)[N])
    {
        small(N + 2, [&name](JsonCursor& json) { json.key(name); });
    }
    // A string of any text: bytes that are not UTF-8 become U+FFFD; quotes, backslashes
    // and control characters are escaped (a control character as \u00xx).
    void string(std::string_view text);
    void plainString(std::string_view text)
    {
        small(text.size() + 2, [text](JsonCursor& json) { json.plainString(text); });
    }
    // See JsonCursor::plainStringOrNull.
    template <typename Write>
    void plainStringOrNull(std::size_t most, Write write)
    {
        small(most + 2, [most, &write](JsonCursor& json) { json.plainStringOrNull(most, write); });
    }
    void number(std::int64_t value)
    {
        small(JsonCursor::kNumberRoom, [value](JsonCursor& json) { json.number(value); });
    }
    void boolean(bool value)
    {
        small(JsonCursor::kNumberRoom, [value](JsonCursor& json) { json.boolean(value); });
    }
    void null()
    {
        small(JsonCursor::kNumberRoom, [](JsonCursor& json) { json.null(); });
    }
    // The line feed that ends a document.
    void lineEnd()
    {
        small(1, [](JsonCursor& json) { json.raw('\n'); });
    }
    // What `write` writes through a JsonCursor, at most `most` bytes (and a comma before
    // them), where this writer stands: for a piece of known longest form, written fast.
    template <typename Write>
    void piece(std::size_t most, Write write)
    {
        small(most, write);
    }

    // What is written so far.
    std::string_view text() const { return {text_.data(), length_}; }
    std::size_t size() const { return length_; }
    // Forgets the text written so far (it has been passed on), where the writing stands.
    void clear() { length_ = 0; }
    // The text, the writer left empty.
    std::string take();

private:
    // Runs `write` on a cursor with room where the text ends for `most` bytes and the
    // comma that may come before them.
    template <typename Write>
    void small(std::size_t most, Write write)
    {
        if (text_.size() - length_ < most + 1)
            grow(most + 1);
        JsonCursor json = state_;
        json.at_ = text_.data() + length_;
        write(json);
        if (json.depth_ > JsonCursor::kMostDepth)
            tooDeep();
        length_ = static_cast<std::size_t>(json.at_ - text_.data());
        json.at_ = nullptr;
        state_ = json;
    }
    void grow(std::size_t bytes);
    [[noreturn]] static void tooDeep();

    std::string text_;  // the text, then room: only its first length_ bytes count
    std::size_t length_ = 0;
    JsonCursor state_;  // where the writing stands, between two pieces
};

}  // namespace ortin
