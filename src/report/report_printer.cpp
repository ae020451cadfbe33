#include "report_printer.h"

// Qt
#include <QAbstractTextDocumentLayout>
#include <QGuiApplication>
#include <QPainter>
#include <QPrintEngine>
#include <QPrinter>
#include <QScreen>
#include <QStringList>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextFrameFormat>

// CUPS
#include <cups/cups.h>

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

// The resolution the document's box lays out for: font sizes in points and the tab
// stops and margins in pixels of the screen are scaled from it to the printer.
qreal screenDpi()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->logicalDotsPerInchY() : 96.0;
}

bool printsThroughServer(const QPrinter& printer)
{
    return printer.outputFormat() == QPrinter::NativeFormat && printer.outputFileName().isEmpty();
}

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
                                const QString& jobTitle)
{
    if (!printer.isValid())
        return {PrintFailure::PrinterNotValid};

    ClearPageChoice(printer);
    printer.setDocName(jobTitle);

    QPainter painter;
    if (!painter.begin(&printer))
        return {PrintFailure::CannotStart};

    // A copy laid out for the printer, so that the box keeps its own layout. The copy
    // keeps the default font and the text options (tab stops, wrapping) of the original.
    std::unique_ptr<QTextDocument> copy(document.clone());
    QAbstractTextDocumentLayout* layout = copy->documentLayout();
    layout->setPaintDevice(&printer);

    const qreal margin = kMarginInches * screenDpi();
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
    }

    if (!painter.end() || printer.printerState() == QPrinter::Error)
        return {PrintFailure::CannotFinish};

    // Qt hands the job to the print server when the painter ends and keeps quiet about
    // the answer; the server's status of that request is still the last one here.
    if (printsThroughServer(printer) && cupsLastError() > IPP_STATUS_OK_EVENTS_COMPLETE)
        return {PrintFailure::JobRefused};
    return {};
}

}  // namespace ortin
