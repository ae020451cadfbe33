/*
 * Keeps the rows of a table view and grows them page by page. reset starts a listing with its
 * first page; when the view wants more, fetchMore emits pageWanted with the last record, and the
 * answer comes back through appendPage. The generation number ties an answer to its listing, and
 * waiting_ holds back a second request until the first is answered. Both ways in end in append,
 * which updates last_ and more_ for the next request.
 */
#include "history_table_model.h"

#include <QBrush>
#include <QColor>
#include <QString>

namespace ortin {

namespace {

// The shade of a gap row.
const QColor kGapShade(255, 228, 196);

QString qText(const std::string& text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

HistoryTableModel::HistoryTableModel(QObject* parent) : QAbstractTableModel(parent) {}

void HistoryTableModel::reset(std::uint64_t generation, historyview::RowBuilder builder,
                              const std::vector<history::HistoryRecord>& firstPage)
{
    beginResetModel();
    rows_.clear();
    builder_.emplace(std::move(builder));
    last_.reset();
    generation_ = generation;
    waiting_ = false;
    more_ = true;
    endResetModel();
    // Appended after the reset has ended: append announces its own insertion, which must not nest
    // in a reset, and views have dropped the old listing by then.
    append(firstPage);
}

void HistoryTableModel::clear()
{
    beginResetModel();
    rows_.clear();
    builder_.reset();
    last_.reset();
    // A page still on its way for the old listing no longer matches and is dropped.
    ++generation_;
    more_ = false;
    waiting_ = false;
    endResetModel();
}

void HistoryTableModel::appendPage(std::uint64_t generation, const std::vector<history::HistoryRecord>& page)
{
    if (generation != generation_ || !builder_)
        return;
    waiting_ = false;
    append(page);
}

void HistoryTableModel::append(const std::vector<history::HistoryRecord>& page)
{
    // A full page of 200 may have more after it, a shorter one is the end. Exactly 400 records
    // therefore take a third, empty page.
    const bool last = static_cast<std::int64_t>(page.size()) < kPageRecords;
    std::vector<historyview::HistoryRow> rows = builder_->rows(page, last);
    more_ = !last;
    if (!page.empty())
        last_ = page.back();
    // beginInsertRows needs at least one row; with none, its last row would lie before its first.
    if (rows.empty())
        return;
    const int first = static_cast<int>(rows_.size());
    QList<int> gapRows;
    beginInsertRows({}, first, first + static_cast<int>(rows.size()) - 1);
    for (auto& row : rows) {
        if (row.Gap)
            gapRows.push_back(static_cast<int>(rows_.size()));
        rows_.push_back(std::move(row));
    }
    endInsertRows();
    // Emitted once the rows exist for the view, since the receiver addresses them by number.
    if (!gapRows.isEmpty())
        emit gapRowsAdded(gapRows);
}

int HistoryTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int HistoryTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(historyview::kHistoryColumns);
}

QVariant HistoryTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const historyview::HistoryRow& row = rows_[static_cast<std::size_t>(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        return qText(historyview::HistoryRowCells(row).at(static_cast<std::size_t>(index.column())));
    case Qt::BackgroundRole:
        return row.Gap ? QVariant(QBrush(kGapShade)) : QVariant();
    default:
        return {};
    }
}

QVariant HistoryTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 0
        || section >= static_cast<int>(historyview::kHistoryColumns))
        return QAbstractTableModel::headerData(section, orientation, role);
    return qText(historyview::HistoryHeaderCells().at(static_cast<std::size_t>(section)));
}

bool HistoryTableModel::canFetchMore(const QModelIndex& parent) const
{
    return !parent.isValid() && more_ && !waiting_ && last_.has_value();
}

void HistoryTableModel::fetchMore(const QModelIndex& parent)
{
    if (!canFetchMore(parent))
        return;
    waiting_ = true;
    emit pageWanted(generation_, *last_);
}

}  // namespace ortin
