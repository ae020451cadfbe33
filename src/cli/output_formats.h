#pragma once
// The three forms of a document and the output encodings.

#include "archive_document.h"

// Std
#include <cstddef>
#include <string>
#include <string_view>

namespace ortin::cli {

// The window's report: the caption line, two empty lines, the header line, one line
// per record (cells joined by two tabs, unchanged), each line ended by a line feed.
std::string TextReport(const ArchiveDocument& document);

// RFC 4180: a header row "Смещение,Событие,Номер входа,Время,Дата", then one row per
// record (slot offset in bytes, the four cell texts unchanged), every row ended by
// CR LF; `bom` puts the UTF-8 byte order mark first. The caption is not part of it.
std::string CsvDocument(const ArchiveDocument& document, bool bom);

// One field: as it is, or in double quotes (inner quotes doubled) when it holds a
// quote, a comma, a CR or an LF.
std::string CsvField(std::string_view text);

// One JSON object on one line, ended by a line feed:
// {"caption":..., "records":[{"offset":n,"bytes":[8 numbers],"event":...,"entry":...,
// "time":...,"date":...}, ...]}. Bytes that are not UTF-8 (a path's) become U+FFFD.
std::string JsonDocument(const ArchiveDocument& document);

struct EncodedText {
    std::string Bytes;
    std::size_t Replaced = 0;  // characters cp1251 cannot hold, each written as "?"
};

// UTF-8 text in code page 1251. A character that cp1251 has no code for, and a byte
// that is not part of valid UTF-8, become one "?" each and are counted.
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

}  // namespace ortin::cli
