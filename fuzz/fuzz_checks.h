#pragma once
// The promises of the core that the fuzz targets check on whatever they are fed. A
// broken promise prints what was promised and aborts, which libFuzzer reports as a
// finding and keeps the input for.

// lib
#include "archive_file.h"
#include "record_texts.h"
#include "view_routine.h"

// Std
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace ortin::fuzz {

// Aborts with "broken promise: <promise>" unless `holds`.
void Require(bool holds, const char* promise);

// Loading bytes: the empty marker gives Empty, anything else loads.
void CheckBytesLoad(const LoadResult& loaded);

// A file of these bytes loads as the bytes do, and loading never writes the file.
// The file is a scratch file of the process, written afresh for each call.
void CheckFileLoad(std::span<const std::uint8_t> bytes, const LoadResult& fromMemory);

// The date-time text and the four cells of one record: UTF-8, the width of the
// date-time text, and which cells are empty for blank and incorrect records.
void CheckRecordTexts(const ArchiveRecord& record);

// The texts a table and its one-table report take from the rows, as they are read.
void CheckTableTexts(const std::string& caption, const std::vector<RecordRow>& rows);

// The lines of a text with a line feed between each two (the report box's text).
std::vector<std::string> LinesOf(const std::string& text);
// A report line as the report promises it: the cells joined by two tabs.
std::string CellsJoined(const RecordCells& cells);

// One run of the view routine on `loaded` (what the loader gave for `before`'s file
// name), from `before` to `after`, and what it told the window to show.
void CheckView(const ViewState& before, const ViewState& after, const LoadResult& loaded,
               const ViewOutcome& view);

}  // namespace ortin::fuzz
