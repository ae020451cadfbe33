/*
 * Renders one ArchiveDocument as a text table, CSV or JSON, and re-encodes finished text. The
 * three document functions return whole UTF-8 strings, with LF ends for text and JSON and CR LF
 * for CSV. ToCp1251 and WithCrLf then work on any such string: the first swaps each character
 * without a cp1251 code for "?" and counts it, by the system's code page on Windows and by iconv
 * elsewhere. Both variants step over bad input with utf8SequenceLength, which returns at least 1,
 * so their loops move on. Nothing is kept between calls.
 */
#include "output_formats.h"

// lib
#include "report_text.h"

// Std
#include <array>
#include <cerrno>
#include <optional>
#include <stdexcept>

// third party
#include <nlohmann/json.hpp>

#ifdef _WIN32
// Windows: the system's own code page 1251
#include <windows.h>
#else
// POSIX
#include <iconv.h>
#endif

namespace ortin::cli {

namespace {

// Five columns: the offset, then the four cells of a row in their order. JsonDocument names the
// same cells by index, so a change of cell order touches both.
constexpr std::string_view kCsvHeader = "Смещение,Событие,Номер входа,Время,Дата";
constexpr std::string_view kCrLf = "\r\n";
constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// The length of the UTF-8 sequence that starts at `text[0]`, or 1 for a byte that
// cannot start one.
std::size_t utf8SequenceLength(std::string_view text)
{
    // `text` must not be empty. C0, C1 and F5 upwards cannot start a valid sequence, and a
    // continuation byte cannot either; they keep length 1.
    const auto lead = static_cast<unsigned char>(text.front());
    std::size_t length = 1;
    if (lead >= 0xC2 && lead <= 0xDF)
        length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF)
        length = 3;
    else if (lead >= 0xF0 && lead <= 0xF4)
        length = 4;
    // A sequence cut short or broken by a wrong byte counts as 1, so the caller drops only its
    // first byte and tries again at the next one.
    if (length > text.size())
        return 1;
    for (std::size_t i = 1; i < length; ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80)
            return 1;
    }
    return length;
}

// Quotes a field only when it holds a quote, a comma or a line break, and doubles the quotes
// inside: a"b becomes "a""b".
void appendCsvField(std::string& out, std::string_view text)
{
    if (text.find_first_of("\",\r\n") == std::string_view::npos) {
        out += text;
        return;
    }
    out += '"';
    for (const char c : text) {
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
}

#ifndef _WIN32
// Owns one iconv descriptor. A failed open throws from the constructor, so the destructor does not
// run and close is not called on the invalid handle. Copying is barred because two copies would
// close the same descriptor.
class Iconv {
public:
    Iconv(const char* to, const char* from) : handle_(::iconv_open(to, from))
    {
        if (handle_ == reinterpret_cast<iconv_t>(-1))
            throw std::runtime_error("iconv_open");
    }
    ~Iconv() { ::iconv_close(handle_); }
    Iconv(const Iconv&) = delete;
    Iconv& operator=(const Iconv&) = delete;
    iconv_t get() const { return handle_; }

private:
    iconv_t handle_;
};
#endif

}  // namespace

std::string TextReport(const ArchiveDocument& document)
{
    // The lines of TableReportLines, each ended by a line feed, built in place.
    std::string text;
    text.reserve(document.Caption.size() + 64 * (document.Rows.size() + 4));
    text += document.Caption;
    // The first line feed ends the caption, the other two leave two blank lines before the header.
    text += "\n\n\n";
    AppendReportLine(text, DocumentHeaderCells());
    text += '\n';
    for (const auto& row : document.Rows) {
        AppendReportLine(text, row.Cells);
        text += '\n';
    }
    return text;
}

std::string CsvField(std::string_view text)
{
    std::string field;
    appendCsvField(field, text);
    return field;
}

std::string CsvDocument(const ArchiveDocument& document, bool bom)
{
    std::string csv;
    csv.reserve(64 * (document.Rows.size() + 1));
    // The mark has to be the very first bytes of the output to be taken as one, so it goes in
    // before the header. A document without rows still gives the header line.
    if (bom)
        csv += kUtf8Bom;
    csv += kCsvHeader;
    csv += kCrLf;
    for (const auto& row : document.Rows) {
        csv += std::to_string(row.Slot.bytes());
        for (const auto& cell : row.Cells) {
            csv += ',';
            appendCsvField(csv, cell);
        }
        csv += kCrLf;
    }
    return csv;
}

std::string JsonDocument(const ArchiveDocument& document)
{
    using Json = nlohmann::ordered_json;
    Json records = Json::array();
    // The JSON class has no reserve of its own, so the array inside it is reached; `records` must
    // already be an array for this.
    records.get_ref<Json::array_t&>().reserve(document.Rows.size());
    for (const auto& row : document.Rows) {
        Json record = Json::object();
        // The ordered type keeps keys as inserted, so the order of these lines is the order in the
        // output.
        record["offset"] = row.Slot.bytes();
        record["bytes"] = row.Record.toBytes();
        record["event"] = row.Cells[0];
        record["entry"] = row.Cells[1];
        record["time"] = row.Cells[2];
        record["date"] = row.Cells[3];
        records.push_back(std::move(record));
    }
    Json object = Json::object();
    object["caption"] = document.Caption;
    object["records"] = std::move(records);
    std::string text = object.dump(-1, ' ', false, Json::error_handler_t::replace);
    text += '\n';
    return text;
}

