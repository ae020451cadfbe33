// The report panel and its two compositions.
#include "tform_main.h"

#include "qt_text.h"
#include "report_text.h"
#include "ui_tform_main.h"

#include <string>
#include <string_view>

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
    // The report of what the table shows: the caption as shown, the header row and the
    // rows of the last view that filled the table.
    const std::string text = TableReportText(ui->Label1->text().toStdString(), tableRows_);
    showReport(ui->RichEdit1, ToQString(text));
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
    const std::string text = ReportText(report.Document, LineEnds::BetweenLines);
    const std::string_view caption = std::string_view(text).substr(0, report.Document.Caption.size());
    const std::string_view rest = std::string_view(text).substr(caption.size());
    showReport(ui->RichEdit1, ToQStringFromCorePath(caption) + ToQString(rest));
    reportArchive_ = tableArchive_;
}

}  // namespace ortin
