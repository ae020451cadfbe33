/*
 * Converts record rows to cell texts in the order given, under one shared header row.
 */
#include "table_texts.h"

namespace ortin {

const RecordCells& TableHeaderCells()
{
    // Built on the first call and kept, so the returned reference stays valid.
    static const RecordCells header = {"Событие", "Номер входа", " Время", "Дата"};
    return header;
}

std::vector<RecordCells> TableRowTexts(std::span<const RecordRow> rows)
{
    std::vector<RecordCells> texts;
    texts.reserve(rows.size());
    for (const auto& row : rows)
        texts.push_back(RecordCellTexts(row.Record));
    return texts;
}

}  // namespace ortin
