#pragma once
// The columns of the report lines as they are laid out: every text a column can hold,
// and tab stops that start every column at the same place whatever its cells hold.
// The characters of a line stay as they are (two tabs between cells); only where the
// tabs lead is decided here.

#include "record_texts.h"

#include <array>
#include <string>
#include <vector>

namespace ortin {

// Per column (event, entry, time, date): texts at least as wide as any text that
// column of a report line can hold: the header's text and every cell text the record
// formatter can give, damaged records included (a time or date part of 100 to 255 is
// written with three digits). For the time and date the three parts of each sample are
// equal, which covers every mix of them, since each part takes its own width. Without
// duplicates.
std::array<std::vector<std::string>, kCellCount> ReportColumnSamples();

inline constexpr std::size_t kReportTabStops = 2 * (kCellCount - 1);

// The six tab stops of a report line, in the units of `widest` (the width of the widest
// sample of each column) and `blank` (the width of one blank): each cell ends before
// the first tab of its pair and the next cell starts at the second, so that the two tabs
// after a cell of any width, an empty one included, lead to the same place. Between
// the widest cell and the next column there are two blanks of room.
std::array<double, kReportTabStops> ReportTabStops(const std::array<double, kCellCount>& widest, double blank);

}  // namespace ortin
