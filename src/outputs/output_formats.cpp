#include "output_formats.h"

// lib
#include "archive_layout.h"
#include "decimal_text.h"
#include "json_writer.h"
#include "record_texts.h"

// Std
#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <optional>
#include <stdexcept>

#ifdef _WIN32
// Windows: the system's own code page 1251
#include <windows.h>
#else
// third party
#include <iconv.h>
#endif

namespace ortin {

namespace {


constexpr std::string_view kCsvHeader =
    "archive,offset,code,event,entry,time,date,entry_number,entry_kind,datetime";
constexpr std::size_t kCsvRowBytes = 96;       // room for a csv row, the archive's name apart
constexpr std::size_t kJsonRecordBytes = 256;  // room for a json record, as most take
// The room a json record is written in: its longest form (about 330 bytes) and the
// formatter's room for its last cell.
constexpr std::size_t kJsonRecordRoom = 1024;
constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";  // U+FFFD
constexpr std::string_view kCrLf = "\r\n";
constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// The bytes a UTF-8 sequence with this lead byte has, 1 for a byte that cannot lead one.
std::size_t leadLength(unsigned char lead)
{
    if (lead >= 0xC2 && lead <= 0xDF)
        return 2;
    if (lead >= 0xE0 && lead <= 0xEF)
        return 3;
    if (lead >= 0xF0 && lead <= 0xF4)
        return 4;
    return 1;
}

// Whether `text[1]` up to `text[length - 1]` are continuation bytes.
bool continuedFor(std::string_view text, std::size_t length)
{
    if (length > text.size())
        return false;
    for (std::size_t i = 1; i < length; ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80)
            return false;
    }
    return true;
}

// The length of the valid UTF-8 sequence that starts at `text[0]`, or 1 for a byte
// that cannot start one: no overlong form, no surrogate, nothing above U+10FFFF.
std::size_t utf8SequenceLength(std::string_view text)
{
    const auto lead = static_cast<unsigned char>(text.front());
    const std::size_t length = leadLength(lead);
    if (length == 1 || !continuedFor(text, length))
        return 1;
    // The second byte's range, narrower after the lead bytes of overlong forms (E0,
    // F0), of surrogates (ED) and of code points above U+10FFFF (F4).
    unsigned char secondLeast = 0x80;
    unsigned char secondMost = 0xBF;
    if (lead == 0xE0)
        secondLeast = 0xA0;
    else if (lead == 0xED)
        secondMost = 0x9F;
    else if (lead == 0xF0)
        secondLeast = 0x90;
    else if (lead == 0xF4)
        secondMost = 0x8F;
    const auto second = static_cast<unsigned char>(text[1]);
    return second < secondLeast || second > secondMost ? 1 : length;
}

// The bytes one character that cannot be encoded takes: its lead byte and the
// continuation bytes that lead byte asks for, so that an encoded surrogate or an
// overlong form counts as one character; 1 for any other byte.
std::size_t characterSpan(std::string_view text)
{
    const std::size_t length = leadLength(static_cast<unsigned char>(text.front()));
    return continuedFor(text, length) ? length : 1;
}

bool needsQuotes(std::string_view text)
{
    return std::any_of(text.begin(), text.end(), [](char c) { return c == '"' || c == ',' || c == '\r' || c == '\n'; });
}

void appendCsvField(std::string& out, std::string_view text)
{
    if (!needsQuotes(text)) {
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

void appendNumber(std::string& out, std::int64_t value)
{
    std::array<char, 24> digits{};
    const auto result = std::to_chars(digits.data(), digits.data() + digits.size(), value);
    out.append(digits.data(), result.ptr);
}

std::string yesNo(bool value) { return value ? "да" : "нет"; }

// A dated record of the check: its ISO 8601 date-time and, in brackets, the window's
// text of it; "нет" for none.
std::string momentText(const std::optional<ArchiveRecord>& record)
{
    if (!record)
        return "нет";
    return IsoDateTime(*record).value_or(std::string()) + " (" + FormatRecordDateTime(*record) + ")";
}

#ifndef _WIN32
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

std::optional<OutputFormat> OutputFormatNamed(std::string_view name)
{
    const std::string word = LowerAscii(name);
    if (word == "text")
        return OutputFormat::Text;
    if (word == "csv")
        return OutputFormat::Csv;
    if (word == "json")
        return OutputFormat::Json;
    return std::nullopt;
}

std::optional<OutputEncoding> OutputEncodingNamed(std::string_view name)
{
    const std::string word = LowerAscii(name);
    if (word == "utf-8" || word == "utf8")
        return OutputEncoding::Utf8;
    if (word == "cp1251" || word == "windows-1251")
        return OutputEncoding::Cp1251;
    return std::nullopt;
}

std::string FormatError(std::string_view typed)
{
    return "--format: допустимы text, csv и json, а не «" + std::string(typed) + "»";
}

std::string EncodingError(std::string_view typed)
{
    return "--encoding: допустимы utf-8 и cp1251, а не «" + std::string(typed) + "»";
}

std::string TextReport(const ReportDocument& document) { return ReportText(document); }

std::string CsvField(std::string_view text)
{
    std::string field;
    appendCsvField(field, text);
    return field;
}

std::string CsvHeader(bool bom)
{
    std::string csv;
    if (bom)
        csv += kUtf8Bom;
    csv += kCsvHeader;
    csv += kCrLf;
    return csv;
}

std::string CsvDocument(const ReportDocument& document, const std::string& archive, bool bom)
{
    return CsvHeader(bom) + CsvRows(document, archive);
}

std::string CsvRows(const ReportDocument& document, const std::string& archive)
{
    std::string archiveField;
    appendCsvField(archiveField, archive);
    std::string csv;
    csv.reserve((archiveField.size() + kCsvRowBytes) * document.Rows.size());
    for (const auto& row : document.Rows) {
        csv += archiveField;
        csv += ',';
        AppendCsvRecordFields(csv, row.Slot, row.Record);
        csv += kCrLf;
    }
    return csv;
}

void AppendCsvRecordFields(std::string& csv, RingOffset slot, const ArchiveRecord& record)
{
    const EntryRef entry = EntryOf(record);
    appendNumber(csv, slot.bytes());
    csv += ',';
    if (!IsBlankRecord(record))
        appendNumber(csv, record.EventCode);
    // The formatter's texts hold no quote, comma or line break (an output test checks
    // the cells of every event code): they go in unquoted.
    csv += ',';
    AppendRecordCells(csv, record, ",");
    csv += ',';
    if (entry.Kind != EntryKind::None)
        appendNumber(csv, entry.Number);
    csv += ',';
    csv += EntryKindText(entry.Kind);
    csv += ',';
    AppendIsoDateTime(csv, record);
}

std::string JsonDocument(const ReportDocument& document, const std::string& archive)
{
    JsonWriter json(kJsonRecordBytes * (document.Rows.size() + 1));
    json.beginObject();
    json.key("archive");
    json.string(archive);
    json.key("caption");
    json.string(document.Caption);
    json.key("records");
    json.beginArray();
    for (const auto& row : document.Rows) {
        json.beginObject();
        WriteJsonRecordFields(json, row.Slot, row.Record);
        json.endObject();
    }
    json.endArray();
    json.endObject();
    json.lineEnd();
    return json.take();
}

void WriteJsonRecordFields(JsonWriter& json, RingOffset slot, const ArchiveRecord& record)
{
    const EntryRef entry = EntryOf(record);
    // Written in one piece, its cursor kept in the processor's registers.
    json.piece(kJsonRecordRoom, [&](JsonCursor& fields) {
        fields.key("offset");
        fields.number(slot.bytes());
        fields.key("bytes");
        fields.beginArray();
        for (const std::uint8_t byte : record.toBytes())
            fields.number(byte);
        fields.endArray();
        fields.key("code");
        if (IsBlankRecord(record))
            fields.null();
        else
            fields.number(record.EventCode);
        // The cells as the table shows them, null where it shows an empty cell (as csv's
        // empty field).
        const auto cell = [&](std::size_t column) {
            fields.plainStringOrNull(kRecordCellsRoom, [&](std::span<char> room) {
                return WriteRecordCell(room, record, column);
            });
        };
        static_assert(kCellCount == 4);
        fields.key("event");
        cell(0);
        fields.key("entry");
        cell(1);
        fields.key("time");
        cell(2);
        fields.key("date");
        cell(3);
        fields.key("entry_number");
        if (entry.Kind == EntryKind::None)
            fields.null();
        else
            fields.number(entry.Number);
        fields.key("entry_kind");
        if (entry.Kind == EntryKind::None)
            fields.null();
        else
            fields.plainString(EntryKindText(entry.Kind));
        fields.key("datetime");
        fields.plainStringOrNull(kRecordCellsRoom,
                                 [&](std::span<char> room) { return WriteIsoDateTime(room, record); });
    });
}

std::string CheckSummaryText(const std::string& fileName, const ArchiveCheck& check)
{
    const auto wo = static_cast<std::uint32_t>(check.WriteOffset);
    std::array<char, 16> hex{};
    std::snprintf(hex.data(), hex.size(), "0x%08X", wo);

    std::string text;
    text += "Файл: " + fileName + "\n";
    text += "SHA-256: " + check.Sha256 + "\n";
    text += "Размер: " + std::to_string(check.FileBytes) + " байт";
    text += check.FileBytes == kFileBytes ? "\n" : " (ожидается " + std::to_string(kFileBytes) + ")\n";
    text += "Позиция записи: " + std::to_string(check.WriteOffset) + " (" + hex.data() + "), ";
    if (check.Empty)
        text += "архив пуст\n";
    else
        text += check.WriteOffsetInRange ? "в допустимых пределах\n" : "вне допустимых пределов\n";
    if (check.Empty) {
        text += "Записи не проверялись: архив пуст\n";
    } else {
        text += "Запись прошла полный круг: " + yesNo(check.Wrapped) + "\n";
        text += "Пустых записей: " + std::to_string(check.BlankRecords) + "\n";
        text += "Некорректных записей (код события 255): " + std::to_string(check.IncorrectRecords) + "\n";
        text += "Записей со временем или датой вне допустимых значений: " + std::to_string(check.OutOfRangeRecords)
            + "\n";
        text += "Записей, время которых идет назад (сброс часов): " + std::to_string(check.BackwardsRecords) + "\n";
        text += "Самая новая запись: " + momentText(check.NewestDated) + "\n";
        text += "Самая старая запись: " + momentText(check.OldestDated) + "\n";
    }
    text += check.damaged() ? "Итог: найдены повреждения\n" : "Итог: повреждений нет\n";
    return text;
}

std::string CheckJson(const std::string& fileName, const ArchiveCheck& check)
{
    JsonWriter json;
    json.beginObject();
    json.key("archive");
    json.string(fileName);
    json.key("sha256");
    json.string(check.Sha256);
    json.key("file_bytes");
    json.number(static_cast<std::int64_t>(check.FileBytes));
    json.key("write_offset");
    json.number(check.WriteOffset);
    json.key("write_offset_in_range");
    json.boolean(check.WriteOffsetInRange);
    json.key("empty");
    json.boolean(check.Empty);
    // What an empty archive does not have: its records' counts and moments.
    json.key("wrapped");
    if (check.Empty)
        json.null();
    else
        json.boolean(check.Wrapped);
    const auto count = [&](std::size_t value) {
        if (check.Empty)
            json.null();
        else
            json.number(static_cast<std::int64_t>(value));
    };
    json.key("blank_records");
    count(check.BlankRecords);
    json.key("incorrect_records");
    count(check.IncorrectRecords);
    json.key("out_of_range_records");
    count(check.OutOfRangeRecords);
    json.key("backwards_records");
    count(check.BackwardsRecords);
    const auto moment = [&](const std::optional<ArchiveRecord>& record, bool windowText) {
        if (check.Empty || !record)
            json.null();
        else
            json.string(windowText ? FormatRecordDateTime(*record) : IsoDateTime(*record).value_or(std::string()));
    };
    json.key("newest");
    moment(check.NewestDated, false);
    json.key("newest_text");
    moment(check.NewestDated, true);
    json.key("oldest");
    moment(check.OldestDated, false);
    json.key("oldest_text");
    moment(check.OldestDated, true);
    json.key("damaged");
    json.boolean(check.damaged());
    json.endObject();
    json.lineEnd();
    return json.take();
}

std::string ValidUtf8(std::string_view text)
{
    std::string valid;
    valid.reserve(text.size());
    while (!text.empty()) {
        const std::size_t length = utf8SequenceLength(text);
        if (length == 1 && static_cast<unsigned char>(text.front()) >= 0x80)
            valid += kReplacementCharacter;
        else
            valid.append(text.substr(0, length));
        text.remove_prefix(length);
    }
    return valid;
}

#ifdef _WIN32
namespace {

// The code point of a valid UTF-8 sequence of two to four bytes (see utf8SequenceLength).
char32_t codePointOf(std::string_view sequence)
{
    const auto byte = [&](std::size_t i) { return static_cast<char32_t>(static_cast<unsigned char>(sequence[i])); };
    const char32_t leadBits = sequence.size() == 2 ? 0x1F : sequence.size() == 3 ? 0x0F : 0x07;
    char32_t value = byte(0) & leadBits;
    for (std::size_t i = 1; i < sequence.size(); ++i)
        value = (value << 6) | (byte(i) & 0x3F);
    return value;
}

// The cp1251 byte of a character of the Basic Multilingual Plane, from the system's
// code page 1251, without "best fit" look-alikes; none when it has no code there.
std::optional<char> cp1251Byte(char32_t codePoint)
{
    if (codePoint > 0xFFFF)
        return std::nullopt;
    const auto wide = static_cast<wchar_t>(codePoint);
    char byte = 0;
    BOOL usedDefault = FALSE;
    const int written = WideCharToMultiByte(1251, WC_NO_BEST_FIT_CHARS, &wide, 1, &byte, 1, nullptr, &usedDefault);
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
        if (static_cast<unsigned char>(lead) < 0x80) {
            encoded.Bytes += lead;
            rest.remove_prefix(1);
            continue;
        }
        std::size_t length = utf8SequenceLength(rest);
        const auto byte = length > 1 ? cp1251Byte(codePointOf(rest.substr(0, length))) : std::nullopt;
        if (byte) {
            encoded.Bytes += *byte;
        } else {
            encoded.Bytes += '?';
            ++encoded.Replaced;
            if (length == 1)
                length = characterSpan(rest);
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
        encoded.Bytes.append(buffer.data(), buffer.size() - outLeft);
        rest.remove_prefix(rest.size() - inLeft);
        if (result == static_cast<std::size_t>(-1) && errno != E2BIG) {
            // EILSEQ: no cp1251 code, or not UTF-8; EINVAL: cut short at the end.
            encoded.Bytes += '?';
            ++encoded.Replaced;
            rest.remove_prefix(characterSpan(rest));
        }
    }
    return encoded;
}

#endif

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

}  // namespace ortin
