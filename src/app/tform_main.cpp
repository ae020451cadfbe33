// The main window: creation, the archive file choice, the block commands and the
// view routine.
#include "tform_main.h"

#include "archive_open_dialog.h"
#include "caption_label.h"
#include "file_choice.h"
#include "message_boxes.h"
#include "qt_text.h"
#include "report_layout.h"
#include "shown_path.h"
#include "table_texts.h"
#include "typing_limit.h"
#include "ui_tform_main.h"
#include "view_commands.h"

#include <QCalendarWidget>
#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFont>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QLocale>
#include <QPrinter>
#include <QRegularExpression>
#include <QResizeEvent>
#include <QScreen>
#include <QSignalBlocker>
#include <QStyle>
#include <QTableWidgetItem>
#include <QTextOption>
#include <QToolButton>

#include <algorithm>
#include <array>

namespace ortin {

namespace {

constexpr int kClientWidth = 856;
constexpr int kClientHeight = 611;  // below the menu bar
constexpr int kToolBarHeight = 29;
constexpr QSize kToolButtonSize(23, 22);
constexpr int kToolSeparatorWidth = 33;
constexpr int kEdit1TypingLimit = 2;
constexpr int kEditNVhTypingLimit = 3;
constexpr int kTableRowHeight = 24;
constexpr std::array kTableColumnWidths{110, 83, 100, 106};
constexpr int kLabel1Height = 13;
// Room kept free to the right of the caption line, inside the client area.
constexpr int kCaptionRightMargin = 8;
// The date picker shows the date in the Russian short form, four-digit year.
constexpr const char* kPickerDateFormat = "dd.MM.yyyy";

// A report box keeps its selection visible when another control has the focus.
void keepSelectionVisible(QWidget* box)
{
    QPalette palette = box->palette();
    palette.setColor(QPalette::Inactive, QPalette::Highlight, palette.color(QPalette::Active, QPalette::Highlight));
    palette.setColor(QPalette::Inactive, QPalette::HighlightedText,
                     palette.color(QPalette::Active, QPalette::HighlightedText));
    box->setPalette(palette);
}

// A menu entry shows its command's caption, picture and shortcut and runs the command.
void bindMenuEntry(QAction* entry, QAction* command)
{
    QObject::connect(entry, &QAction::triggered, command, [command] { command->trigger(); });
    QObject::connect(command, &QAction::changed, entry, [entry, command] {
        entry->setEnabled(command->isEnabled());
        entry->setVisible(command->isVisible());
    });
}

// The caption line's width follows its text, up to the right edge of the client area
// (beyond it the label shortens the path).
void fitCaptionWidth(QLabel* label, int clientWidth)
{
    const int room = std::max(0, clientWidth - label->x() - kCaptionRightMargin);
    label->resize(std::min(label->sizeHint().width(), room), label->height());
}

// The caption's text rows end above the table, so that nothing covers its lowest
// pixels (underscores, descenders): the label is as high as its font's line and
// stands right above the table, below the tool bar; a font too high for the room
// between them moves the table down.
void placeCaptionAboveTable(QLabel* label, QWidget* table)
{
    const int height = std::max(kLabel1Height, label->sizeHint().height());
    const int top = std::max(kToolBarHeight, table->y() - height);
    label->setGeometry(label->x(), top, label->width(), height);
    if (top + height > table->y())
        table->move(table->x(), top + height);
}

// The date picker as wide as its widest date needs beside its drop-down button (it
// keeps its width where that is enough). The room the button and frames take is
// measured on the picker itself.
void fitPickerToDate(QDateEdit* picker)
{
    auto* field = picker->findChild<QLineEdit*>();
    if (field == nullptr)
        return;
    picker->ensurePolished();
    QResizeEvent laidOut(picker->size(), picker->size());
    QCoreApplication::sendEvent(picker, &laidOut);  // places the text field for this size
    const int decoration = picker->width() - field->width();
    const QFontMetrics metrics(field->font());
    int widestDate = 0;
    for (char digit = '0'; digit <= '9'; ++digit) {
        const QString date = QDate(2000, 1, 1).toString(QString::fromLatin1(kPickerDateFormat)).replace(
            QRegularExpression(QStringLiteral("\\d")), QString(QLatin1Char(digit)));
        widestDate = std::max(widestDate, metrics.horizontalAdvance(date));
    }
    // The field's own text margins and its cursor.
    constexpr int kFieldTextRoom = 6;
    picker->resize(std::max(picker->width(), decoration + widestDate + kFieldTextRoom), picker->height());
}

// Where the archive's path lies in a caption: right after "Архив: файл ". None (0, 0)
// in a caption without it.
std::pair<qsizetype, qsizetype> pathInCaption(const QString& caption, const QString& path)
{
    const QString prefix = ToQString(PlainCaption(std::string()));
    if (path.isEmpty() || !caption.startsWith(prefix) || caption.mid(prefix.size(), path.size()) != path)
        return {0, 0};
    return {prefix.size(), path.size()};
}

}  // namespace

TForm_main::TForm_main(QWidget* parent)
    : QMainWindow(parent)
    , ui(std::make_unique<Ui::TForm_main>())
{
    ui->setupUi(this);
    setupControls();
    FormCreate();
    connectBrowsing();
    connectSelection();
    connectReport();
    connectPrint();
    connectControlKeys();
}

TForm_main::~TForm_main() = default;

void TForm_main::setupControls()
{
    // The client area keeps its size; a smaller window scrolls it. Only the tool bar
    // follows the window's width.
    ui->ClientArea->installEventFilter(this);
    resize(kClientWidth, menuBar()->sizeHint().height() + kClientHeight);
    if (const QScreen* desktop = screen())
        setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size(), desktop->availableGeometry()));

    placeCaptionAboveTable(ui->Label1, ui->StringGrid1);
    fitCaptionWidth(ui->Label1, ui->ClientArea->width());

    // Tool bar: the two commands' buttons and a separator, named as in the window's
    // description so that they can be found.
    ui->ToolBar1->setFixedHeight(kToolBarHeight);
    const auto nameToolButton = [this](QAction* action, const char* name) {
        QWidget* button = ui->ToolBar1->widgetForAction(action);
        button->setObjectName(QString::fromLatin1(name));
        button->setFixedSize(kToolButtonSize);
        return button;
    };
    nameToolButton(ui->AOpenFile, "ToolButton7");
    QWidget* printButton = nameToolButton(ui->APrint, "ToolButton6");
    const auto printButtonTip = [printButton] { printButton->setToolTip(QStringLiteral("Документирование архива")); };
    printButtonTip();
    connect(ui->APrint, &QAction::changed, printButton, printButtonTip);
    const QList<QAction*> toolActions = ui->ToolBar1->actions();
    if (!toolActions.isEmpty() && toolActions.last()->isSeparator()) {
        QWidget* separator = ui->ToolBar1->widgetForAction(toolActions.last());
        separator->setObjectName(QStringLiteral("ToolButton8"));
        separator->setFixedWidth(kToolSeparatorWidth);
    }
    // The shortcuts work whichever control has the focus.
    addAction(ui->AOpenFile);
    addAction(ui->APrint);
    bindMenuEntry(ui->N1, ui->AOpenFile);
    bindMenuEntry(ui->PrintF, ui->APrint);

    // Event table: the header row is the table's header, empty until the first view.
    QTableWidget* grid = ui->StringGrid1;
    for (int column = 0; column < grid->columnCount(); ++column) {
        grid->setHorizontalHeaderItem(column, new QTableWidgetItem(QString()));
        grid->setColumnWidth(column, kTableColumnWidths.at(static_cast<std::size_t>(column)));
    }
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    grid->horizontalHeader()->setFixedHeight(kTableRowHeight);
    grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid->verticalHeader()->setDefaultSectionSize(kTableRowHeight);
    QPalette gridPalette = grid->palette();
    gridPalette.setColor(QPalette::Base, Qt::white);
    grid->setPalette(gridPalette);

    // Report boxes: read-only, selectable, the selection visible without the focus, the
    // Tab key taken by the box, Ctrl+Tab leaving it (tform_main_keys.cpp).
    // The columns of the report start at the same places in every line, whatever the
    // cells hold. Both boxes show the report in one font: its tab stops are measured once.
    const QFont reportFont = ui->RichEdit1->font();
    const QList<QTextOption::Tab> reportTabs = ReportTabs(reportFont);
    for (QPlainTextEdit* box : {ui->RichEdit1, ui->RichEdit2}) {
        keepSelectionVisible(box);
        QTextOption option = box->document()->defaultTextOption();
        option.setTabs(box->font() == reportFont ? reportTabs : ReportTabs(box->font()));
        box->document()->setDefaultTextOption(option);
        box->installEventFilter(this);
    }

    new TypingLimitValidator(ui->Edit1, kEdit1TypingLimit);
    new TypingLimitValidator(ui->EditNVh, kEditNVhTypingLimit);

    // The date picker and its calendar in Russian whatever the system's language; the
    // picker as wide as its whole date needs.
    QDateEdit* picker = ui->DateTimePicker2;
    const QLocale russian(QLocale::Russian, QLocale::Russia);
    picker->setLocale(russian);
    picker->setDisplayFormat(QString::fromLatin1(kPickerDateFormat));
    if (QCalendarWidget* calendar = picker->calendarWidget())
        calendar->setLocale(russian);
    fitPickerToDate(picker);
}

