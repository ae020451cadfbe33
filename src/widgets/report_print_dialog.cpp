#include "report_print_dialog.h"

#include "message_boxes.h"
#include "print_choice.h"

// Qt
#include <QComboBox>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTimer>

// Std
#include <limits>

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

}  // namespace

PrintOutcome PrintThroughDialog(QWidget* parent, const QTextDocument& document, const QString& jobTitle,
                                QPrinter& printer, const PageFooter& footer)
{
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

}  // namespace ortin
