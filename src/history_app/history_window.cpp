// The history window: creation, the store, the sites, the filters, the table, the chart.
#include "history_window.h"

#include "calendar_day.h"
#include "day_chart.h"
#include "history_report_dialog.h"
#include "history_table_model.h"
#include "message_boxes.h"
#include "qt_text.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMimeData>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QSplitter>
#include <QStatusBar>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>

#include <QApplication>
#include <QLocale>

#include <array>

namespace ortin {

namespace {

// Anything the store's thread takes longer than this shows the busy indicator.
constexpr int kBusyDelayMs = 500;
// Pixels, from the left column on. buildWidgets loops over this array's own length, so a column
// beyond it keeps the view's default width.
constexpr std::array kHistoryColumnWidths{150, 83, 70, 70, 90};
constexpr int kDefaultWidth = 1100;
constexpr int kDefaultHeight = 720;
constexpr const char* kPickerFormat = "dd.MM.yyyy";

// Opens the user's ini file anew at each call. QSettings cannot be copied, so the object is built
// straight in the caller; its destructor writes out the changes, which is why a temporary is
// enough for a single setValue.
QSettings windowSettings()
{
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("ortin4doc"), QStringLiteral("history"));
}

// The pickers work with QDate and the filters with day numbers; this and dayOfDate are inverses of
// each other, both by way of CalendarDay.
QDate dateOfDay(std::int64_t day)
{
    const CalendarDay calendar = CalendarDay::fromNumber(day);
    return QDate(calendar.year(), static_cast<int>(calendar.month()), static_cast<int>(calendar.day()));
}

std::int64_t dayOfDate(const QDate& date)
{
    return CalendarDay::fromYearMonthDay(date.year(), static_cast<unsigned>(date.month()),
                                         static_cast<unsigned>(date.day()))
        .number();
}

// A box whose text is wrong shows it in red, as the main window's number boxes do.
void markWrong(QWidget* box, bool wrong)
{
    // The normal colour comes from the application's palette, not from the box's own: after a
    // first mistake that one holds the red, and the mark could not be taken off again.
    QPalette palette = box->palette();
    palette.setColor(QPalette::Base, wrong ? QColor(255, 200, 200) : QApplication::palette(box).color(QPalette::Base));
    box->setPalette(palette);
}

// The password of a server that asks for one, typed in a dialog; none when cancelled.
// Kept in memory for this window only, never written anywhere.
std::optional<std::string> askPassword(QWidget* parent, const QString& storeName)
{
    QInputDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("StorePasswordDialog"));
    dialog.setWindowTitle(QString::fromUtf8(kHistoryWindowTitle));
    dialog.setLabelText(QStringLiteral("Сервер хранилища %1 требует пароль:").arg(storeName));
    dialog.setTextEchoMode(QLineEdit::Password);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    // An accepted empty box gives an empty password, which is not the same as nullopt: the caller
    // tries again with the first and gives up on the second.
    return dialog.textValue().toStdString();
}

// What opening the store found.
struct OpenResult {
    // Plain values only: the store itself stays in the session on the store's thread, and the
    // window learns from these what to enable and which message to show.
    bool Opened = false;
    bool CanWrite = false;
    history::OpenFailure Failure = history::OpenFailure::None;
    std::string Reason;
    // When set, the window asks for a password and opens the same location again.
    bool NeedsPassword = false;
};

// The records of the chart's days and the site's gaps.
struct ChartCounts {
    std::vector<history::DayCount> Days;
    // Records without a date, which belong to no entry of Days; left at 0 when the filter is by
    // date.
    std::int64_t Undated = 0;
};

// The chosen site's first page under the filters, with the site's gaps.
struct FirstPage {
    std::vector<history::HistoryRecord> Records;
    std::vector<history::HistoryGap> Gaps;
    // A later listing was asked for before this one's turn came. Records and Gaps are then empty
    // and the window ignores the result.
    bool Stale = false;
};

}  // namespace

// The order matters: filters are connected only once the widgets exist and hold their first
// values, so filling the kind box starts no listing, and updateActions needs the actions made by
// buildActions.
HistoryWindow::HistoryWindow(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("HistoryWindow"));
    setWindowTitle(QString::fromUtf8(kHistoryWindowTitle));
    setAcceptDrops(true);
    thread_ = new StoreThread(this);
    connect(thread_, &StoreThread::busyChanged, this, &HistoryWindow::setBusy);
    // A listing that failed may have left the rows of the one before it on the screen, so they are
    // dropped along with showing the message.
    connect(thread_, &StoreThread::failed, this, [this](const QString& message) {
        showStoreMessage(message);
        dropUnansweredListing();
    });
    // A server back after its connection went away: the message of the loss goes.
    connect(thread_, &StoreThread::reconnected, this, [this] {
        showStoreMessage(canWrite_ ? QString() : ToQString(historyview::ReadOnlyStoreText()));
    });
    buildWidgets();
    buildActions();
    connectFilters();
    // The default size goes first: restoreSettings replaces it when a geometry was saved and
    // leaves it when there is none.
    resize(kDefaultWidth, kDefaultHeight);
    restoreSettings();
    updateActions();
}

