// Printing the report, whole or the selected part.
#include "tform_main.h"

#include "message_boxes.h"
#include "print_choice.h"
#include "qt_text.h"
#include "report_printer.h"
#include "report_text.h"
#include "ui_tform_main.h"

// Qt
#include <QFileInfo>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

// Std
#include <limits>
#include <stdexcept>
#include <string>

namespace ortin {

namespace {

// Shown instead of the print dialog when it would offer nothing to print on.
const char* const kNoPrinterText = "Нет установленных принтеров";

// Shows the print dialog (printer, print to file, page range; no "selection" choice) on
// `printer`, which keeps what the dialog chose (printer or file, paper, orientation,
// copies) for the next print, and prints the whole document under the scope's job title
// there, each page with the footer. A cancelled dialog prints nothing. A failure of the
// printing system is thrown, for the standard error box.
void PrintThroughDialog(QWidget* parent, const QTextDocument& document, PrintScope scope, QPrinter& printer,
                        const PageFooter& footer)
{
    const QString jobTitle = ToQString(JobTitleFor(scope));
    // Also the name the dialog suggests for a PDF file.
    printer.setDocName(jobTitle);
    QPrintDialog dialog(&printer, parent);
    dialog.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintPageRange
                      | QAbstractPrintDialog::PrintShowPageSize
                      | QAbstractPrintDialog::PrintCollateCopies);
    // Any page numbers may be typed; the whole text is printed all the same.
    dialog.setMinMax(1, std::numeric_limits<int>::max());
    const int printers = static_cast<int>(QPrinterInfo::availablePrinterNames().size());
    if (!CanPrintAnywhere(printers, dialog.testOption(QAbstractPrintDialog::PrintToFile))) {
        ShowPlainMessage(parent, QString::fromUtf8(kNoPrinterText));
        return;
    }
    if (dialog.exec() != QDialog::Accepted)
        return;

    const PrintOutcome outcome = PrintWholeDocument(document, printer, jobTitle, footer);
    if (!outcome.ok())
        throw std::runtime_error(PrintFailureMessage(outcome.Failure).toStdString());
}

}  // namespace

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
    if (scope == PrintScope::WholeReport) {
        PrintThroughDialog(this, *ui->RichEdit1->document(), scope, *printer_, footer);
        return;
    }

    // The selection document, composed where the user sees it while it prints.
    ui->RichEdit2->setVisible(true);
    ui->RichEdit2->clear();
    const QString headerLine =
        ui->RichEdit1->document()->findBlockByNumber(static_cast<int>(kReportHeaderLine)).text();
    const std::vector<std::string> entries = SelectionDocumentEntries(
        headerLine.toStdString(), ui->RichEdit1->textCursor().selectedText().toStdString());
    for (const std::string& entry : entries)
        ui->RichEdit2->appendPlainText(QString::fromStdString(entry));

    // A failure leaves the scratch box shown until the next selection print.
    PrintThroughDialog(this, *ui->RichEdit2->document(), scope, *printer_, footer);
    ui->RichEdit2->setVisible(false);
}

}  // namespace ortin
