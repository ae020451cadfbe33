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
constexpr std::string_view kBlockPrefix = "ФБ ";
constexpr std::string_view kRelayPrefix = "реле ";
constexpr std::string_view kNoTimeText = " ";
// The device writes the year as two digits of the years 2000 to 2099.
constexpr int kFirstYear = 2000;

// Appends the decimal form of `value`: one to three digits, no sign or padding.
void appendDecimal(std::string& out, unsigned value)
{
    if (value >= 100)
        out += static_cast<char>('0' + value / 100);
    if (value >= 10)
        out += static_cast<char>('0' + value / 10 % 10);
    out += static_cast<char>('0' + value % 10);
}

// Appends the two-digit form: "07" for 7, "31" for 31, all digits from 100 on.
void appendTwoDigits(std::string& out, std::uint8_t value)
{
    if (value < 10)
        out += '0';
    appendDecimal(out, value);
}

std::string decimal(unsigned value)
{
    std::string out;
    appendDecimal(out, value);
    return out;
}

void appendParts(std::string& out, std::uint8_t first, std::uint8_t second, std::uint8_t third, char separator)
{
    appendTwoDigits(out, first);
    out += separator;
    appendTwoDigits(out, second);
    out += separator;
    appendTwoDigits(out, third);
}

std::string joinParts(std::uint8_t first, std::uint8_t second, std::uint8_t third, char separator)
{
    std::string out;
    appendParts(out, first, second, third, separator);
    return out;
}

std::string timeText(std::uint8_t hours, std::uint8_t minutes, std::uint8_t seconds)
{
    return joinParts(hours, minutes, seconds, ':');
}


std::string eventCell(std::uint8_t code)
{
    if (const auto text = EventTexts(code))
        return std::string(*text);
    return decimal(code);
}

std::string entryCell(const ArchiveRecord& record)
{
    const EntryRef entry = EntryOf(record);
    std::string out;
    switch (entry.Kind) {
    case EntryKind::Input:
        appendDecimal(out, entry.Number);
        out += kNoEntryText;
        break;
    case EntryKind::FunctionBlock:
        out += kBlockPrefix;
        appendDecimal(out, entry.Number);
        break;
    case EntryKind::Relay:
        out += kRelayPrefix;
        appendDecimal(out, entry.Number);
        break;
    case EntryKind::None:
        out += kNoEntryText;
        break;
    }
    return out;
}

}  // namespace

std::optional<std::string_view> EventTexts(std::uint8_t code)
{
    if (code >= kEventTexts.size() || kEventTexts[code].empty())
        return std::nullopt;
    return kEventTexts[code];
}

std::string TwoDigitForm(std::uint8_t value)
{
    std::string out;
    appendTwoDigits(out, value);
    return out;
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
    std::string out;
    out.reserve(17);
    appendParts(out, record.Hours, record.Minutes, record.Seconds, ':');
    out += ' ';
    appendParts(out, record.Day, record.Month, record.Year, '.');
    return out;
}

RecordCells RecordCellTexts(const ArchiveRecord& record)
{
    if (IsIncorrectRecord(record))
        return {std::string(kIncorrectRecordText), {}, {}, {}};
    if (IsBlankRecord(record))
        return {};
    RecordCells cells;
    cells[0] = eventCell(record.EventCode);
    cells[1] = entryCell(record);
    cells[2] = HasNoTime(record) ? std::string(kNoTimeText) : timeText(record.Hours, record.Minutes, record.Seconds);
    cells[3] = HasNoDate(record) ? std::string() : RecordDateText(record);
    return cells;
}

std::string DateText(std::uint8_t day, std::uint8_t month, std::uint8_t year)
{
    return joinParts(day, month, year, '.');
}

std::string RecordDateText(const ArchiveRecord& record)
{
    return DateText(record.Day, record.Month, record.Year);
}

std::optional<std::string> IsoDateTime(const ArchiveRecord& record)
{
    if (IsBlankRecord(record) || IsIncorrectRecord(record) || !DateTimeInRange(record))
        return std::nullopt;
    const std::chrono::year_month_day date{std::chrono::year{kFirstYear + record.Year},
                                           std::chrono::month{record.Month}, std::chrono::day{record.Day}};
    if (!date.ok())
        return std::nullopt;
    std::string out;
    out.reserve(19);
    appendDecimal(out, static_cast<unsigned>(kFirstYear + record.Year) / 100);
    appendTwoDigits(out, static_cast<std::uint8_t>(record.Year));
    out += '-';
    appendTwoDigits(out, record.Month);
    out += '-';
    appendTwoDigits(out, record.Day);
    out += 'T';
    appendParts(out, record.Hours, record.Minutes, record.Seconds, ':');
    return out;
}

}  // namespace ortin
