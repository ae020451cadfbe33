/*
 * Turns archive records into text: the cells for event, entry, time and date, and joined and ISO
 * forms of the date and time. Fixed words are laid out at compile time in slots of equal size;
 * CellWriter copies a whole slot but advances only by the text's length. It checks no bounds
 * itself: the public Write functions first refuse a span smaller than kRecordCellsRoom, which the
 * static asserts tie to the longest line plus one slot. The Append functions write into a local
 * array of that size and then extend the string.
 */
#include "record_texts.h"

#include "calendar_day.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace ortin {

namespace {

using namespace std::string_view_literals;

// The position is the event code, so an entry without text must stay as a placeholder: taking out
// the one for 27 would shift every later text to the wrong code.
constexpr std::array<std::string_view, 52> kEventTexts = {
    "Норма           "sv,   // 0
    "Пред. сигн.     "sv,   // 1
    "Авар. сигн. "sv,       // 2
    "Индикация   "sv,       // 3
    "Вкл. ФБЛ    "sv,       // 4
    "Включен. блок"sv,      // 5
    "Отключ. блок"sv,       // 6
    "Питание  вкл"sv,       // 7
    "Отказ мод. 0"sv,       // 8
    "Отказ мод. 1"sv,       // 9
    "Отказ мод. 2"sv,       // 10
    "Отказ мод. 3"sv,       // 11
    "Отказ мод. 4"sv,       // 12
    "Отказ мод.  5"sv,      // 13
    "Отказ мод. 6"sv,       // 14
    "Отказ мод. 7"sv,       // 15
    "Программир. "sv,       // 16
    "Отказ   К.П."sv,       // 17
    "ош конфигур."sv,       // 18
    "Ошибка Slave"sv,       // 19
    "Питание выкл"sv,       // 20
    "Переконфигур"sv,       // 21
    "Ош.прогр от МИНД"sv,   // 22
    "Отказ сопроц BECK"sv,  // 23
    "Отказ рез. МЦП"sv,     // 24
    "Перех на рез. МЦП"sv,  // 25
    "Возвр на вед. МЦП"sv,  // 26
    ""sv,                   // 27: no text
    "Отказ   МИНД"sv,       // 28
    "Помеха по МИСО"sv,     // 29
    "Перезап по Reset"sv,   // 30
    "Перезапуск WDT"sv,     // 31
    "Отказ мод. 8"sv,       // 32
    "Отказ мод. 9"sv,       // 33
    "Отказ мод. 10"sv,      // 34
    "Отказ мод. 11"sv,      // 35
    "Отказ мод. 12"sv,      // 36
    "Отказ мод.  13"sv,     // 37
    "Отказ мод. 14"sv,      // 38
    "Отказ мод. 15"sv,      // 39
    ""sv, ""sv, ""sv, ""sv, ""sv, ""sv, ""sv, ""sv, ""sv, ""sv,  // 40 to 49: no text
    "Отключ. реле"sv,       // 50
    "Включ.  реле"sv,       // 51
};

constexpr std::string_view kIncorrectRecordText = "**НЕКОРР ЗАП.**";
constexpr std::string_view kNoEntryText = "           ";  // 11 blanks
constexpr std::string_view kNoTimeText = " ";
constexpr std::string_view kInputWord = "вход";
constexpr std::string_view kFunctionBlockWord = "ФБ";
constexpr std::string_view kRelayWord = "реле";
constexpr std::uint8_t kFirstThreeDigitValue = 100;

constexpr std::string_view kTwoDigits =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// A fixed text (an event's words, an entry's blanks) kept in a slot of fixed size, so that
// it is copied with one copy of that size whatever its length: a report copies millions.
constexpr std::size_t kSlotBytes = 48;
// Length counts bytes, not letters: in UTF-8 a Cyrillic letter takes two. The bytes after the text
// stay zero.
struct SlotText {
    std::array<char, kSlotBytes> Bytes{};
    std::size_t Length = 0;
};

// A text longer than the slot does not compile where the slot is made at compile time.
constexpr SlotText slotText(std::string_view text)
{
    SlotText slot;
    // at() enforces the slot's size: its exception cannot be part of a constant expression, so an
    // overlong text stops the build.
    for (std::size_t i = 0; i < text.size(); ++i)
        slot.Bytes.at(i) = text[i];
    slot.Length = text.size();
    return slot;
}

// The tens are tested on the whole value, so an inner zero is kept: 107 gives '1', then 107 / 10 %
// 10 = 0, then '7'.
constexpr SlotText decimalSlot(unsigned value)
{
    SlotText slot;
    if (value >= 100)
        slot.Bytes.at(slot.Length++) = static_cast<char>('0' + value / 100);
    if (value >= 10)
        slot.Bytes.at(slot.Length++) = static_cast<char>('0' + value / 10 % 10);
    slot.Bytes.at(slot.Length++) = static_cast<char>('0' + value % 10);
    return slot;
}

// The event cell of every code: its text, or the code in decimal where it has none.
constexpr std::array<SlotText, 256> kEventCells = [] {
    std::array<SlotText, 256> cells{};
    for (unsigned code = 0; code < cells.size(); ++code) {
        // The size test must come first, since codes from 52 on lie past the table. Code 27
        // becomes "27" and code 200 becomes "200".
        const bool hasText = code < kEventTexts.size() && !kEventTexts[code].empty();
        cells[code] = hasText ? slotText(kEventTexts[code]) : decimalSlot(code);
    }
    return cells;
}();
constexpr SlotText kIncorrectRecordCell = slotText(kIncorrectRecordText);

constexpr SlotText kNoEntryCell = slotText(kNoEntryText);
// "ФБ " and "реле ": the word of the entry's kind and the blank before its number.
constexpr SlotText entryPrefix(std::string_view word)
{
    SlotText slot = slotText(word);
    slot.Bytes.at(slot.Length++) = ' ';
    return slot;
}
constexpr SlotText kFunctionBlockPrefix = entryPrefix(kFunctionBlockWord);
constexpr SlotText kRelayPrefix = entryPrefix(kRelayWord);

// The longest cells: an event's words, an input's number and blanks ("255" and 11
// blanks), a time or date of three-digit values ("255:255:255").
constexpr std::size_t kLongestEventCell = [] {
    // Starts from the incorrect record's mark, which stands in the event column too.
    std::size_t longest = kIncorrectRecordText.size();
    for (const SlotText& cell : kEventCells)
        longest = std::max(longest, cell.Length);
    return longest;
}();
// These 14 bytes cover the other kinds as well: "реле 255" takes 12 in UTF-8.
constexpr std::size_t kLongestEntryCell = 3 + kNoEntryText.size();
constexpr std::size_t kLongestTimeOrDateCell = 11;
static_assert(kLongestEventCell + kLongestEntryCell + 2 * kLongestTimeOrDateCell
                  + (kCellCount - 1) * kMaxCellSeparatorBytes <= kMaxRecordCellsBytes);
// The last slot copied may begin close to the end of the longest line and still writes all of its
// bytes, hence one slot of spare room.
static_assert(kMaxRecordCellsBytes + kSlotBytes <= kRecordCellsRoom);

// Where cells are written: a span of bytes with room for the four cells of any record,
// their separators and the spare bytes of the last slot copied; nothing is checked on
// each write.
class CellWriter {
public:
    // Only the pointer is kept: the size is dropped here, and the room must outlive the writer.
    explicit CellWriter(std::span<char> room) : bytes_(room.data()) {}