void TForm_main::connectBrowsing()
{
    connect(ui->AOpenFile, &QAction::triggered, this, &TForm_main::OpenFileClick);
    connect(ui->Button8, &QPushButton::clicked, this, &TForm_main::Button8Click);
    connect(ui->Button9, &QPushButton::clicked, this, &TForm_main::Button9Click);
    connect(ui->Button6, &QPushButton::clicked, this, &TForm_main::Button6Click);
    connect(ui->Button5, &QPushButton::clicked, this, &TForm_main::Button5Click);
}

bool TForm_main::eventFilter(QObject* watched, QEvent* event)
{
    if (controlKeyFilter(watched, event) || selectionEventFilter(watched, event))
        return true;
    if (watched == ui->ClientArea && event->type() == QEvent::Resize) {
        ui->ToolBar1->resize(ui->ClientArea->width(), kToolBarHeight);
        fitCaptionWidth(ui->Label1, ui->ClientArea->width());
    }
    return QMainWindow::eventFilter(watched, event);
}

void TForm_main::FormCreate()
{
    // Not a user's choice of date: the date selection must not react to it.
    const QSignalBlocker quiet(ui->DateTimePicker2);
    ui->DateTimePicker2->setDate(QDate::currentDate());
}

void TForm_main::OpenFileClick()
{
    // The dialog opens where the last chosen archive lies, else in the current directory.
    QString startDirectory = QDir::currentPath();
    if (!state_.ArchiveFileName.empty())
        startDirectory = QFileInfo(ToQStringFromCorePath(state_.ArchiveFileName)).path();
    for (;;) {
        ArchiveOpenDialog dialog(this, startDirectory);
        std::optional<std::string> returned;
        if (const std::optional<QString> path = dialog.choose())
            returned = CorePathOf(*path);
        const FileChoice choice = DecideFileChoice(returned);
        if (choice.Outcome == FileChoice::Kind::Cancelled)
            showMessage(QStringLiteral("Файл архива не выбран"));
        state_.ArchiveFileName = choice.FileName;
        if (choice.Outcome != FileChoice::Kind::WrongExtension)
            return;
        ShowFileNameWarning();
        startDirectory = dialog.directory().absolutePath();
    }
}