HistoryWindow::~HistoryWindow()
{
    // Saved here as well as in closeEvent, for a window destroyed without being closed. The child
    // widgets still exist, as Qt deletes them after this body.
    saveSettings();
    // The thread ends before the widgets its results go to.
    delete thread_;
    // The thread object is also a child of the window; a deleted child leaves its parent's list,
    // so Qt does not delete it a second time.
    thread_ = nullptr;
}

void HistoryWindow::buildWidgets()
{
    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("CentralWidget"));
    auto* layout = new QVBoxLayout(central);
    storeMessage_ = new QLabel(central);
    storeMessage_->setObjectName(QStringLiteral("StoreMessage"));
    storeMessage_->setWordWrap(true);
    // Messages carry store names and error texts; as plain text, any angle brackets in them are
    // shown and not taken for markup.
    storeMessage_->setTextFormat(Qt::PlainText);
    storeMessage_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Without this a label does not paint its own background, and the notice colour set below
    // would not be seen.
    storeMessage_->setAutoFillBackground(true);
    QPalette notice = storeMessage_->palette();
    notice.setColor(QPalette::Window, QColor(255, 245, 200));
    storeMessage_->setPalette(notice);
    storeMessage_->setMargin(4);
    storeMessage_->hide();
    layout->addWidget(storeMessage_);

    sitesSplitter_ = new QSplitter(Qt::Horizontal, central);
    sitesSplitter_->setObjectName(QStringLiteral("SitesSplitter"));
    layout->addWidget(sitesSplitter_, 1);

    sitesTable_ = new QTableWidget(0, static_cast<int>(historyview::kSiteColumns), sitesSplitter_);
    sitesTable_->setObjectName(QStringLiteral("SitesTable"));
    QStringList siteHeader;
    for (const auto& text : historyview::SiteHeaderCells())
        siteHeader << ToQString(text);
    sitesTable_->setHorizontalHeaderLabels(siteHeader);
    sitesTable_->setSelectionBehavior(QAbstractItemView::SelectRows);
    sitesTable_->setSelectionMode(QAbstractItemView::SingleSelection);
    sitesTable_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sitesTable_->verticalHeader()->hide();
    // Tab leaves the table instead of moving from cell to cell; the tab order set at the end of
    // this method depends on it.
    sitesTable_->setTabKeyNavigation(false);
    sitesTable_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);

    auto* right = new QWidget(sitesSplitter_);
    right->setObjectName(QStringLiteral("HistoryPanel"));
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    auto* filters = new QHBoxLayout;
    rightLayout->addLayout(filters);
    // Makes a date box that stays disabled until its check box is ticked (see connectFilters).
    // Today's date is only a start: choosing a site puts in the site's own span.
    const auto picker = [right](const char* name) {
        auto* date = new QDateEdit(right);
        date->setObjectName(QString::fromLatin1(name));
        date->setCalendarPopup(true);
        date->setDisplayFormat(QString::fromLatin1(kPickerFormat));
        date->setDate(QDate::currentDate());
        date->setEnabled(false);
        return date;
    };
    fromCheck_ = new QCheckBox(QStringLiteral("с"), right);
    fromCheck_->setObjectName(QStringLiteral("FromCheck"));
    fromDate_ = picker("FromDate");
    toCheck_ = new QCheckBox(QStringLiteral("по"), right);
    toCheck_->setObjectName(QStringLiteral("ToCheck"));
    toDate_ = picker("ToDate");
    auto* entryLabel = new QLabel(QStringLiteral("Вход №"), right);
    entryLabel->setObjectName(QStringLiteral("EntryLabel"));
    entryEdit_ = new QLineEdit(right);
    entryEdit_->setObjectName(QStringLiteral("EntryEdit"));
    entryEdit_->setMaxLength(3);
    entryEdit_->setFixedWidth(48);
    entryEdit_->setToolTip(ToQString(historyview::kWrongEntryText) + QStringLiteral("; пусто — все входы"));
    entryLabel->setBuddy(entryEdit_);
    auto* kindLabel = new QLabel(QStringLiteral("Вид"), right);
    kindLabel->setObjectName(QStringLiteral("KindLabel"));
    kindCombo_ = new QComboBox(right);
    kindCombo_->setObjectName(QStringLiteral("KindCombo"));
    // The order is tied to kKinds in readFilters, which is indexed by the position chosen here:
    // position 2, "ФБ", gives EntryKind::FunctionBlock. Change both together.
    kindCombo_->addItems({QStringLiteral("все"), QStringLiteral("вход"), QStringLiteral("ФБ"), QStringLiteral("реле")});
    kindLabel->setBuddy(kindCombo_);
    countLabel_ = new QLabel(right);
    countLabel_->setObjectName(QStringLiteral("RecordCount"));
    filters->addWidget(fromCheck_);
    filters->addWidget(fromDate_);
    filters->addWidget(toCheck_);
    filters->addWidget(toDate_);
    filters->addSpacing(12);
    filters->addWidget(entryLabel);
    filters->addWidget(entryEdit_);
    filters->addSpacing(12);
    filters->addWidget(kindLabel);
    filters->addWidget(kindCombo_);
    filters->addSpacing(12);
    filters->addWidget(countLabel_, 1);

    auto* dayRow = new QHBoxLayout;
    rightLayout->addLayout(dayRow);
    dayLabel_ = new QLabel(right);
    dayLabel_->setObjectName(QStringLiteral("ChosenDay"));
    allDaysButton_ = new QPushButton(QStringLiteral("Все дни"), right);
    allDaysButton_->setObjectName(QStringLiteral("AllDaysButton"));
    allDaysButton_->setToolTip(QStringLiteral("Снова весь выбранный диапазон (Esc)"));
    // Outside a dialog a push button is not auto-default; with this on, Enter presses it while it
    // has the focus.
    allDaysButton_->setAutoDefault(true);
    dayRow->addWidget(dayLabel_);
    dayRow->addWidget(allDaysButton_);
    dayRow->addStretch(1);
    dayLabel_->hide();
    allDaysButton_->hide();

    chartSplitter_ = new QSplitter(Qt::Vertical, right);
    chartSplitter_->setObjectName(QStringLiteral("ChartSplitter"));
    rightLayout->addWidget(chartSplitter_, 1);
    table_ = new QTableView(chartSplitter_);
    table_->setObjectName(QStringLiteral("HistoryTable"));
    model_ = new HistoryTableModel(this);
    model_->setObjectName(QStringLiteral("HistoryModel"));
    table_->setModel(model_);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setTabKeyNavigation(false);
    table_->verticalHeader()->hide();
    table_->verticalHeader()->setDefaultSectionSize(22);
    table_->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    for (std::size_t column = 0; column < kHistoryColumnWidths.size(); ++column)
        table_->setColumnWidth(static_cast<int>(column), kHistoryColumnWidths[column]);
    chart_ = new DayChart(chartSplitter_);
    chart_->setMinimumHeight(160);
    // The stretch factors share out space gained or lost when the window is resized; setSizes
    // gives the starting heights, which restoreSettings replaces when a state was saved.
    chartSplitter_->setStretchFactor(0, 3);
    chartSplitter_->setStretchFactor(1, 2);
    chartSplitter_->setSizes({380, 280});
    sitesSplitter_->setStretchFactor(0, 2);
    sitesSplitter_->setStretchFactor(1, 5);
    sitesSplitter_->setSizes({400, 700});
    setCentralWidget(central);

    busyBar_ = new QProgressBar(this);
    busyBar_->setObjectName(QStringLiteral("BusyIndicator"));
    // An empty range makes the bar show endless movement, since the length of the work is not
    // known.
    busyBar_->setRange(0, 0);
    busyBar_->setMaximumWidth(160);
    busyBar_->setToolTip(QStringLiteral("Хранилище работает"));
    busyBar_->hide();
    statusBar()->addPermanentWidget(busyBar_);
    busyDelay_ = new QTimer(this);
    busyDelay_->setSingleShot(true);
    busyDelay_->setInterval(kBusyDelayMs);
    connect(busyDelay_, &QTimer::timeout, busyBar_, &QWidget::show);

    // Tab goes through the controls in reading order.
    setTabOrder(sitesTable_, fromCheck_);
    // Each call puts its second widget right after its first, so the pairs must form a chain in
    // this order.
    setTabOrder(fromCheck_, fromDate_);
    setTabOrder(fromDate_, toCheck_);
    setTabOrder(toCheck_, toDate_);
    setTabOrder(toDate_, entryEdit_);
    setTabOrder(entryEdit_, kindCombo_);
    setTabOrder(kindCombo_, allDaysButton_);
    setTabOrder(allDaysButton_, table_);
}

