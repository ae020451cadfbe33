#pragma once
// Printing a report through Qt's print dialog, the same way for every window: the
// dialog on the printer kept from the print before (a PDF file too), then the whole
// document printed with the footer.

#include "report_printer.h"

#include <QString>

class QPrinter;
class QTextDocument;
class QWidget;

namespace ortin {

// Shows the print dialog (printer, print to file, page range; no "selection" choice) on
// `printer`, which keeps what the dialog chose (printer or file, paper, orientation,
// copies) for the next print, and prints the whole document under `jobTitle` there,
// each page with the footer. With neither a printer nor printing to a file, says so in
// a plain message box and prints nothing. A cancelled dialog prints nothing and
// succeeds; a failure of the printing system is returned.
PrintOutcome PrintThroughDialog(QWidget* parent, const QTextDocument& document, const QString& jobTitle,
                                QPrinter& printer, const PageFooter& footer);

}  // namespace ortin
