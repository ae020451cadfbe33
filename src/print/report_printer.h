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

// What every printed page carries below the text.
struct PageFooter {
    // The archive's file name, at the left; none when empty.
    QString ArchiveName;
};

// Prints the whole text of the document on the printer under the job title (the name of
// the job in the print queue, also the title of a PDF file), in the document's font and
// line breaks with the report's tab stops (ReportTabs, measured for the printer), inside
// 2 cm margins, page after page from the first whatever page choice the printer carried.
// A line wider than the page wraps onto the next line, at a blank where it can, else
// inside the word: nothing is cut off. Every page carries a footer in a small font in the
// bottom margin: the footer's archive name at the left, "стр. N из M" at the right. An
// empty document prints one empty page (with its footer). The document is not changed.
// The job is complete when this returns; the printing system spools it.
PrintOutcome PrintWholeDocument(const QTextDocument& document, QPrinter& printer,
                                const QString& jobTitle, const PageFooter& footer = {});

}  // namespace ortin