#ifdef _WIN32
namespace {

// The code point of a UTF-8 sequence of `length` bytes that utf8SequenceLength
// accepted; none for an overlong form, a surrogate or a value above U+10FFFF.
std::optional<char32_t> codePointOf(std::string_view sequence)
{
    const auto byte = [&](std::size_t i) { return static_cast<char32_t>(static_cast<unsigned char>(sequence[i])); };
    char32_t value = 0;
    // The smallest value that needs this many bytes. E0 81 81 decodes to 0x41, below 0x800, and is
    // turned down instead of passing for "A".
    char32_t least = 0;
    switch (sequence.size()) {
    case 2:
        value = byte(0) & 0x1F;
        least = 0x80;
        break;
    case 3:
        value = byte(0) & 0x0F;
        least = 0x800;
        break;
    case 4:
        value = byte(0) & 0x07;
        least = 0x10000;
        break;
    default:
        // Length 1 comes here for a byte that starts no sequence; ToCp1251 has dealt with ASCII
        // before.
        return std::nullopt;
    }
    for (std::size_t i = 1; i < sequence.size(); ++i)
        value = (value << 6) | (byte(i) & 0x3F);
    if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return std::nullopt;
    return value;
}

// The cp1251 byte of a character of the Basic Multilingual Plane, from the system's
// code page 1251, without "best fit" look-alikes; none when it has no code there.
std::optional<char> cp1251Byte(char32_t codePoint)
{
    // wchar_t has 16 bits on Windows: without this test the cast would cut U+10416 to U+0416 and
    // give a wrong letter.
    if (codePoint > 0xFFFF)
        return std::nullopt;
    const auto wide = static_cast<wchar_t>(codePoint);
    char byte = 0;
    BOOL usedDefault = FALSE;
    const int written = WideCharToMultiByte(1251, WC_NO_BEST_FIT_CHARS, &wide, 1, &byte, 1, nullptr, &usedDefault);
    // For a character without a code the system still writes its default character and returns 1,
    // so only the flag tells that apart from a real conversion.
    if (written != 1 || usedDefault)
        return std::nullopt;
    return byte;
}

}  // namespace

EncodedText ToCp1251(std::string_view utf8)
{
    EncodedText encoded;
    encoded.Bytes.reserve(utf8.size());
    std::string_view rest = utf8;
    while (!rest.empty()) {
        const char lead = rest.front();
        // ASCII has the same codes in cp1251 and is copied without a system call.
        if (static_cast<unsigned char>(lead) < 0x80) {
            encoded.Bytes += lead;
            rest.remove_prefix(1);
            continue;
        }
        // The whole sequence is replaced by one "?": D0 96 E2 86 92 gives C6 and "?", with
        // Replaced at 1.
        const std::size_t length = utf8SequenceLength(rest);
        const auto codePoint = codePointOf(rest.substr(0, length));
        const auto byte = codePoint ? cp1251Byte(*codePoint) : std::nullopt;
        if (byte) {
            encoded.Bytes += *byte;
        } else {
            encoded.Bytes += '?';
            ++encoded.Replaced;
        }
        rest.remove_prefix(length);
    }
    return encoded;
}
#else
EncodedText ToCp1251(std::string_view utf8)
{
    Iconv converter("CP1251", "UTF-8");
    EncodedText encoded;
    encoded.Bytes.reserve(utf8.size());
    std::array<char, 4096> buffer{};
    std::string_view rest = utf8;
    while (!rest.empty()) {
        char* in = const_cast<char*>(rest.data());  // iconv's signature; the input is not written
        std::size_t inLeft = rest.size();
        char* out = buffer.data();
        std::size_t outLeft = buffer.size();
        const std::size_t result = ::iconv(converter.get(), &in, &inLeft, &out, &outLeft);
        // Appended before the error is looked at, as the text converted ahead of a bad character
        // must stand before its "?".
        encoded.Bytes.append(buffer.data(), buffer.size() - outLeft);
        rest.remove_prefix(rest.size() - inLeft);
        // E2BIG only means that the buffer is full; the next pass goes on at the first character
        // not yet converted, and nothing is counted as replaced.
        if (result == static_cast<std::size_t>(-1) && errno != E2BIG) {
            // EILSEQ: no cp1251 code, or not UTF-8; EINVAL: cut short at the end.
            encoded.Bytes += '?';
            ++encoded.Replaced;
            rest.remove_prefix(utf8SequenceLength(rest));
        }
    }
    return encoded;
}

#endif

// Puts a CR before every LF without looking at what precedes it, so the text must have bare LF
// ends: "\r\n" would become "\r\r\n", which rules out CsvDocument's output.
std::string WithCrLf(std::string_view text)
{
    std::string out;
    out.reserve(text.size() + text.size() / 32);
    for (const char c : text) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

}  // namespace ortin::cli
