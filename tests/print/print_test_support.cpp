/*
 * Reads back what the printing tests printed: text, words, page sizes and titles from PDF files,
 * and job lists from CUPS. The PDF readers run poppler's tools through runTool and parse their
 * output, so a failed tool shows up as an empty result rather than an exception. TestPrintServer
 * takes its queues and folders from the environment once, at construction. A test notes
 * newestJobId before printing, passes that id to waitForJob or waitForJobs afterwards, and hands
 * the job it gets to printedJob.
 */
#include "print_test_support.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include <cups/cups.h>

#include <algorithm>

namespace ortin::test {

namespace {

constexpr int kToolTimeoutMs = 60000;
// The virtual printer writes its PDF a moment after the job is completed.
constexpr int kPdfTimeoutMs = 10000;

// Failure, including a timeout, comes back as a "<... failed: ...>" text instead of an empty
// string. Callers need no separate check, because their parsing finds no pages or fields in it.
QString runTool(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(kToolTimeoutMs) || process.exitCode() != 0)
        return QStringLiteral("<%1 failed: %2>").arg(program, QString::fromLocal8Bit(process.readAllStandardError()));
    return QString::fromUtf8(process.readAllStandardOutput());
}

QString withoutLigatures(QString text)
{
    // Runs from the end because a replacement can lengthen the text: U+FB03 becomes the three
    // letters "ffi", and the positions still to be visited must not shift. Normalising the whole
    // text instead would also change other characters, such as "№" into "No".
    for (qsizetype i = text.size() - 1; i >= 0; --i) {
        if (text[i].unicode() >= 0xFB00 && text[i].unicode() <= 0xFB06)
            text.replace(i, 1, QString(text[i]).normalized(QString::NormalizationForm_KC));
    }
    return text;
}

// A footer line: the archive's file name (if any) and "стр. N из M".
const QRegularExpression kFooterLine(QStringLiteral("^(?:(.+) )?стр\\. (\\d+) из (\\d+)$"));

}  // namespace

QStringList NormalisedLines(const QString& text)
{
    static const QRegularExpression space(QStringLiteral("\\s+"));
    QStringList lines;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        // Trimming comes after the blanks are merged, so a line of tabs alone ends up empty and is
        // dropped; "  a\t\tb " becomes "a b".
        const QString simple = withoutLigatures(line).replace(space, QStringLiteral(" ")).trimmed();
        if (!simple.isEmpty())
            lines << simple;
    }
    return lines;
}

PrintedText ReadPrintedPdf(const QString& path)
{
    // With -raw the text keeps the order in which it was drawn, which is what puts the footer last
    // on its page; "-" sends the output to stdout.
    const QString text = runTool(QStringLiteral("pdftotext"), {QStringLiteral("-raw"), path, QStringLiteral("-")});
    // pdftotext ends every page with a form feed; a page's footer is drawn last.
    PrintedText printed;
    QStringList pages = text.split(QLatin1Char('\f'));
    // Drops the piece after the last form feed: "a\fb\f" splits into "a", "b" and "", leaving two
    // pages. The failure text has no form feed, so it is the single piece removed and Pages
    // becomes 0.
    pages.removeLast();
    printed.Pages = static_cast<int>(pages.size());
    for (const QString& page : pages) {
        QStringList lines = NormalisedLines(page);
        // A page whose last line is no footer keeps that line as text, so Footers can be shorter
        // than Pages.
        if (!lines.isEmpty() && kFooterLine.match(lines.last()).hasMatch())
            printed.Footers << lines.takeLast();
        printed.Lines << lines;
    }
    return printed;
}

QList<PdfPage> ReadPdfWords(const QString& path)
{
    const QString html = runTool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), path, QStringLiteral("-")});
    static const QRegularExpression page(QStringLiteral("<page width=\"([\\d.]+)\" height=\"([\\d.]+)\">"));
    static const QRegularExpression word(QStringLiteral(
        "<word xMin=\"([\\d.-]+)\" yMin=\"([\\d.-]+)\" xMax=\"([\\d.-]+)\" yMax=\"([\\d.-]+)\">([^<]*)</word>"));
    QList<PdfPage> pages;
    for (const QString& chunk : html.split(QStringLiteral("</page>"))) {
        const QRegularExpressionMatch size = page.match(chunk);
        // Skips what follows the last closing page tag, and the failure text too.
        if (!size.hasMatch())
            continue;
        PdfPage pdfPage{QSizeF(size.captured(1).toDouble(), size.captured(2).toDouble()), {}};
        for (auto it = word.globalMatch(chunk); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            QString text = m.captured(5);
            // The ampersand is decoded last; otherwise "&amp;lt;", which stands for the literal
            // text "&lt;", would turn into "<".
            text.replace(QStringLiteral("&lt;"), QStringLiteral("<"))
                .replace(QStringLiteral("&gt;"), QStringLiteral(">"))
                .replace(QStringLiteral("&quot;"), QStringLiteral("\""))
                .replace(QStringLiteral("&amp;"), QStringLiteral("&"));
            pdfPage.Words.append({text, QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                                               QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()))});
        }
        pages.append(pdfPage);
    }
    return pages;
}