    void put(char c) { bytes_[length_++] = c; }
    void put(std::string_view text)
    {
        text.copy(bytes_ + length_, text.size());
        length_ += text.size();
    }
    // A text of a few bytes (a separator), byte by byte.
    void putEach(std::string_view text)
    {
        for (const char c : text)
            put(c);
    }
    void put(const SlotText& text)
    {
        // "ФБ " is 5 bytes in UTF-8, yet 48 are written; the next write starts at byte 5 and
        // covers the surplus, or length() leaves it out.
        std::memcpy(bytes_ + length_, text.Bytes.data(), kSlotBytes);
        length_ += text.Length;
    }
    // The decimal form of `value`: one to three digits, no sign or padding.
    void decimal(unsigned value)
    {
        if (value >= 100)
            put(static_cast<char>('0' + value / 100));
        if (value >= 10)
            put(static_cast<char>('0' + value / 10 % 10));
        put(static_cast<char>('0' + value % 10));
    }
    // The two-digit form: "07" for 7, "31" for 31, all digits from 100 on.
    void twoDigits(std::uint8_t value)
    {
        if (value >= kFirstThreeDigitValue) {
            decimal(value);
            return;
        }
        // The pair for a value starts at twice the value: 7 reads offsets 14 and 15, "07".
        std::memcpy(bytes_ + length_, kTwoDigits.data() + 2 * std::size_t{value}, 2);
        length_ += 2;
    }
    // Values are not checked against clock or calendar: 9, 5, 30 with ':' gives "09:05:30", and
    // 255 is written in full.
    void parts(std::uint8_t first, std::uint8_t second, std::uint8_t third, char separator)
    {
        twoDigits(first);
        put(separator);
        twoDigits(second);
        put(separator);
        twoDigits(third);
    }
    std::size_t length() const { return length_; }
    std::string_view text() const { return {bytes_, length_}; }

private:
    char* bytes_;
    std::size_t length_ = 0;
};

// A writer with room of its own, for one record's texts.
class CellBuffer : public CellWriter {
public:
    CellBuffer() : CellWriter(room_) {}
    // A copy would hold a pointer into the other object's room_, so copying is ruled out.
    CellBuffer(const CellBuffer&) = delete;
    CellBuffer& operator=(const CellBuffer&) = delete;

