// The main window: creation, the archive file choice, the block commands and the
// view routine.
#include "tform_main.h"

#include "archive_open_dialog.h"
#include "file_choice.h"
#include "message_boxes.h"
#include "qt_text.h"
#include "table_texts.h"
#include "typing_limit.h"
#include "ui_tform_main.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLocale>
#include <QScreen>
#include <QSignalBlocker>
#include <QStyle>
#include <QTableWidgetItem>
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

// The caption line's width follows its text.
void fitCaptionWidth(QLabel* label)
{
    const QSize hint = label->sizeHint();
    label->resize(hint.width(), std::max(kLabel1Height, hint.height()));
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

    fitCaptionWidth(ui->Label1);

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
    // Tab key taken by the box (see eventFilter).
    for (QPlainTextEdit* box : {ui->RichEdit1, ui->RichEdit2}) {
        keepSelectionVisible(box);
        box->installEventFilter(this);
    }

    new TypingLimitValidator(ui->Edit1, kEdit1TypingLimit);
    new TypingLimitValidator(ui->EditNVh, kEditNVhTypingLimit);

    ui->DateTimePicker2->setDisplayFormat(QLocale::system().dateFormat(QLocale::ShortFormat));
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
    if (selectionEventFilter(watched, event))
        return true;
    if (watched == ui->ClientArea && event->type() == QEvent::Resize) {
        ui->ToolBar1->resize(ui->ClientArea->width(), kToolBarHeight);
    } else if ((watched == ui->RichEdit1 || watched == ui->RichEdit2) && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool tab = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
        if (tab && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
            return true;  // a read-only box takes the Tab key and does nothing with it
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
        startDirectory = QFileInfo(QFile::decodeName(QByteArray::fromStdString(state_.ArchiveFileName))).path();
    for (;;) {
        ArchiveOpenDialog dialog(this, startDirectory);
        std::optional<std::string> returned;
        if (const std::optional<QString> path = dialog.choose())
            returned = QFile::encodeName(*path).toStdString();
        const FileChoice choice = DecideFileChoice(returned);
        if (choice.Outcome == FileChoice::Kind::Cancelled)
            showMessage(QStringLiteral("Файл архива не выбран"));
        state_.ArchiveFileName = choice.FileName;
        if (choice.FileExt)
            state_.ArchiveFileExt = *choice.FileExt;
        if (choice.Outcome != FileChoice::Kind::WrongExtension)
            return;
        ShowFileNameWarning();
        startDirectory = dialog.directory().absolutePath();
    }
}

void TForm_main::Button8Click()
{
    state_.EntryFilterMode = false;
    state_.BlocksBack = 1;
    Button1Click();
}

void TForm_main::Button9Click()
{
    state_.EntryFilterMode = false;
    state_.BlocksBack = static_cast<std::int32_t>(kRingRecords / kBlockRecords);
    Button1Click();
}

void TForm_main::Button6Click()
{
    state_.EntryFilterMode = false;
    state_.StepBack = true;
    Button1Click();
}

void TForm_main::Button5Click()
{
    state_.EntryFilterMode = false;
    state_.StepForward = true;
    Button1Click();
}

void TForm_main::Button1Click()
{
    applyView(RunView(state_));
}

void TForm_main::applyView(const ViewOutcome& outcome)
{
    if (outcome.Edit1Text)
        ui->Edit1->setText(ToQString(*outcome.Edit1Text));
    if (outcome.Caption) {
        // The caption holds the file name's native bytes between fixed UTF-8 texts.
        ui->Label1->setText(QFile::decodeName(QByteArray::fromStdString(*outcome.Caption)));
        fitCaptionWidth(ui->Label1);
    }
    if (outcome.EnableStepButtons) {
        ui->Button5->setEnabled(true);
        ui->Button6->setEnabled(true);
    }
    if (outcome.Rows)
        FillEventTable(*outcome.Rows);
    if (outcome.Message != ViewMessage::None)
        showMessage(ToQString(MessageText(outcome.Message)));
}

void TForm_main::FillEventTable(const std::vector<ArchiveRecord>& records)
{
    QTableWidget* grid = ui->StringGrid1;
    const RecordCells& header = TableHeaderCells();
    for (int column = 0; column < grid->columnCount(); ++column)
        grid->horizontalHeaderItem(column)->setText(ToQString(header.at(static_cast<std::size_t>(column))));

    const std::vector<RecordCells> rows = TableRowTexts(records);
    const auto rowCount = static_cast<int>(rows.size());
    const int columnCount = grid->columnCount();
    grid->setRowCount(rowCount);
    {
        // One change notice for the whole table instead of one per cell: a table of
        // 992 rows fills in a few milliseconds.
        QAbstractItemModel* model = grid->model();
        const QSignalBlocker oneNotice(model);
        for (int row = 0; row < rowCount; ++row) {
            const RecordCells& cells = rows[static_cast<std::size_t>(row)];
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
}

void TForm_main::showMessage(const QString& text)
{
    ShowPlainMessage(this, text);
}

}  // namespace ortin
