#pragma once
// The texts of a record: its date-time text and the four cells of the event table.
// This is the one formatter; the table, the reports and the command line all use it.
// Texts are UTF-8.

#include "archive_record.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace ortin {

// The text of an event code 0 to 51, or none (codes 27, 40 to 49 and above 51).
std::optional<std::string_view> EventTexts(std::uint8_t code);

// The word for what an entry names: "вход", "ФБ" or "реле"; empty for none. The
// entry cell writes "ФБ" and "реле" before the number, a blank between ("ФБ 3").
std::string_view EntryKindText(EntryKind kind);

// Two-digit form of a time or date part: 0 to 99 as two digits ("07", "31");
// 100 to 255 in full decimal ("100", "255").
std::string TwoDigitForm(std::uint8_t value);

// "hh:mm:ss DD.MM.YY" (17 characters when every value is 0 to 99), empty when all
// six values are 255. A value of 100 or more is written in full ("255"), which
// makes the text longer and moves its date part.
std::string FormatRecordDateTime(std::uint8_t hours, std::uint8_t minutes, std::uint8_t seconds,
                                 std::uint8_t day, std::uint8_t month, std::uint8_t year);
std::string FormatRecordDateTime(const ArchiveRecord& record);

// "hh:mm:ss": hours, minutes and seconds in two-digit form joined by colons.
std::string TimeText(std::uint8_t hours, std::uint8_t minutes, std::uint8_t seconds);
// "DD.MM.YY": day, month and year in two-digit form joined by full stops.
std::string DateText(std::uint8_t day, std::uint8_t month, std::uint8_t year);
// The same of the record's date bytes.
std::string RecordDateText(const ArchiveRecord& record);

// "YYYY-MM-DDThh:mm:ss" (ISO 8601, the year 20YY) when the record is written (neither
// blank nor incorrect), its fields are in range and they name a day of the calendar;
// none otherwise (no time, no date, 31.02, a year 00).
std::optional<std::string> IsoDateTime(const ArchiveRecord& record);
// The same appended to `out`; false, and nothing appended, when there is none.
bool AppendIsoDateTime(std::string& out, const ArchiveRecord& record);
// The same written at the start of `out` (at least kRecordCellsRoom bytes,
// std::length_error otherwise); its length, 0 when there is none.
std::size_t WriteIsoDateTime(std::span<char> out, const ArchiveRecord& record);

inline constexpr std::size_t kCellCount = 4;
using RecordCells = std::array<std::string, kCellCount>;  // event, entry, time, date

// The four cell texts of a record. An incorrect record (event code 255) gives the
// incorrect-record text and three empty texts; a blank record four empty texts.
// Never fails: every byte combination yields four texts.
RecordCells RecordCellTexts(const ArchiveRecord& record);

inline constexpr std::size_t kMaxCellSeparatorBytes = 16;
// The most bytes the four cells of any record take, joined by separators of at most
// kMaxCellSeparatorBytes; and the room WriteRecordCells needs to write them.
inline constexpr std::size_t kMaxRecordCellsBytes = 128;
inline constexpr std::size_t kRecordCellsRoom = 192;

// Cell `column` (0 to 3) of RecordCellTexts appended to `out`, and the four cells joined
// by `separator` (at most kMaxCellSeparatorBytes; more are cut off): for callers that
// write many records into one text.
void AppendRecordCells(std::string& out, const ArchiveRecord& record, std::string_view separator);
void AppendRecordCell(std::string& out, const ArchiveRecord& record, std::size_t column);
// The same line of four cells written at the start of `out`, for callers that write a
// whole text into a buffer of their own; `out` must hold at least kRecordCellsRoom bytes
// (std::length_error otherwise), of which the bytes past the returned length are used
// as scratch. Returns the line's length, at most kMaxRecordCellsBytes.
std::size_t WriteRecordCells(std::span<char> out, const ArchiveRecord& record, std::string_view separator);
// Cell `column` alone written so, for callers that put each cell in a place of its own
// (a json member); its length, 0 for an empty cell.
std::size_t WriteRecordCell(std::span<char> out, const ArchiveRecord& record, std::size_t column);

}  // namespace ortin