    std::string string() const { return std::string(text()); }

private:
    // Left uninitialised; only the first length() bytes are ever read.
    std::array<char, kRecordCellsRoom> room_;
};

// The blanks after an input's number are a fixed run, not padding to a width: input 5 gives 12
// characters, input 255 gives 14.
void entryCell(CellWriter& out, const ArchiveRecord& record)
{
    const EntryRef entry = EntryOf(record);
    switch (entry.Kind) {
    case EntryKind::Input:
        out.decimal(entry.Number);
        out.put(kNoEntryCell);
        break;
    case EntryKind::FunctionBlock:
        out.put(kFunctionBlockPrefix);
        out.decimal(entry.Number);
        break;
    case EntryKind::Relay:
        out.put(kRelayPrefix);
        out.decimal(entry.Number);
        break;
    case EntryKind::None:
        out.put(kNoEntryCell);
        break;
    }
}

void eventCell(CellWriter& out, const ArchiveRecord& record) { out.put(kEventCells[record.EventCode]); }

void timeCell(CellWriter& out, const ArchiveRecord& record)
{
    if (HasNoTime(record))
        out.put(kNoTimeText);
    else
        out.parts(record.Hours, record.Minutes, record.Seconds, ':');
}

void dateCell(CellWriter& out, const ArchiveRecord& record)
{
    // Without a date the cell stays empty, whereas a missing time is written as one blank.
    if (!HasNoDate(record))
        out.parts(record.Day, record.Month, record.Year, '.');
}

// The cells of a record that is neither blank nor incorrect, by column.
using WriteCell = void (*)(CellWriter& out, const ArchiveRecord& record);
constexpr std::array<WriteCell, kCellCount> kWrittenRecordCells = {eventCell, entryCell, timeCell, dateCell};
static_assert(kCellCount == 4);  // WriteRecordCells calls the four in this order

bool isWritten(const ArchiveRecord& record) { return !IsIncorrectRecord(record) && !IsBlankRecord(record); }

// For a written record the column indexes the table unchecked, so it must be below kCellCount. An
// incorrect record has its mark in column 0 and nothing in the others; a blank one that is not
// also incorrect has nothing in any.
void recordCell(CellWriter& out, const ArchiveRecord& record, std::size_t column)
{
    if (isWritten(record))
        kWrittenRecordCells[column](out, record);
    else if (IsIncorrectRecord(record) && column == 0)
        out.put(kIncorrectRecordCell);
}

}  // namespace

std::optional<std::string_view> EventTexts(std::uint8_t code)
{
    // A code without text gives none here, while its event cell shows the number. The view
    // returned points at a string literal and stays valid for the whole run.
    if (code >= kEventTexts.size() || kEventTexts[code].empty())
        return std::nullopt;
    return kEventTexts[code];
}

std::string_view EntryKindText(EntryKind kind)
{
    switch (kind) {
    case EntryKind::Input:
        return kInputWord;
    case EntryKind::FunctionBlock:
        return kFunctionBlockWord;
    case EntryKind::Relay:
        return kRelayWord;
    case EntryKind::None:
        break;
    }
    return {};
}

std::string TwoDigitForm(std::uint8_t value)
{
    CellBuffer out;
    out.twoDigits(value);
    return out.string();
}

std::string FormatRecordDateTime(std::uint8_t hours, std::uint8_t minutes, std::uint8_t seconds,
                                 std::uint8_t day, std::uint8_t month, std::uint8_t year)
{
    // Goes through a record so that the other overload's test for a missing time and date applies
    // here too.
    ArchiveRecord record;
    record.Hours = hours;
    record.Minutes = minutes;
    record.Seconds = seconds;
    record.Day = day;
    record.Month = month;
    record.Year = year;
    return FormatRecordDateTime(record);
}

