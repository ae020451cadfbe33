#pragma once
// Answering Qt's print dialog (and the printer's properties dialog it opens) as a
// user does, as steps of a ModalAnswerer: a printer, a page range, copies, landscape
// pages, printing to a PDF file, or cancelling.

#include "modal_answerer.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace ortin::test {

// How the print dialog is answered.
struct PrintDialogAnswer {
    enum class Kind { Printer, File, Cancel, AsShown };
    Kind Choice = Kind::Printer;
    QString Printer;         // Printer: the queue to choose
    QString FileName;        // File: where the PDF goes
    int FromPage = 0;        // Printer: a page range "from ... to" when not 0
    int ToPage = 0;
    bool Landscape = false;  // Printer or File: landscape pages, in the printer's properties
    int Copies = 0;          // Printer or File: the number of copies when not 0

    // Confirms the dialog as it opens, changing nothing.
    static PrintDialogAnswer asShown();
    static PrintDialogAnswer onPrinter(const QByteArray& queue);
    static PrintDialogAnswer toFile(const QString& fileName);
    static PrintDialogAnswer cancelled();
};

// What the print dialog offered when it was answered.
struct PrintDialogSeen {
    bool PrintDialog = false;  // it was a print dialog
    bool SelectionOffered = true;
    bool PrintToFileOffered = false;
    QStringList Printers;
    bool WatchedVisible = false;  // the step's watched widget was visible meanwhile
    QString RangeChosen;          // the range the dialog took, "from-to"
    QString PrinterShown;         // the printer the dialog offered first
    int CopiesShown = 0;
};

// Answers the print dialog as `answer` says, recording what it offered in `seen` (may be
// null) and whether `watched` (may be null) was visible while it was shown. With
// Landscape the printer's properties dialog opens over it: answer that with
// AnswerPropertiesLandscape as the next step. Any other widget is closed, `seen` left
// as it was.
ModalAnswerer::Step AnswerPrintDialog(const PrintDialogAnswer& answer, PrintDialogSeen* seen = nullptr,
                                      const QWidget* watched = nullptr);

// Answers the printer's properties dialog: landscape pages, then OK.
ModalAnswerer::Step AnswerPropertiesLandscape();

}  // namespace ortin::test
