// Printing the report, whole or the selected part.
#include "tform_main.h"

#include "message_boxes.h"
#include "print_choice.h"
#include "qt_text.h"
#include "report_printer.h"
#include "report_text.h"
#include "ui_tform_main.h"

// Qt
#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>

// Std
#include <limits>
#include <string>

namespace ortin {

namespace {

// Shown instead of the print dialog when it would offer nothing to print on.
const char* const kNoPrinterText = "Нет установленных принтеров";

// Qt's dialog opens on the system's default printer when the printer last printed to a
// PDF file (it turns the printer back to the native format as it is made): it is offered
// printing to that file again, the last entry of its list of printers (which the dialog
// adds as it is shown).
void offerFile(QPrintDialog& dialog, const QString& file)
{
    auto* printers = dialog.findChild<QComboBox*>(QStringLiteral("printers"));
    auto* fileName = dialog.findChild<QLineEdit*>(QStringLiteral("filename"));
    if (printers == nullptr || fileName == nullptr || printers->count() == 0)
        return;
    printers->setCurrentIndex(printers->count() - 1);
    fileName->setText(file);
}

// Shows the print dialog (printer, print to file, page range; no "selection" choice) on
// `printer`, which keeps what the dialog chose (printer or file, paper, orientation,
// copies) for the next print, and prints the whole document under the scope's job title
// there, each page with the footer. A cancelled dialog prints nothing and succeeds; a
// failure of the printing system is returned.
PrintOutcome PrintThroughDialog(QWidget* parent, const QTextDocument& document, PrintScope scope, QPrinter& printer,
                        const PageFooter& footer)
{
    const QString jobTitle = ToQString(JobTitleFor(scope));
    // Also the name the dialog suggests for a PDF file.
    printer.setDocName(jobTitle);
    const bool toFile = printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty();
    const QString lastFile = printer.outputFileName();
    QPrintDialog dialog(&printer, parent);
    dialog.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintPageRange
                      | QAbstractPrintDialog::PrintShowPageSize
                      | QAbstractPrintDialog::PrintCollateCopies);
    // Any page numbers may be typed; the whole text is printed all the same.
    dialog.setMinMax(1, std::numeric_limits<int>::max());
    const int printers = static_cast<int>(QPrinterInfo::availablePrinterNames().size());
    if (!CanPrintAnywhere(printers, dialog.testOption(QAbstractPrintDialog::PrintToFile))) {
        ShowPlainMessage(parent, QString::fromUtf8(kNoPrinterText));
        return {};
    }
    if (toFile)
        QTimer::singleShot(0, &dialog, [&dialog, lastFile] { offerFile(dialog, lastFile); });
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return PrintWholeDocument(document, printer, jobTitle, footer);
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

    const PrintOutcome outcome = PrintThroughDialog(this, *printed->document(), scope, *printer_, footer);
    if (!outcome.ok()) {
        // A failure leaves the scratch box shown until the next selection print.
        ShowErrorBox(this, PrintFailureMessage(outcome.Failure));
        return;
    }
    if (scope == PrintScope::Selection)
        ui->RichEdit2->setVisible(false);
}

}  // namespace ortin
