#include "record_texts.h"

#include <chrono>

namespace ortin {

namespace {

using namespace std::string_view_literals;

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
// The device writes the year as two digits of the years 2000 to 2099.
constexpr int kFirstYear = 2000;

constexpr std::string_view kTwoDigits =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// A cell is written into a small buffer first and appended in one go.
class CellBuffer {
public:
    void put(char c) { bytes_[length_++] = c; }
    void put(std::string_view text)
    {
        text.copy(bytes_.data() + length_, text.size());
        length_ += text.size();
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
        if (value >= 100) {
            decimal(value);
            return;
        }
        const std::size_t at = 2 * std::size_t{value};
        put(kTwoDigits[at]);
        put(kTwoDigits[at + 1]);
    }
    void parts(std::uint8_t first, std::uint8_t second, std::uint8_t third, char separator)
    {
        twoDigits(first);
        put(separator);
        twoDigits(second);
        put(separator);
        twoDigits(third);
    }
    void appendTo(std::string& out) const { out.append(bytes_.data(), length_); }
    std::string text() const { return std::string(bytes_.data(), length_); }

private:
    std::array<char, 160> bytes_;  // room for the four cells of any record and their separators
    std::size_t length_ = 0;
};

void eventCell(CellBuffer& out, std::uint8_t code)
{
    if (const auto text = EventTexts(code))
        out.put(*text);
    else
        out.decimal(code);
}

void entryCell(CellBuffer& out, const ArchiveRecord& record)
{
    const EntryRef entry = EntryOf(record);
    switch (entry.Kind) {
    case EntryKind::Input:
        out.decimal(entry.Number);
        out.put(kNoEntryText);
        break;
    case EntryKind::FunctionBlock:
    case EntryKind::Relay:
        out.put(EntryKindText(entry.Kind));
        out.put(' ');
        out.decimal(entry.Number);
        break;
    case EntryKind::None:
        out.put(kNoEntryText);
        break;
    }
}

// Cell `column` of a record that is neither blank nor incorrect.
void writtenRecordCell(CellBuffer& out, const ArchiveRecord& record, std::size_t column)
{
    switch (column) {
    case 0:
        eventCell(out, record.EventCode);
        break;
    case 1:
        entryCell(out, record);
        break;
    case 2:
        if (HasNoTime(record))
            out.put(kNoTimeText);
        else
            out.parts(record.Hours, record.Minutes, record.Seconds, ':');
        break;
    default:
        if (!HasNoDate(record))
            out.parts(record.Day, record.Month, record.Year, '.');
        break;
    }
}

void recordCell(CellBuffer& out, const ArchiveRecord& record, std::size_t column)
{
    if (IsIncorrectRecord(record)) {
        if (column == 0)
            out.put(kIncorrectRecordText);
        return;
    }
    if (IsBlankRecord(record))
        return;
    writtenRecordCell(out, record, column);
}

}  // namespace

std::optional<std::string_view> EventTexts(std::uint8_t code)
{
    if (code >= kEventTexts.size() || kEventTexts[code].empty())
        return std::nullopt;
    return kEventTexts[code];
}

std::string_view EntryKindText(EntryKind kind)
{
    switch (kind) {
    case EntryKind::Input:
        return "вход";
    case EntryKind::FunctionBlock:
        return "ФБ";
    case EntryKind::Relay:
        return "реле";
    case EntryKind::None:
        break;
    }
    return {};
}

std::string TwoDigitForm(std::uint8_t value)
{
    CellBuffer out;
    out.twoDigits(value);
    return out.text();
}

std::string FormatRecordDateTime(std::uint8_t hours, std::uint8_t minutes, std::uint8_t seconds,
                                 std::uint8_t day, std::uint8_t month, std::uint8_t year)
{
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
    if (HasNoTime(record) && HasNoDate(record))
        return {};
    CellBuffer out;
    out.parts(record.Hours, record.Minutes, record.Seconds, ':');
    out.put(' ');
    out.parts(record.Day, record.Month, record.Year, '.');
    return out.text();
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
    CellBuffer cell;
    recordCell(cell, record, column);
    cell.appendTo(out);
}

void AppendRecordCells(std::string& out, const ArchiveRecord& record, std::string_view separator)
{
    CellBuffer line;
    for (std::size_t column = 0; column < kCellCount; ++column) {
        if (column > 0)
            line.put(separator);
        recordCell(line, record, column);
    }
    line.appendTo(out);
}

std::string TimeText(std::uint8_t hours, std::uint8_t minutes, std::uint8_t seconds)
{
    CellBuffer out;
    out.parts(hours, minutes, seconds, ':');
    return out.text();
}

std::string DateText(std::uint8_t day, std::uint8_t month, std::uint8_t year)
{
    CellBuffer out;
    out.parts(day, month, year, '.');
    return out.text();
}

std::string RecordDateText(const ArchiveRecord& record)
{
    return DateText(record.Day, record.Month, record.Year);
}

bool AppendIsoDateTime(std::string& out, const ArchiveRecord& record)
{
    if (IsBlankRecord(record) || IsIncorrectRecord(record) || !DateTimeInRange(record))
        return false;
    const std::chrono::year_month_day date{std::chrono::year{kFirstYear + record.Year},
                                           std::chrono::month{record.Month}, std::chrono::day{record.Day}};
    if (!date.ok())
        return false;
    CellBuffer iso;
    iso.decimal(static_cast<unsigned>(kFirstYear + record.Year) / 100);
    iso.parts(record.Year, record.Month, record.Day, '-');
    iso.put('T');
    iso.parts(record.Hours, record.Minutes, record.Seconds, ':');
    iso.appendTo(out);
    return true;
}

std::optional<std::string> IsoDateTime(const ArchiveRecord& record)
{
    std::string out;
    if (!AppendIsoDateTime(out, record))
        return std::nullopt;
    return out;
}

}  // namespace ortin
