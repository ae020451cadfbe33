#pragma once
// The history table's rows, fetched as the view scrolls to them: a page of records at a
// time (HistoryStore::recordPage on the store's thread), never the whole history. Gap
// rows stand between the records as the report writes them (RowBuilder) and are shaded.

#include "history_view.h"

#include <QAbstractTableModel>

#include <cstdint>
#include <optional>
#include <vector>

namespace ortin {

class HistoryTableModel : public QAbstractTableModel {
    Q_OBJECT

public:
    // Records asked of the store at a time.
    static constexpr std::int64_t kPageRecords = 200;

    explicit HistoryTableModel(QObject* parent = nullptr);

    // A new listing: its first page of records, and the builder of its rows (gaps).
    // `generation` tells its pages from those of listings before it.
    void reset(std::uint64_t generation, historyview::RowBuilder builder,
               const std::vector<history::HistoryRecord>& firstPage);
    // Empties the table (no site chosen).
    void clear();
    // A page asked for by pageWanted; one of an earlier listing is dropped.
    void appendPage(std::uint64_t generation, const std::vector<history::HistoryRecord>& page);

    const historyview::HistoryRow& rowAt(int row) const { return rows_.at(static_cast<std::size_t>(row)); }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

signals:
    // The view wants the rows after `last`: the window asks the store's thread.
    void pageWanted(std::uint64_t generation, const history::HistoryRecord& last);
    // Gap rows were added at these rows (the view spans them over every column).
    void gapRowsAdded(const QList<int>& rows);

private:
    void append(const std::vector<history::HistoryRecord>& page);

    std::vector<historyview::HistoryRow> rows_;
    std::optional<historyview::RowBuilder> builder_;
    std::optional<history::HistoryRecord> last_;
    std::uint64_t generation_ = 0;
    bool more_ = false;
    bool waiting_ = false;
};

}  // namespace ortin