void HistoryWindow::buildActions()
{
    // Every action is also added to the window itself, so its shortcut works without a menu entry.
    // "AAllDays" relies on this: it stands in neither the menu nor the toolbar.
    const auto action = [this](const char* name, const QString& text, const QKeySequence& keys) {
        auto* made = new QAction(text, this);
        made->setObjectName(QString::fromLatin1(name));
        made->setShortcut(keys);
        addAction(made);
        return made;
    };
    openStoreAction_ = action("AOpenStore", QStringLiteral("Открыть хранилище…"), QKeySequence(Qt::CTRL | Qt::Key_O));
    addAction_ = action("AAddReadouts", QStringLiteral("Добавить считывания…"), QKeySequence(Qt::CTRL | Qt::Key_D));
    reportAction_ = action("AReport", QStringLiteral("Отчет…"), QKeySequence(Qt::Key_F4));
    printAction_ = action("APrint", QStringLiteral("Печать…"), QKeySequence(Qt::CTRL | Qt::Key_P));
    exportAction_ = action("AExportCsv", QStringLiteral("Экспорт в csv…"), QKeySequence(Qt::CTRL | Qt::Key_E));
    QAction* closeAction = action("AClose", QStringLiteral("Закрыть"), QKeySequence(Qt::CTRL | Qt::Key_Q));
    QAction* allDays = action("AAllDays", QStringLiteral("Все дни"), QKeySequence(Qt::Key_Escape));

    QMenu* file = menuBar()->addMenu(QStringLiteral("Файл"));
    file->setObjectName(QStringLiteral("MenuFile"));
    file->addAction(openStoreAction_);
    file->addAction(addAction_);
    file->addSeparator();
    file->addAction(reportAction_);
    file->addAction(printAction_);
    file->addAction(exportAction_);
    file->addSeparator();
    file->addAction(closeAction);
    menuBar()->setObjectName(QStringLiteral("MainMenu"));
    statusBar()->setObjectName(QStringLiteral("StatusBar"));
    QToolBar* tools = addToolBar(QStringLiteral("Команды"));
    tools->setObjectName(QStringLiteral("ToolBar"));
    tools->setMovable(false);
    tools->addAction(addAction_);
    tools->addAction(reportAction_);
    tools->addAction(printAction_);
    tools->addAction(exportAction_);

    connect(openStoreAction_, &QAction::triggered, this, &HistoryWindow::AOpenStoreClick);
    connect(addAction_, &QAction::triggered, this, &HistoryWindow::AAddReadoutsClick);
    connect(reportAction_, &QAction::triggered, this, &HistoryWindow::AReportClick);
    connect(printAction_, &QAction::triggered, this, &HistoryWindow::APrintClick);
    connect(exportAction_, &QAction::triggered, this, &HistoryWindow::AExportCsvClick);
    connect(closeAction, &QAction::triggered, this, &QWidget::close);
    // Escape does nothing while no day is chosen, so it does not list the whole range again for no
    // change.
    connect(allDays, &QAction::triggered, this, [this] {
        if (filter_.ChosenDay)
            AllDaysClick();
    });
}

