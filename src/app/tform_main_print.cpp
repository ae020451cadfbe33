// Printing the report, whole or the selected part.
#include "tform_main.h"

#include "message_boxes.h"
#include "print_choice.h"
#include "report_print_dialog.h"
#include "qt_text.h"
#include "report_printer.h"
#include "report_text.h"
#include "ui_tform_main.h"

// Qt
#include <QFileInfo>
#include <QPrinter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

// Std
#include <string>

namespace ortin {


void TForm_main::connectPrint()
{
    connect(ui->But5, &QPushButton::clicked, this, &TForm_main::But5Click);
}

void TForm_main::But5Click()
{
    if (!printer_)
        printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
    const PageFooter footer{QFileInfo(reportArchive_).fileName()};
    const QString selected = ui->RichEdit1->textCursor().selectedText();
    const PrintScope scope = ChoosePrintScope(selected.toStdString());
    QPlainTextEdit* printed = ui->RichEdit1;
    if (scope == PrintScope::Selection) {
        // The selection document, composed where the user sees it while it prints.
        printed = ui->RichEdit2;
        ui->RichEdit2->setVisible(true);
        ui->RichEdit2->clear();
        const QString headerLine =
            ui->RichEdit1->document()->findBlockByNumber(static_cast<int>(kReportHeaderLine)).text();
        const std::vector<std::string> entries = SelectionDocumentEntries(
            headerLine.toStdString(), selected.toStdString());
        for (const std::string& entry : entries)
            ui->RichEdit2->appendPlainText(QString::fromStdString(entry));
    }

    const PrintOutcome outcome =
        PrintThroughDialog(this, *printed->document(), ToQString(JobTitleFor(scope)), *printer_, footer);
    if (!outcome.ok()) {
        // A failure leaves the scratch box shown until the next selection print.
        ShowErrorBox(this, PrintFailureMessage(outcome.Failure));
        return;
    }
    if (scope == PrintScope::Selection)
        ui->RichEdit2->setVisible(false);
}

}  // namespace ortin