void TForm_main::Button8Click()
{
    SetBlockView(state_, 1);
    Button1Click();
}

void TForm_main::Button9Click()
{
    SetBlockView(state_, kBlockCount);
    Button1Click();
}

void TForm_main::Button6Click()
{
    SetStepBack(state_);
    Button1Click();
}

void TForm_main::Button5Click()
{
    SetStepForward(state_);
    Button1Click();
}

void TForm_main::Button1Click()
{
    applyView(RunView(state_));
    emit viewRan();
}

void TForm_main::applyView(const ViewOutcome& outcome)
{
    if (outcome.Edit1Text)
        ui->Edit1->setText(ToQString(*outcome.Edit1Text));
    if (outcome.Caption) {
        // The caption holds the file name's native bytes between fixed UTF-8 texts.
        const QString caption = ToQStringFromCorePath(*outcome.Caption);
        const auto [pathStart, pathLength] = pathInCaption(caption, shownArchiveName());
        ui->Label1->setCaption(caption, pathStart, pathLength);
        fitCaptionWidth(ui->Label1, ui->ClientArea->width());
    }
    if (outcome.Rows)
        tableArchive_ = shownArchiveName();
    if (outcome.EnableStepButtons) {
        ui->Button5->setEnabled(true);
        ui->Button6->setEnabled(true);
    }
    if (outcome.Rows)
        FillEventTable(*outcome.Rows);
    if (outcome.Message != ViewMessage::None)
        showMessage(ToQString(MessageText(outcome.Message)));
}

void TForm_main::FillEventTable(const std::vector<RecordRow>& rows)
{
    QTableWidget* grid = ui->StringGrid1;
    const RecordCells& header = TableHeaderCells();
    for (int column = 0; column < grid->columnCount(); ++column)
        grid->horizontalHeaderItem(column)->setText(ToQString(header.at(static_cast<std::size_t>(column))));

    const std::vector<RecordCells> texts = TableRowTexts(rows);
    const auto rowCount = static_cast<int>(texts.size());
    const int columnCount = grid->columnCount();
    grid->setRowCount(rowCount);
    {
        // One change notice for the whole table instead of one per cell: a table of
        // 992 rows fills in a few milliseconds.
        QAbstractItemModel* model = grid->model();
        const QSignalBlocker oneNotice(model);
        for (int row = 0; row < rowCount; ++row) {
            const RecordCells& cells = texts[static_cast<std::size_t>(row)];
            for (int column = 0; column < columnCount; ++column) {
                const QString text = ToQString(cells.at(static_cast<std::size_t>(column)));
                if (QTableWidgetItem* item = grid->item(row, column))
                    item->setText(text);
                else
                    grid->setItem(row, column, new QTableWidgetItem(text));
            }
        }
    }
    if (rowCount > 0)
        emit grid->model()->dataChanged(grid->model()->index(0, 0), grid->model()->index(rowCount - 1, columnCount - 1));
    state_.RowsShown = rowCount;
    tableRows_ = rows;
}

QString TForm_main::shownArchiveName() const
{
    return ToQStringFromCorePath(ShownPath(state_.ArchiveFileName));
}

void TForm_main::showMessage(const QString& text)
{
    ShowPlainMessage(this, text);
}

}  // namespace ortin