// The filter controls lead to filtersChanged, which reads all of them together, so no control
// needs a handler that knows its own value. The links between the table's model and the view are
// made here too.
void HistoryWindow::connectFilters()
{
    connect(sitesTable_, &QTableWidget::itemSelectionChanged, this, &HistoryWindow::SitesTableCurrentChange);
    connect(fromCheck_, &QCheckBox::toggled, fromDate_, &QWidget::setEnabled);
    connect(toCheck_, &QCheckBox::toggled, toDate_, &QWidget::setEnabled);
    connect(fromCheck_, &QCheckBox::toggled, this, &HistoryWindow::filtersChanged);
    connect(toCheck_, &QCheckBox::toggled, this, &HistoryWindow::filtersChanged);
    // The date of an unticked box is no part of the filter, so changing it must not start a
    // listing.
    connect(fromDate_, &QDateEdit::dateChanged, this, [this] {
        if (fromCheck_->isChecked())
            filtersChanged();
    });
    connect(toDate_, &QDateEdit::dateChanged, this, [this] {
        if (toCheck_->isChecked())
            filtersChanged();
    });
    // This signal comes on Enter or when the box loses the focus, so typing alone starts no
    // listing.
    connect(entryEdit_, &QLineEdit::editingFinished, this, &HistoryWindow::filtersChanged);
    connect(kindCombo_, &QComboBox::currentIndexChanged, this, &HistoryWindow::filtersChanged);
    connect(allDaysButton_, &QPushButton::clicked, this, &HistoryWindow::AllDaysClick);
    connect(chart_, &DayChart::dayClicked, this, &HistoryWindow::chooseDay);
    connect(model_, &HistoryTableModel::pageWanted, this, &HistoryWindow::requestPage);
    connect(model_, &HistoryTableModel::gapRowsAdded, this, &HistoryWindow::spanGapRows);
    // The view keeps spans by row number, not with the rows: those of the old listing would merge
    // cells of ordinary records in the new one. The model announces its first gap rows after the
    // reset, so the new spans are not lost here.
    connect(model_, &QAbstractItemModel::modelReset, table_, [this] { table_->clearSpans(); });
}

void HistoryWindow::restoreSettings()
{
    QSettings settings = windowSettings();
    restoreGeometry(settings.value(QStringLiteral("geometry")).toByteArray());
    sitesSplitter_->restoreState(settings.value(QStringLiteral("sitesSplitter")).toByteArray());
    chartSplitter_->restoreState(settings.value(QStringLiteral("chartSplitter")).toByteArray());
}

void HistoryWindow::saveSettings()
{
    QSettings settings = windowSettings();
    settings.setValue(QStringLiteral("geometry"), saveGeometry());
    settings.setValue(QStringLiteral("sitesSplitter"), sitesSplitter_->saveState());
    settings.setValue(QStringLiteral("chartSplitter"), chartSplitter_->saveState());
}

void HistoryWindow::closeEvent(QCloseEvent* event)
{
    saveSettings();
    // The report is a window of its own and would otherwise stay open after this one.
    if (report_ != nullptr)
        report_->close();
    QMainWindow::closeEvent(event);
}

bool HistoryWindow::idle() const
{
    return thread_->pending() == 0;
}

