#pragma once
// Printing a text box's whole text on the printer chosen in the print dialog. The
// failures of the printing system come back as a value; nothing here shows anything.

// Qt
#include <QString>

class QPrinter;
class QTextDocument;

namespace ortin {

enum class PrintFailure {
    None,
    PrinterNotValid,  // the chosen printer is not (or no longer) a printer of this system
    CannotStart,      // the printer would not start the job
    CannotFinish,     // a new page or the end of the job failed
    JobRefused,       // the print server did not take the job (e.g. not accepting jobs)
};

struct PrintOutcome {
    PrintFailure Failure = PrintFailure::None;

    bool ok() const { return Failure == PrintFailure::None; }
};

// The message of the standard error box for a failure; empty for None.
QString PrintFailureMessage(PrintFailure failure);

// Drops every page choice that the print dialog left on the printer: the page range
// (from-to, the print range) and the page range and page set handed to the print
// server as job options. The next job prints every page from the first.
void ClearPageChoice(QPrinter& printer);

// Prints the whole text of the document on the printer under the job title (the name of
// the job in the print queue, also the title of a PDF file), laid out as the document's
// box lays it out (its font, its tab stops, its line breaks), wrapped to the width of the
// printer's page inside 2 cm margins, page after page from the first whatever page
// choice the printer carried. An empty document prints one empty page. The document is
// not changed. The job is complete when this returns; the printing system spools it.
PrintOutcome PrintWholeDocument(const QTextDocument& document, QPrinter& printer,
                                const QString& jobTitle);

}  // namespace ortin
