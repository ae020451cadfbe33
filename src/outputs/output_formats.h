#pragma once
// The forms of the documents' outputs: the report text, csv and json of a document,
// the check's summary as text and json, and the output encodings; the words that name
// a form and an encoding on the command lines of ortin4report and ortin4history.
//
// csv and json carry the same fields under the same names, per record:
//   archive       the archive's full path, as in the caption (csv: every row; json: once)
//   offset        the record's slot: its byte offset in the ring, 0 to 7,928
//   code          the event code, a number; empty (null) for a blank slot
//   event, entry, time, date   the table's four texts, unchanged; empty (null) where
//                 the table's cell is empty (all four of a blank slot, all but the
//                 event of an incorrect record)
//   entry_number  the entry as a number, as the table shows it; empty (null) when none
//   entry_kind    "вход", "ФБ" or "реле"; empty (null) when none
//   datetime      "YYYY-MM-DDThh:mm:ss" when the record's fields form a valid date and
//                 time; empty (null) otherwise
// json adds "bytes", the record's eight bytes, and the object's "caption".

#include "archive_check.h"
#include "json_writer.h"
#include "report_text.h"

// Std
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace ortin {

enum class OutputFormat { Text, Csv, Json };
enum class OutputEncoding { Utf8, Cp1251 };

// The format --format names: text, csv or json, in any case; none for another word. And
// the encoding --encoding names: utf-8 (utf8) or cp1251 (windows-1251), in any case.
// The messages for a word that names none.
std::optional<OutputFormat> OutputFormatNamed(std::string_view name);
std::optional<OutputEncoding> OutputEncodingNamed(std::string_view name);
std::string FormatError(std::string_view typed);
std::string EncodingError(std::string_view typed);

// The window's report: the caption line, two empty lines, the header line, one line
// per record (cells joined by two tabs, unchanged), each line ended by a line feed.
std::string TextReport(const ReportDocument& document);

// RFC 4180, every row ended by CR LF. The header row holds the field names above;
// `bom` puts the UTF-8 byte order mark before it. Documents that follow one another
// in one output share one header.
std::string CsvHeader(bool bom);
// One row per record, `archive` in the first column; the caption is not part of it.
std::string CsvRows(const ReportDocument& document, const std::string& archive);
// The header and the rows.
std::string CsvDocument(const ReportDocument& document, const std::string& archive, bool bom);

// A record's fields from "offset" to "datetime", as a csv row holds them after its
// archive: for outputs that put fields of their own before them.
void AppendCsvRecordFields(std::string& csv, RingOffset slot, const ArchiveRecord& record);

// One field: as it is, or in double quotes (inner quotes doubled) when it holds a
// quote, a comma, a CR or an LF.
std::string CsvField(std::string_view text);

// One JSON object on one line, ended by a line feed:
// {"archive":...,"caption":...,"records":[{"offset":n,"bytes":[8 numbers],"code":n,
// "event":...,"entry":...,"time":...,"date":...,"entry_number":n,"entry_kind":...,
// "datetime":...}, ...]}. Bytes that are not UTF-8 (a path's) become U+FFFD.
std::string JsonDocument(const ReportDocument& document, const std::string& archive);

// A record's members from "offset" to "datetime", as a json record holds them, into
// the object `json` has open: for outputs that put members of their own before them.
void WriteJsonRecordFields(JsonWriter& json, RingOffset slot, const ArchiveRecord& record);

// The Russian summary of a check, one item a line; `fileName` heads it. The newest
// and the oldest dated record are given by their ISO 8601 date-time, the window's
// text of it in brackets ("2024-03-17T04:23:15 (04:23:15 17.03.24)").
std::string CheckSummaryText(const std::string& fileName, const ArchiveCheck& check);

// The same findings as one JSON object on one line, ended by a line feed:
// {"archive","sha256","file_bytes","write_offset","write_offset_in_range","empty",
// "wrapped","blank_records","incorrect_records","out_of_range_records",
// "backwards_records","newest","newest_text","oldest","oldest_text","damaged"};
// "newest" and "oldest" are ISO 8601 date-times like a document's "datetime", the
// "_text" fields the window's text of the same records ("04:23:15 17.03.24"). The
// record counts, "wrapped" and the four date-time fields are null for an empty
// archive, the date-time fields also when no record's date-time is a moment.
std::string CheckJson(const std::string& fileName, const ArchiveCheck& check);

// The text with every byte that is not part of valid UTF-8 replaced by U+FFFD.
std::string ValidUtf8(std::string_view text);

struct EncodedText {
    std::string Bytes;
    std::size_t Replaced = 0;  // characters cp1251 cannot hold, each written as "?"
};

// UTF-8 text in code page 1251. A character that cp1251 has no code for, and a byte
// that is not part of valid UTF-8, become one "?" each and are counted; a lead byte
// with the continuation bytes it asks for (an encoded surrogate, an overlong form)
// counts as one.
EncodedText ToCp1251(std::string_view utf8);

// `text` with every line feed made CR LF (a CR already before it gets another).
std::string WithCrLf(std::string_view text);

// Whether text documents (the report and the --check summary, not csv or json) in
// cp1251 get CR LF line ends: on Windows, where the programs that read cp1251 text
// expect them.
#ifdef _WIN32
inline constexpr bool kCrLfInCp1251Text = true;
#else
inline constexpr bool kCrLfInCp1251Text = false;
#endif

}  // namespace ortin