// Work starts the delay and its end stops it, so with the delay of 500 ms a task of 200 ms never
// shows the bar, while one of two seconds shows it for about the last one and a half.
void HistoryWindow::setBusy(bool busy)
{
    if (busy) {
        busyDelay_->start();
        return;
    }
    busyDelay_->stop();
    busyBar_->hide();
}

void HistoryWindow::showStoreMessage(const QString& text)
{
    // One label serves the read-only notice, failed opens, lost connections and unknown sites:
    // each text replaces the one before it, and an empty text hides the strip.
    storeMessage_->setText(text);
    storeMessage_->setVisible(!text.isEmpty());
}

// To be called after any change of canWrite_, adding_, opened_ or site_, since the actions do not
// follow these by themselves.
void HistoryWindow::updateActions()
{
    // canWrite_: an opened store this user may write, or one not made yet that an add makes.
    addAction_->setEnabled(canWrite_ && !adding_);
    // The read-only text is only for a store that did open. After a failed open the action is off
    // for another reason, which the message strip gives.
    addAction_->setToolTip(opened_ && !canWrite_ ? ToQString(historyview::ReadOnlyStoreText())
                                                 : QStringLiteral("Добавить считывания"));
    // Report, print and export work on one site's listing, so they need a chosen site but no right
    // to write.
    const bool listed = site_.has_value();
    reportAction_->setEnabled(listed);
    printAction_->setEnabled(listed);
    exportAction_->setEnabled(listed);
}

void HistoryWindow::start(const std::optional<std::string>& store, const std::optional<std::string>& site)
{
    const QString remembered = windowSettings().value(QStringLiteral("store")).toString();
    const history::StoreLocation location = historyview::StartStore(store, remembered.toStdString());
    openStore(location, site);
}

// Empties the window at once, then queues two tasks for the store's thread: the opening and,
// behind it, the reading of the sites. Results come back later, so each handler first checks that
// the window still wants them.
void HistoryWindow::openStore(const history::StoreLocation& location, const std::optional<std::string>& site)
{
    // A password belongs to one store. It survives reopening the same location, which is how the
    // retry after the password dialog passes it on.
    if (!(location == location_))
        password_.reset();
    location_ = location;
    // The default store is not remembered: the next start finds it as ortin4history
    // does (its environment variable first), and makes its folder at the first add.
    if (location.Default)
        windowSettings().remove(QStringLiteral("store"));
    else
        windowSettings().setValue(QStringLiteral("store"), ToQString(historyview::RememberedStoreText(location)));
    // Both stay false until the opening is answered, so that updateActions below turns off adding
    // as well as everything that needs a site.
    opened_ = false;
    canWrite_ = false;
    site_.reset();
    sites_.clear();
    sitesTable_->setRowCount(0);
    model_->clear();
    chart_->setData({});
    countLabel_->clear();
    // Results still on their way from the old store carry a lower number and are dropped.
    // loadSites below takes the new number.
    ++generation_;
    setWindowTitle(QStringLiteral("%1 — %2").arg(QString::fromUtf8(kHistoryWindowTitle),
                                                 ToQString(history::StoreDisplayName(location))));
    showStoreMessage({});
    updateActions();
    // The task runs on the store's thread, so it gets copies and does not read the window's
    // members.
    const std::optional<std::string> password = password_;
    thread_->open(
        [location, password](StoreSession& session) {
            // The old store is let go before the new one is opened. If the opening fails the
            // session has no store, which the later tasks test for before they query.
            session.Store.reset();
            session.Location = location;
            session.Password = password;
            session.Lost = false;
            session.CanWrite = false;
            OpenResult result;
            auto opened = OpenWindowStore(location, history::StoreAccess::Read, password);
            if (opened.Store) {
                result.Opened = true;
                // A file by its rights and its folder's; a server by the role's rights.
                result.CanWrite = session.CanWrite = opened.Store->connection().canWrite();
                session.Store = std::move(opened.Store);
            } else {
                result.Failure = opened.Failure;
                result.Reason = opened.Reason;
                result.NeedsPassword = WantsPassword(opened);
                // A store not made yet is made by the first add where its place can be written.
                result.CanWrite = session.CanWrite =
                    opened.Failure == history::OpenFailure::Missing && history::StoreWritable(location);
            }
            return result;
        },
        [this, location, site](OpenResult result) {
            // Another store was chosen in the meantime; its own opening will report, and this
            // result must not overwrite its state.
            if (!(location == location_))
                return;
            if (result.NeedsPassword) {
                // A typed password is stored first and the same location opened again, which asks
                // once more if the server still wants one. Cancelling falls through to the failure
                // message below.
                if (auto typed = askPassword(this, ToQString(history::StoreDisplayName(location)))) {
                    password_ = std::move(typed);
                    openStore(location, site);
                    return;
                }
            }
            // The two can differ: a store not made yet is not opened, but can still be writable,
            // and then adding is enabled so that the first add can make it.
            opened_ = result.Opened;
            canWrite_ = result.CanWrite;
            if (result.Opened)
                showStoreMessage(result.CanWrite ? QString() : ToQString(historyview::ReadOnlyStoreText()));
            else if (result.Failure == history::OpenFailure::Missing)
                showStoreMessage(ToQString(historyview::MissingStoreText()));
            else
                showStoreMessage(ToQString(historyview::OpenFailedText(result.Failure, result.Reason)));
            updateActions();
        });
    // Queued behind the opening. When that failed, this finds no store in the session and returns
    // an empty list.
    loadSites(site);
}

