#include "report_printer.h"

#include "report_layout.h"

// Qt
#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QPrintEngine>
#include <QPrinter>
#include <QFontMetricsF>
#include <QStringList>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextFrameFormat>

#ifndef _WIN32
// CUPS
#include <cups/cups.h>
#endif

// Std
#include <memory>

namespace ortin {

namespace {

// The print engine property under which Qt's CUPS engine keeps the job options as a
// list of name, value, name, value... (Qt's QCUPSSupport uses the same key).
constexpr auto kCupsJobOptions = QPrintEngine::PrintEnginePropertyKey(0xfe00);

// Job options that would make the print server print only some of the pages.
bool isPageChoiceOption(const QString& name)
{
    return name == QLatin1String("page-ranges") || name == QLatin1String("page-set");
}

constexpr qreal kMarginInches = 2.0 / 2.54;
// The footer: a small font, its line a third of the way down the bottom margin.
constexpr qreal kFooterPointSize = 7.0;
constexpr qreal kFooterDrop = 1.0 / 3.0;

// "стр. N из M".
QString pageNumberText(int page, int pages)
{
    return QStringLiteral("стр. %1 из %2").arg(page).arg(pages);
}

// The footer of a page in the bottom margin below the text: the archive's file name at
// the left (shortened in its middle when it would reach the page number), the page
// number at the right.
void drawFooter(QPainter& painter, const QPrinter& printer, const QFont& textFont, const PageFooter& footer,
                int page, int pages)
{
    QFont font = textFont;
    font.setPointSizeF(kFooterPointSize);
    painter.setFont(font);
    painter.setPen(Qt::black);
    const QFontMetricsF metrics(font, &printer);
    const qreal margin = kMarginInches * printer.logicalDpiY();
    const QRectF line(margin, printer.height() - margin + margin * kFooterDrop, printer.width() - 2 * margin,
                      metrics.height());
    const QString number = pageNumberText(page, pages);
    const qreal nameRoom = line.width() - metrics.horizontalAdvance(number) - metrics.horizontalAdvance(QStringLiteral("    "));
    if (!footer.ArchiveName.isEmpty() && nameRoom > 0)
        painter.drawText(line, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                         metrics.elidedText(footer.ArchiveName, Qt::ElideMiddle, nameRoom));
    painter.drawText(line, Qt::AlignRight | Qt::AlignTop | Qt::TextSingleLine, number);
}

#ifndef _WIN32
bool printsThroughServer(const QPrinter& printer)
{
    return printer.outputFormat() == QPrinter::NativeFormat && printer.outputFileName().isEmpty();
}
#endif

}  // namespace

QString PrintFailureMessage(PrintFailure failure)
{
    switch (failure) {
    case PrintFailure::None:
        return {};
    case PrintFailure::PrinterNotValid:
        return QStringLiteral("Выбранный принтер недоступен");
    case PrintFailure::CannotStart:
        return QStringLiteral("Не удалось начать печать");
    case PrintFailure::CannotFinish:
        return QStringLiteral("Не удалось завершить печать");
    case PrintFailure::JobRefused:
        return QStringLiteral("Система печати не приняла задание");
    }
    return {};
}

void ClearPageChoice(QPrinter& printer)
{
    printer.setPrintRange(QPrinter::AllPages);
    printer.setFromTo(0, 0);

    QPrintEngine* engine = printer.printEngine();
    if (!engine)
        return;
    const QVariant options = engine->property(kCupsJobOptions);
    if (!options.isValid())
        return;
    const QStringList pairs = options.toStringList();
    QStringList kept;
    for (qsizetype i = 0; i + 1 < pairs.size(); i += 2) {
        if (isPageChoiceOption(pairs.at(i)))
            continue;
        kept << pairs.at(i) << pairs.at(i + 1);
    }
    if (kept.size() != pairs.size())
        engine->setProperty(kCupsJobOptions, kept);
}

PrintOutcome PrintWholeDocument(const QTextDocument& document, QPrinter& printer,
                                const QString& jobTitle, const PageFooter& footer)
{
    if (!printer.isValid())
        return {PrintFailure::PrinterNotValid};

    ClearPageChoice(printer);
    printer.setDocName(jobTitle);

    QPainter painter;
    if (!painter.begin(&printer))
        return {PrintFailure::CannotStart};

    // A copy laid out for the printer, so that the box keeps its own layout. The copy
    // keeps the default font of the original; its lines wrap at the page's width (at a
    // blank, or inside a word too long for a line), and its tab stops are the report's,
    // measured for the printer.
    std::unique_ptr<QTextDocument> copy(document.clone());
    QAbstractTextDocumentLayout* layout = copy->documentLayout();
    layout->setPaintDevice(&printer);
    QTextOption option = copy->defaultTextOption();
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    copy->setDefaultTextOption(option);
    // This layout takes the tab stops of each block's format, not the document's.
    QTextBlockFormat tabs;
    tabs.setTabPositions(ReportTabs(copy->defaultFont(), &printer));
    QTextCursor everything(copy.get());
    everything.select(QTextCursor::Document);
    everything.mergeBlockFormat(tabs);

    const qreal margin = kMarginInches * ScreenDpi();
    QTextFrameFormat frame = copy->rootFrame()->frameFormat();
    frame.setMargin(margin);
    copy->rootFrame()->setFrameFormat(frame);

    const QSizeF page(printer.width(), printer.height());
    copy->setPageSize(page);

    QAbstractTextDocumentLayout::PaintContext context;
    context.palette.setColor(QPalette::Text, Qt::black);

    const int pages = copy->pageCount();
    for (int index = 0; index < pages; ++index) {
        if (index > 0 && !printer.newPage())
            return {PrintFailure::CannotFinish};
        const QRectF view(QPointF(0, index * page.height()), page);
        painter.save();
        painter.translate(0, -view.top());
        painter.setClipRect(view);
        context.clip = view;
        layout->draw(&painter, context);
        painter.restore();
        drawFooter(painter, printer, copy->defaultFont(), footer, index + 1, pages);
    }

    if (!painter.end() || printer.printerState() == QPrinter::Error)
        return {PrintFailure::CannotFinish};

#ifndef _WIN32
    // Qt hands the job to the print server when the painter ends and keeps quiet about
    // the answer; the server's status of that request is still the last one here.
    // (Windows' spooler has no such answer to ask for.)
    if (printsThroughServer(printer) && cupsLastError() > IPP_STATUS_OK_EVENTS_COMPLETE)
        return {PrintFailure::JobRefused};
#endif
    return {};
}

}  // namespace ortin
