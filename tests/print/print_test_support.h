#pragma once
// Reading back what a printing test printed, as a person at the printer would see it:
// the jobs of the private test print server (print_server_start.sh; the test runs under
// with_print_server.sh) with their titles, and the text, words and pages of a printed
// PDF (poppler's pdftotext and pdfinfo). For any window's printing tests.

#include <QByteArray>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <optional>

namespace ortin::test {

// Long enough for the filters of the virtual printer to turn a large report into PDF.
inline constexpr int kPrintJobTimeoutMs = 120000;

// A job as the print server lists it.
struct ServerJob {
    int Id = 0;
    QString Title;
};

// The printed text: pdftotext's lines with every run of blanks and tabs made one blank
// (a printed tab is only a distance), empty lines left out, without the pages' footers;
// the footers ("name стр. N из M", the last line of a page), one per page as printed;
// and the number of pages. Nothing read (no pages) when the file could not be read.
struct PrintedText {
    QStringList Lines;
    QStringList Footers;
    int Pages = 0;
};

// A text's lines as PrintedText holds printed lines: blanks and tabs made one blank,
// trimmed, empty lines left out, ligatures (U+FB00..U+FB06, as pdftotext gives letter
// pairs such as "fl") as their letters.
QStringList NormalisedLines(const QString& text);

PrintedText ReadPrintedPdf(const QString& path);

// The words of a PDF's pages with their boxes in points, as pdftotext places them.
struct PdfWord {
    QString Text;
    QRectF Box;
};
struct PdfPage {
    QSizeF Size;
    QList<PdfWord> Words;
};
QList<PdfPage> ReadPdfWords(const QString& path);

// The size of a PDF's first page in points (empty when unreadable), and its title.
QSizeF PdfPageSize(const QString& path);
QString PdfTitle(const QString& path);

// The test print server of with_print_server.sh, as its environment describes it.
class TestPrintServer {
public:
    // Reads the environment: the queues and the folders of the server.
    TestPrintServer();

    // Why the server could not be started (print_server_start.sh says so: it needs
    // root), or empty.
    QString unavailable() const { return unavailable_; }
    // True when the test runs under with_print_server.sh with a started server.
    bool isSet() const;

    // The default printer's queue and a second printer's, both virtual PDF printers.
    const QByteArray& queue() const { return queue_; }
    const QByteArray& otherQueue() const { return otherQueue_; }

    // The jobs of `queue`, all or only the completed ones.
    QList<ServerJob> jobs(const QByteArray& queue, bool completedOnly) const;
    // The highest job id of `queue`; 0 when it has had none.
    int newestJobId(const QByteArray& queue) const;
    // Waits until the server has completed `count` jobs of `queue` with ids above
    // `afterId` (kPrintJobTimeoutMs at most); those completed by then.
    QList<ServerJob> waitForJobs(const QByteArray& queue, int afterId, int count = 1) const;
    // The newest completed job of queue() after `afterId`, once there is one.
    std::optional<ServerJob> waitForJob(int afterId) const;

    // The document of a job as the server keeps it (what the program sent).
    QString spooledDocument(const ServerJob& job) const;
    // The printed text of a job, read from its spooled document once the virtual
    // printer has made its PDF of the same number of pages; nothing read otherwise.
    PrintedText printedJob(const ServerJob& job) const;

private:
    QString unavailable_;
    QByteArray queue_;
    QByteArray otherQueue_;
    QString pdfDir_;
    QString spoolDir_;
};

}  // namespace ortin::test