void HistoryWindow::AOpenStoreClick()
{
    QInputDialog dialog(this);
    dialog.setObjectName(QStringLiteral("OpenStoreDialog"));
    dialog.setWindowTitle(QStringLiteral("Открыть хранилище"));
    dialog.setLabelText(QStringLiteral("Файл хранилища SQLite или адрес сервера (postgresql://…):"));
    dialog.setTextValue(ToQString(historyview::RememberedStoreText(location_)));
    dialog.resize(560, dialog.sizeHint().height());
    // A blank text counts as cancelling, so the current store stays open.
    if (dialog.exec() != QDialog::Accepted || dialog.textValue().trimmed().isEmpty())
        return;
    openStore(history::LocateStore(dialog.textValue().trimmed().toStdString()));
}

void HistoryWindow::loadSites(std::optional<std::string> choose)
{
    // Without a name the site shown is kept, as for a reload of the same store. openStore has
    // already cleared site_, so no choice is carried over from one store to another.
    if (!choose && site_)
        choose = site_->Name;
    // Any listing or change of store started after this raises generation_, and the list read here
    // is then not shown.
    const auto generation = generation_;
    thread_->run(
        [](StoreSession& session) {
            std::vector<history::SiteSummary> sites;
            if (!session.Store)
                return sites;
            history::Transaction read(session.Store->connection(), history::Transaction::Kind::Read);
            sites = session.Store->sites();
            read.commit();
            return sites;
        },
        [this, choose, generation](std::vector<history::SiteSummary> sites) {
            if (generation != generation_)
                return;
            showSites(sites, choose);
        });
}

void HistoryWindow::showSites(const std::vector<history::SiteSummary>& sites, const std::optional<std::string>& choose)
{
    sites_ = sites;
    {
        // Clearing and refilling the table would report selection changes; with the signals
        // blocked, only the selectRow further down lists a site.
        const QSignalBlocker quiet(sitesTable_);
        sitesTable_->clearSelection();
        sitesTable_->setRowCount(static_cast<int>(sites.size()));
        for (std::size_t row = 0; row < sites.size(); ++row) {
            const auto cells = historyview::SiteRowCells(sites[row]);
            for (std::size_t column = 0; column < cells.size(); ++column) {
                auto* item = new QTableWidgetItem(ToQString(cells[column]));
                if (column > 0)
                    item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
                // The table takes ownership of the item and deletes the one it replaces.
                sitesTable_->setItem(static_cast<int>(row), static_cast<int>(column), item);
            }
        }
    }
    int chosen = -1;
    if (choose) {
        for (std::size_t row = 0; row < sites.size(); ++row) {
            if (sites[row].Name == *choose)
                chosen = static_cast<int>(row);
        }
        // Only an opened store can be said to lack the site. After a failed open the list is empty
        // too, and the message with the reason must stay.
        if (chosen < 0 && opened_)
            showStoreMessage(QStringLiteral("В хранилище нет объекта «%1»").arg(ToQString(*choose)));
    }
    // Emitted before the row is selected, so receivers run before the chosen site's listing is
    // asked for.
    emit sitesShown();
    if (chosen >= 0) {
        // The selection was cleared above: selecting the row lists its site
        // (SitesTableCurrentChange), also when it was the one shown.
        sitesTable_->selectRow(chosen);
        sitesTable_->setCurrentCell(chosen, 0);
    } else {
        // Nothing to choose: the panels are emptied, and updateActions turns off report, print and
        // export.
        site_.reset();
        model_->clear();
        chart_->setData({});
        countLabel_->clear();
        updateActions();
    }
}

void HistoryWindow::SitesTableCurrentChange()
{
    const QList<QTableWidgetSelectionRange> ranges = sitesTable_->selectedRanges();
    // Losing the selection does not give up the site; showSites does that itself.
    if (ranges.isEmpty())
        return;
    // The table's row is also the index in sites_, because showSites fills both in the same order.
    // Sorting the table in place would break this.
    const auto row = static_cast<std::size_t>(ranges.first().topRow());
    if (row >= sites_.size())
        return;
    site_ = sites_[row];
    // Unticked pickers show the site's span, ready to be ticked.
    const QSignalBlocker quietFrom(fromDate_);
    const QSignalBlocker quietTo(toDate_);
    // Either end can be missing, for a site without such a record or when no day can be had from
    // it; the picker then keeps its date.
    const auto first = site_->First ? history::RecordDay(*site_->First) : std::nullopt;
    const auto last = site_->Last ? history::RecordDay(*site_->Last) : std::nullopt;
    // A ticked picker is the user's own filter and carries over to the next site unchanged.
    if (first && !fromCheck_->isChecked())
        fromDate_->setDate(dateOfDay(*first));
    if (last && !toCheck_->isChecked())
        toDate_->setDate(dateOfDay(*last));
    // The chosen day was picked on the former site's chart; the other filters stay in force.
    filter_.ChosenDay.reset();
    dayLabel_->hide();
    allDaysButton_->hide();
    updateActions();
    loadHistory();
}

