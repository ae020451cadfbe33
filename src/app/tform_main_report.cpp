// The report panel and its two compositions.
#include "tform_main.h"

#include "qt_text.h"
#include "report_text.h"
#include "ui_tform_main.h"

#include <QFile>
#include <QTableWidgetItem>

#include <algorithm>
#include <span>

namespace ortin {

namespace {

std::string cellText(const QTableWidgetItem* item)
{
    return item != nullptr ? item->text().toStdString() : std::string();
}

// The report box takes the whole text at once, so it lays the text out once rather
// than once per line.
void showReport(QPlainTextEdit* box, const QString& text)
{
    box->setPlainText(text);
}

}  // namespace

void TForm_main::connectReport()
{
    connect(ui->APrint, &QAction::triggered, this, &TForm_main::ToolButton6Click);
    connect(ui->But1, &QPushButton::clicked, this, &TForm_main::But1Click);
    connect(ui->But3, &QPushButton::clicked, this, &TForm_main::But3Click);
}

void TForm_main::ToolButton6Click()
{
    ui->GroupBoxPrint->setVisible(true);
}

void TForm_main::But1Click()
{
    // The report of what the table shows: its header row and data rows 1..RowsShown
    // (widget rows 0..RowsShown - 1 below the header), read back from the cells.
    const QTableWidget* grid = ui->StringGrid1;
    RecordCells header;
    for (std::size_t column = 0; column < header.size(); ++column)
        header[column] = cellText(grid->horizontalHeaderItem(static_cast<int>(column)));

    const std::int32_t rowsShown = state_.RowsShown;
    std::vector<RecordCells> rows(static_cast<std::size_t>(std::max(rowsShown, 0)));
    for (std::size_t row = 0; row < rows.size(); ++row) {
        for (std::size_t column = 0; column < kCellCount; ++column)
            rows[row][column] = cellText(grid->item(static_cast<int>(row), static_cast<int>(column)));
    }

    const auto lines = TableReportLines(ui->Label1->text().toStdString(), header, rows);
    showReport(ui->RichEdit1, QString::fromStdString(JoinReportLines(lines)));
    reportArchive_ = tableArchive_;
}

void TForm_main::But3Click()
{
    const WholeArchiveReport report = ComposeWholeArchiveReport(state_, FileViewStep());
    if (report.LastShownView)
        applyView(*report.LastShownView);
    if (!report.complete()) {
        // The report box keeps the report it had.
        showMessage(ToQString(MessageText(report.Failure)));
        return;
    }
    // The caption line holds the file name's native bytes, decoded as the caption is.
    const std::vector<std::string> reportLines = ReportLines(report.Document);
    const std::span<const std::string> lines(reportLines);
    QString text = ToQStringFromCorePath(lines.front());
    text += QLatin1Char('\n');
    text += QString::fromStdString(JoinReportLines(lines.subspan(1)));
    showReport(ui->RichEdit1, text);
    reportArchive_ = tableArchive_;
}

}  // namespace ortin
