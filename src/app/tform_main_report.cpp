// The report panel and its two compositions.
#include "tform_main.h"

#include "qt_text.h"
#include "report_text.h"
#include "table_texts.h"
#include "ui_tform_main.h"


#include <span>

namespace ortin {

namespace {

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
    // The report of what the table shows: the caption, the header row and the rows of
    // the last view that filled the table (no header before the first).
    const RecordCells header = tableRows_ ? TableHeaderCells() : RecordCells{};
    const std::vector<RecordCells> rows =
        tableRows_ ? TableRowTexts(*tableRows_) : std::vector<RecordCells>{};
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