// Reads the controls into a local filter and stores it only when all of it is valid. On a wrong
// entry number or range it returns false with filter_ untouched, so later pages of the table still
// follow the filter it was listed with.
bool HistoryWindow::readFilters()
{
    historyview::ViewFilter read;
    // The chosen day has no control of its own, so it is carried over; the caller decides whether
    // to drop it.
    read.ChosenDay = filter_.ChosenDay;
    if (fromCheck_->isChecked())
        read.FromDay = dayOfDate(fromDate_->date());
    if (toCheck_->isChecked())
        read.ToDay = dayOfDate(toDate_->date());
    const historyview::EntryBoxReading entry = historyview::ReadEntryBox(entryEdit_->text().toStdString());
    // Called for a right text too, which is what takes the red off after a correction.
    markWrong(entryEdit_, entry.Outcome == historyview::EntryBoxReading::Kind::Wrong);
    if (entry.Outcome == historyview::EntryBoxReading::Kind::Wrong) {
        countLabel_->setText(ToQString(historyview::kWrongEntryText));
        return false;
    }
    if (entry.Outcome == historyview::EntryBoxReading::Kind::Entry)
        read.Entry = entry.Entry;
    constexpr std::array kKinds{EntryKind::None, EntryKind::Input, EntryKind::FunctionBlock, EntryKind::Relay};
    // The combo box gives -1 when nothing is selected; that is read as the first position, every
    // kind. A position beyond kKinds would throw from at.
    read.Kind = kKinds.at(static_cast<std::size_t>(std::max(0, kindCombo_->currentIndex())));
    // An open end is never wrong, and equal days are a range of one day. From 05.03 to 04.03 of
    // the same year is refused.
    const bool wrongRange = read.FromDay && read.ToDay && *read.FromDay > *read.ToDay;
    markWrong(fromDate_, wrongRange);
    if (wrongRange) {
        countLabel_->setText(ToQString(historyview::kWrongRangeText));
        return false;
    }
    filter_ = read;
    return true;
}

void HistoryWindow::filtersChanged()
{
    // Copied first, since readFilters overwrites filter_ and the comparison below needs the old
    // one.
    const historyview::ViewFilter before = filter_;
    if (!readFilters())
        return;
    // A changed filter goes back to the whole range: the chosen day may lie outside the new one.
    filter_.ChosenDay.reset();
    dayLabel_->hide();
    allDaysButton_->hide();
    if (filter_ == before && !before.ChosenDay)
        return;
    loadHistory();
}

void HistoryWindow::chooseDay(std::int64_t day)
{
    filter_.ChosenDay = day;
    dayLabel_->setText(QStringLiteral("День %1").arg(ToQString(historyview::DayText(day))));
    dayLabel_->show();
    allDaysButton_->show();
    // Only the table and the count narrow to the day. The chart is left as it is, so that another
    // day can be clicked on it.
    loadHistory(false);
}

void HistoryWindow::AllDaysClick()
{
    filter_.ChosenDay.reset();
    dayLabel_->hide();
    allDaysButton_->hide();
    // The chart was not narrowed when the day was chosen, so it needs no rebuilding here either.
    loadHistory(false);
}

