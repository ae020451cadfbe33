#pragma once
// The texts of the event table: its header row and the cell texts of its rows.

#include "record_texts.h"
#include "view_routine.h"

#include <span>
#include <vector>

namespace ortin {

// "Событие", "Номер входа", " Время" (leading blank), "Дата".
const RecordCells& TableHeaderCells();

// The cell texts of each row's record in order: data row r + 1 shows rows[r].
std::vector<RecordCells> TableRowTexts(std::span<const RecordRow> rows);

}  // namespace ortin
