#include "table_texts.h"

namespace ortin {

const RecordCells& TableHeaderCells()
{
    static const RecordCells header = {"Событие", "Номер входа", " Время", "Дата"};
    return header;
}

std::vector<RecordCells> TableRowTexts(const std::vector<ArchiveRecord>& records)
{
    std::vector<RecordCells> rows;
    rows.reserve(records.size());
    for (const auto& record : records)
        rows.push_back(RecordCellTexts(record));
    return rows;
}

}  // namespace ortin