// Lists the chosen site under filter_ in two queued tasks: the first page with the gaps, then the
// counts for the label and the chart. The table can thus appear before the counting is done. Each
// call takes a new generation number, and only results bearing the newest one reach the widgets.
void HistoryWindow::loadHistory(bool withChart)
{
    const std::uint64_t generation = ++generation_;
    // The number was raised all the same, so answers to earlier listings do not fill the emptied
    // panels.
    if (!site_) {
        model_->clear();
        chart_->setData({});
        countLabel_->clear();
        return;
    }
    // Taken out as values, because the tasks run on the store's thread while the window may go on
    // to another site or filter.
    const std::int64_t siteId = site_->Id;
    const history::HistoryFilter table = historyview::TableFilter(filter_);
    const history::HistoryFilter chart = historyview::ChartFilter(filter_);
    // A listing asked for before this one ends unread once this one is asked.
    auto latest = latest_;
    // This number is read on the store's thread, unlike generation_, which only the window's side
    // uses.
    latest->store(generation);
    countLabel_->setText(QStringLiteral("Записей: …"));
    thread_->run(
        [siteId, table, generation, latest](StoreSession& session) {
            FirstPage first;
            // With listings 7, 8 and 9 asked in quick succession, the tasks of 7 and 8 that have
            // not begun find 9 here and return without a query. The result handler compares again,
            // for a change made while the query ran or by openStore, which raises only
            // generation_.
            first.Stale = latest->load() != generation;
            if (first.Stale || !session.Store)
                return first;
            history::Transaction read(session.Store->connection(), history::Transaction::Kind::Read);
            // No last record means from the start; requestPage asks for the following pages with
            // the same filter and page size.
            first.Records = session.Store->recordPage(siteId, table, std::nullopt, HistoryTableModel::kPageRecords);
            first.Gaps = session.Store->gaps(siteId);
            read.commit();
            return first;
        },
        [this, table, generation](FirstPage first) {
            if (first.Stale || generation != generation_)
                return;
            // Copied before the gaps are moved into the row builder below: the chart's handler
            // needs them as well.
            gaps_ = first.Gaps;
            // Marks the table as answered, for dropUnansweredListing.
            tableGeneration_ = generation;
            model_->reset(generation, historyview::RowBuilder(std::move(first.Gaps), table), first.Records);
        });
    // The count and the chart from one grouped query: the records of each day by kind,
    // and those without a date. The gaps are the first page's (its task runs first).
    const historyview::ViewFilter filter = filter_;
    thread_->run(
        [siteId, chart, generation, latest](StoreSession& session) -> std::optional<ChartCounts> {
            // No value stands for a listing overtaken or a session without a store; the handler
            // then leaves the label and the chart alone.
            if (latest->load() != generation || !session.Store)
                return std::nullopt;
            history::Transaction read(session.Store->connection(), history::Transaction::Kind::Read);
            ChartCounts counts;
            counts.Days = session.Store->dayCounts(siteId, chart);
            // A filter by date leaves out the records without one, so the second query is spared.
            counts.Undated = chart.byDate() ? 0 : session.Store->countUndated(siteId, chart);
            read.commit();
            return counts;
        },
        [this, chart, filter, generation, withChart](std::optional<ChartCounts> counts) {
            if (!counts || generation != generation_)
                return;
            countGeneration_ = generation;
            recordCount_ = historyview::TableRecordCount(counts->Days, counts->Undated, filter);
            countLabel_->setText(
                QStringLiteral("Записей: %1").arg(QLocale().toString(static_cast<qlonglong>(recordCount_))));
            // Choosing a day and leaving it come here with withChart false: the count changes, the
            // chart does not.
            if (withChart)
                chart_->setData(historyview::BuildChart(counts->Days, gaps_, chart));
            // The counts come after the first page, so a receiver finds the table, the count and
            // the chart already set.
            emit siteShown();
        });
}

// Clears what still belongs to an earlier listing after a failure. With generation_ at 12, a table
// last answered for 11 is emptied, while one answered for 12 stays even if its count failed. A
// failure after both were answered, such as that of a later page, clears nothing.
void HistoryWindow::dropUnansweredListing()
{
    if (tableGeneration_ != generation_)
        model_->clear();
    if (countGeneration_ != generation_) {
        countLabel_->clear();
        chart_->setData({});
    }
}

void HistoryWindow::requestPage(std::uint64_t generation, const history::HistoryRecord& last)
{
    // While the number matches, site_ and filter_ are still those the table was listed with, so
    // the page can be asked for with them. Otherwise a newer listing has taken over and the
    // request is dropped.
    if (!site_ || generation != generation_)
        return;
    const std::int64_t siteId = site_->Id;
    const history::HistoryFilter table = historyview::TableFilter(filter_);
    thread_->run(
        [siteId, table, last](StoreSession& session) {
            // The model takes an empty page, like any short one, as the end of the listing and
            // asks no further.
            if (!session.Store)
                return std::vector<history::HistoryRecord>{};
            // The page continues after the last record the table holds, rather than at a counted
            // offset.
            return session.Store->recordPage(siteId, table, last, HistoryTableModel::kPageRecords);
        },
        [this, generation](std::vector<history::HistoryRecord> page) { model_->appendPage(generation, page); });
}

void HistoryWindow::spanGapRows(const QList<int>& rows)
{
    // A gap row becomes one cell across all columns. The numbers stay right because the model only
    // adds rows at its end until the next reset, which clears the spans.
    for (const int row : rows)
        table_->setSpan(row, 0, 1, static_cast<int>(historyview::kHistoryColumns));
}

QString HistoryWindow::siteName() const
{
    return site_ ? ToQString(site_->Name) : QString();
}

void HistoryWindow::dragEnterEvent(QDragEnterEvent* event)
{
    // An event not accepted here refuses the drop. Files are thus taken only while the add action
    // is on: the store can be written and no add is running.
    if (!addAction_->isEnabled() || !event->mimeData()->hasUrls())
        return;
    for (const QUrl& url : event->mimeData()->urls()) {
        // One address that is not a local file refuses the whole drag, so dropEvent can turn every
        // address into a path without checking again.
        if (!url.isLocalFile())
            return;
    }
    event->acceptProposedAction();
}

void HistoryWindow::dropEvent(QDropEvent* event)
{
    // The paths are copied out now, since the event and its data do not outlive this call; the
    // delayed add works on its own list.
    QStringList files;
    for (const QUrl& url : event->mimeData()->urls())
        files << url.toLocalFile();
    event->acceptProposedAction();
    // The add asks for its site in a dialog of its own, after the drop has ended.
    QTimer::singleShot(0, this, [this, files] { addReadouts(files); });
}

}  // namespace ortin
