#pragma once
// The window "История объектов ОРТИН-4": the sites of a history store on the left; on
// the right the chosen site's history (filters above the table, the chart of events
// per day below it); adding readouts, the report, printing and export to csv. Every
// store task runs on the store's thread (StoreThread); the handlers only apply the
// plain decisions of src/history_view to the widgets.
//
// The handlers are spread over files by subject:
//   history_window.cpp         creation, the store, the sites, the filters, the table, the chart
//   history_window_add.cpp     adding readouts (file dialog, dropped files, progress, summary)
//   history_window_report.cpp  the report, printing and csv

#include "history_view.h"
#include "store_thread.h"

#include <QMainWindow>

#include <atomic>
#include <functional>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QAction;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPrinter;
class QProgressBar;
class QPushButton;
class QSplitter;
class QTableView;
class QTableWidget;
class QTimer;

namespace ortin {

class DayChart;
class HistoryReportDialog;
class HistoryTableModel;

inline constexpr const char* kHistoryWindowTitle = "История объектов ОРТИН-4";

class HistoryWindow : public QMainWindow {
    Q_OBJECT

public:
    explicit HistoryWindow(QWidget* parent = nullptr);
    ~HistoryWindow() override;

    // Opens `store` (as ortin4history's --store takes it; none: the one remembered, else
    // ortin4history's default) and, once its sites are listed, chooses `site` when it has
    // one of that name (else says it has none).
    void start(const std::optional<std::string>& store, const std::optional<std::string>& site = std::nullopt);
    // Opens another store and lists its sites, choosing `site` when it has one of that
    // name; the store is remembered for the next start (without its password), unless
    // it is ortin4history's default one.
    void openStore(const history::StoreLocation& location, const std::optional<std::string>& site = std::nullopt);

    // The filters as set, the site chosen (none), for tests.
    const historyview::ViewFilter& viewFilter() const { return filter_; }
    std::optional<history::SiteSummary> chosenSite() const { return site_; }
    // The store's thread is idle: everything asked of it has been shown.
    bool idle() const;
    // The records the filters let through (the table's records), once counted.
    std::int64_t recordCount() const { return recordCount_; }
    HistoryTableModel* tableModel() const { return model_; }

    // Handlers.
    // "Открыть хранилище…": a file or a server's address, typed or chosen.
    void AOpenStoreClick();
    // "Добавить считывания…": files chosen in the file dialog.
    void AAddReadoutsClick();
    // Adds `files` to a site asked for (the chosen site offered first).
    void addReadouts(const QStringList& files);
    // "Отчет…": the report of what the table lists in the report window.
    void AReportClick();
    // "Печать…": the same report printed through the print dialog.
    void APrintClick();
    // "Экспорт в csv…": what the table lists as ortin4history's csv, into a file chosen.
    void AExportCsvClick();
    // A day clicked in the chart: the table lists that day; "Все дни" (or Escape) goes back.
    void chooseDay(std::int64_t day);
    void AllDaysClick();

signals:
    // The sites are listed, a site's listing and chart are shown, an add has ended: for
    // tests that wait for them.
    void sitesShown();
    void siteShown();
    void addFinished();
    void reportShown();
    void csvWritten(const QString& path);

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void buildWidgets();
    void buildActions();
    void connectFilters();
    void restoreSettings();
    void saveSettings();

    // The store's line above the window; empty hides it.
    void showStoreMessage(const QString& text);
    void loadSites(std::optional<std::string> choose = std::nullopt);
    void showSites(const std::vector<history::SiteSummary>& sites, const std::optional<std::string>& choose);
    void SitesTableCurrentChange();
    // Lists the chosen site's history under the filters: the first page, the count and,
    // `withChart`, the chart (a chosen day leaves the chart as it is).
    void loadHistory(bool withChart = true);
    // After a failed task: what the listing asked last did not come, so nothing listed
    // for the filters before it stays on show.
    void dropUnansweredListing();
    void filtersChanged();
    // Reads the filter widgets into filter_; false (and the wrong box shown) when one is wrong.
    bool readFilters();
    void requestPage(std::uint64_t generation, const history::HistoryRecord& last);
    void spanGapRows(const QList<int>& rows);
    void setBusy(bool busy);
    void updateActions();
    QString siteName() const;
    // Runs the report of what the table lists in `format`, then `done` with its text.
    void composeReport(OutputFormat format, std::function<void(std::string)> done);

    StoreThread* thread_ = nullptr;
    history::StoreLocation location_;
    std::optional<std::string> password_;  // asked for a server, kept in memory only
    bool opened_ = false;
    bool canWrite_ = false;
    std::optional<history::SiteSummary> site_;
    // The chosen site's gaps, as the listing's first page found them.
    std::vector<history::HistoryGap> gaps_;
    std::vector<history::SiteSummary> sites_;
    historyview::ViewFilter filter_;
    std::uint64_t generation_ = 0;
    // The listings whose first page, and whose count and chart, are on show.
    std::uint64_t tableGeneration_ = 0;
    std::uint64_t countGeneration_ = 0;
    // The newest listing asked for, read by the store's thread to skip older ones.
    std::shared_ptr<std::atomic<std::uint64_t>> latest_ = std::make_shared<std::atomic<std::uint64_t>>(0);
    std::int64_t recordCount_ = 0;
    bool adding_ = false;

    QLabel* storeMessage_ = nullptr;
    QTableWidget* sitesTable_ = nullptr;
    QCheckBox* fromCheck_ = nullptr;
    QDateEdit* fromDate_ = nullptr;
    QCheckBox* toCheck_ = nullptr;
    QDateEdit* toDate_ = nullptr;
    QLineEdit* entryEdit_ = nullptr;
    QComboBox* kindCombo_ = nullptr;
    QLabel* countLabel_ = nullptr;
    QLabel* dayLabel_ = nullptr;
    QPushButton* allDaysButton_ = nullptr;
    QTableView* table_ = nullptr;
    HistoryTableModel* model_ = nullptr;
    DayChart* chart_ = nullptr;
    QSplitter* sitesSplitter_ = nullptr;
    QSplitter* chartSplitter_ = nullptr;
    QProgressBar* busyBar_ = nullptr;
    QTimer* busyDelay_ = nullptr;
    QAction* openStoreAction_ = nullptr;
    QAction* addAction_ = nullptr;
    QAction* reportAction_ = nullptr;
    QAction* printAction_ = nullptr;
    QAction* exportAction_ = nullptr;
    HistoryReportDialog* report_ = nullptr;
    std::unique_ptr<QPrinter> printer_;
};

}  // namespace ortin