std::string FormatRecordDateTime(const ArchiveRecord& record)
{
    // Empty only when both are missing; if just one is, its stored values are still written,
    // unlike in the separate cells.
    if (HasNoTime(record) && HasNoDate(record))
        return {};
    CellBuffer out;
    out.parts(record.Hours, record.Minutes, record.Seconds, ':');
    out.put(' ');
    out.parts(record.Day, record.Month, record.Year, '.');
    return out.string();
}

RecordCells RecordCellTexts(const ArchiveRecord& record)
{
    RecordCells cells;
    for (std::size_t column = 0; column < kCellCount; ++column)
        AppendRecordCell(cells[column], record, column);
    return cells;
}

void AppendRecordCell(std::string& out, const ArchiveRecord& record, std::size_t column)
{
    std::array<char, kRecordCellsRoom> cell;
    out += std::string_view(cell.data(), WriteRecordCell(cell, record, column));
}

std::size_t WriteRecordCell(std::span<char> out, const ArchiveRecord& record, std::size_t column)
{
    // The full room is asked for even for a short cell, because a slot copy writes past its text.
    if (out.size() < kRecordCellsRoom)
        throw std::length_error("WriteRecordCell: less room than kRecordCellsRoom");
    CellWriter cell(out);
    recordCell(cell, record, column);
    return cell.length();
}

void AppendRecordCells(std::string& out, const ArchiveRecord& record, std::string_view separator)
{
    std::array<char, kRecordCellsRoom> line;
    out += std::string_view(line.data(), WriteRecordCells(line, record, separator));
}

std::size_t WriteRecordCells(std::span<char> out, const ArchiveRecord& record, std::string_view separator)
{
    if (out.size() < kRecordCellsRoom)
        throw std::length_error("WriteRecordCells: less room than kRecordCellsRoom");
    // A longer separator is cut without notice; otherwise the line could outgrow the bound that
    // the static assert relies on.
    const std::string_view between = separator.substr(0, kMaxCellSeparatorBytes);
    CellWriter line(out);
    if (isWritten(record)) {
        // The common case, the cells of kWrittenRecordCells called one by one so that
        // they are compiled into one piece.
        eventCell(line, record);
        line.putEach(between);
        entryCell(line, record);
        line.putEach(between);
        timeCell(line, record);
        line.putEach(between);
        dateCell(line, record);
    } else {
        // Separators are written around empty cells too, so the columns stay aligned: with ";" an
        // incorrect record gives its mark and then ";;;".
        for (std::size_t column = 0; column < kCellCount; ++column) {
            if (column > 0)
                line.putEach(between);
            recordCell(line, record, column);
        }
    }
    return line.length();
}

// Writes the values as given, with no test for a missing time such as timeCell makes.
std::string TimeText(std::uint8_t hours, std::uint8_t minutes, std::uint8_t seconds)
{
    CellBuffer out;
    out.parts(hours, minutes, seconds, ':');
    return out.string();
}

std::string DateText(std::uint8_t day, std::uint8_t month, std::uint8_t year)
{
    CellBuffer out;
    out.parts(day, month, year, '.');
    return out.string();
}

// HasNoDate is not asked, so a record without a date gives its stored values here.
std::string RecordDateText(const ArchiveRecord& record)
{
    return DateText(record.Day, record.Month, record.Year);
}

bool AppendIsoDateTime(std::string& out, const ArchiveRecord& record)
{
    std::array<char, kRecordCellsRoom> iso;
    const std::size_t length = WriteIsoDateTime(iso, record);
    out += std::string_view(iso.data(), length);
    // On false nothing was added, and `out` is as it was.
    return length > 0;
}

std::size_t WriteIsoDateTime(std::span<char> out, const ArchiveRecord& record)
{
    if (out.size() < kRecordCellsRoom)
        throw std::length_error("WriteIsoDateTime: less room than kRecordCellsRoom");
    // A length of 0 means the record has no ISO form; AppendIsoDateTime turns it into false and
    // IsoDateTime into none.
    if (IsBlankRecord(record) || IsIncorrectRecord(record) || !DateTimeIsMoment(record))
        return 0;
    CellWriter iso(out);
    // The year is written in two halves: for Year 24, 2024 / 100 gives "20", and parts adds
    // "24-03-17", together "2024-03-17". This needs a Year below 100.
    iso.decimal(static_cast<unsigned>(kFirstYear + record.Year) / 100);
    iso.parts(record.Year, record.Month, record.Day, '-');
    iso.put('T');
    iso.parts(record.Hours, record.Minutes, record.Seconds, ':');
    return iso.length();
}

std::optional<std::string> IsoDateTime(const ArchiveRecord& record)
{
    std::string out;
    if (!AppendIsoDateTime(out, record))
        return std::nullopt;
    return out;
}

}  // namespace ortin