QSizeF PdfPageSize(const QString& path)
{
    const QString info = runTool(QStringLiteral("pdfinfo"), {path});
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("^Page size:\\s*([\\d.]+) x ([\\d.]+)"), QRegularExpression::MultilineOption)
            .match(info);
    return match.hasMatch() ? QSizeF(match.captured(1).toDouble(), match.captured(2).toDouble()) : QSizeF();
}

QString PdfTitle(const QString& path)
{
    const QString info = runTool(QStringLiteral("pdfinfo"), {path});
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("^Title:\\s*(.*)$"), QRegularExpression::MultilineOption).match(info);
    return match.hasMatch() ? match.captured(1).trimmed() : QString();
}

TestPrintServer::TestPrintServer()
    : unavailable_(qEnvironmentVariable("ORTIN_PRINT_SERVER_UNAVAILABLE"))
    , queue_(qgetenv("ORTIN_PRINT_QUEUE"))
    , otherQueue_(qgetenv("ORTIN_PRINT_OTHER_QUEUE"))
    , pdfDir_(qEnvironmentVariable("ORTIN_PRINT_PDF_DIR"))
    , spoolDir_(qEnvironmentVariable("ORTIN_PRINT_SPOOL_DIR"))
{
}

bool TestPrintServer::isSet() const
{
    return unavailable_.isEmpty() && !queue_.isEmpty() && !otherQueue_.isEmpty() && !pdfDir_.isEmpty()
           && !spoolDir_.isEmpty();
}

QList<ServerJob> TestPrintServer::jobs(const QByteArray& queue, bool completedOnly) const
{
    cups_job_t* list = nullptr;
    // The 0 asks for the jobs of all users. A negative count from a failed request skips the loop
    // and gives an empty list.
    const int count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &list, queue.constData(), 0,
                                   completedOnly ? CUPS_WHICHJOBS_COMPLETED : CUPS_WHICHJOBS_ALL);
    QList<ServerJob> jobs;
    for (int i = 0; i < count; ++i)
        jobs.append({list[i].id, QString::fromUtf8(list[i].title)});
    cupsFreeJobs(count, list);
    return jobs;
}

int TestPrintServer::newestJobId(const QByteArray& queue) const
{
    int newest = 0;
    // Counts unfinished jobs too, so a job still printing is not taken for a new one later.
    for (const ServerJob& job : jobs(queue, false))
        newest = std::max(newest, job.Id);
    return newest;
}

QList<ServerJob> TestPrintServer::waitForJobs(const QByteArray& queue, int afterId, int count) const
{
    QList<ServerJob> done;
    const auto completed = [&] {
        // The check runs repeatedly, so each poll starts afresh instead of adding the same jobs
        // twice; after a timeout the list holds what the last poll found.
        done.clear();
        for (const ServerJob& job : jobs(queue, true)) {
            if (job.Id > afterId)
                done.append(job);
        }
        return done.size() >= count;
    };
    if (!QTest::qWaitFor(completed, kPrintJobTimeoutMs))
        qWarning("only %d of %d jobs completed", static_cast<int>(done.size()), count);
    return done;
}

std::optional<ServerJob> TestPrintServer::waitForJob(int afterId) const
{
    const QList<ServerJob> done = waitForJobs(queue_, afterId);
    if (done.isEmpty())
        return std::nullopt;
    return *std::max_element(done.begin(), done.end(),
                             [](const ServerJob& a, const ServerJob& b) { return a.Id < b.Id; });
}

QString TestPrintServer::spooledDocument(const ServerJob& job) const
{
    // Job 42 gives "d00042-001", the job's first document.
    return QDir(spoolDir_).filePath(QStringLiteral("d%1-001").arg(job.Id, 5, 10, QLatin1Char('0')));
}

PrintedText TestPrintServer::printedJob(const ServerJob& job) const
{
    // The virtual printer names its file after the job: job_<id>-<title>.pdf. Its
    // conversion to PostScript and back (pdftocairo, then ghostscript) keeps every glyph
    // on the page but now and then loses the text mapping of a font subset, so the
    // text is read from the job's document as the server keeps it, and the pages from
    // what the printer made of it.
    const QDir dir(pdfDir_);
    // The dash after the id keeps job 1 from matching the file of job 12.
    const QStringList pattern{QStringLiteral("job_%1-*.pdf").arg(job.Id)};
    QStringList files;
    if (!QTest::qWaitFor([&] { files = dir.entryList(pattern, QDir::Files); return !files.isEmpty(); }, kPdfTimeoutMs))
        return {};
    const PrintedText onPaper = ReadPrintedPdf(dir.filePath(files.first()));
    PrintedText document = ReadPrintedPdf(spooledDocument(job));
    // Only the page count is taken from the printer's PDF; a mismatch returns no pages and no
    // lines.
    if (document.Pages != onPaper.Pages)
        return {};
    return document;
}

}  // namespace ortin::test
