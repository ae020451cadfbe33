#pragma once
// How report text is laid out, on the screen and on paper: the tab stops of its
// columns for a given font and device.

// Qt
#include <QList>
#include <QTextOption>

class QFont;
class QPaintDevice;

namespace ortin {

// The logical resolution that text documents lay out for on the screen: tab stops and
// frame margins of a document are in its pixels, scaled from it to a printer.
qreal ScreenDpi();

// The tab stops of a report in `font` (ReportTabStops over the widest texts of
// ReportColumnSamples), in the units of a document laid out for `device`: the screen's
// pixels, which a layout for a printer scales by the printer's resolution. The widths
// are measured with the device's own font metrics, so that columns line up on paper
// too. No device: the screen.
QList<QTextOption::Tab> ReportTabs(const QFont& font, const QPaintDevice* device = nullptr);

}  // namespace ortin
