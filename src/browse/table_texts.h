#pragma once
// The texts of the event table: its header row and the cell texts of its rows.

#include "archive_record.h"
#include "record_texts.h"

#include <vector>

namespace ortin {

// "Событие", "Номер входа", " Время" (leading blank), "Дата".
const RecordCells& TableHeaderCells();

// The cell texts of each record in order: data row r + 1 shows records[r].
std::vector<RecordCells> TableRowTexts(const std::vector<ArchiveRecord>& records);

}  // namespace ortin
