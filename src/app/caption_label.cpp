/*
 * A QLabel that keeps its whole text and shortens it only while painting. setCaption stores the
 * text and the path's range; painting and the tooltip both go through shownText, which works the
 * shortening out anew from the current font and contents width, so no shortened copy is kept.
 */
#include "caption_label.h"

#include <QPainter>
#include <QStyle>

#include <algorithm>

namespace ortin {

namespace {

// The caption shortened to `width` pixels in `metrics`: as CaptionLabel::shownText.
QString shortenedCaption(const QString& text, qsizetype pathStart, qsizetype pathLength,
                         const QFontMetrics& metrics, int width)
{
    if (metrics.horizontalAdvance(text) <= width)
        return text;
    // The start is clamped first because the length's limit depends on it: in a 10-character text,
    // start 8 and length 5 become 8 and 2.
    pathStart = std::clamp<qsizetype>(pathStart, 0, text.size());
    pathLength = std::clamp<qsizetype>(pathLength, 0, text.size() - pathStart);
    if (pathLength == 0)
        return metrics.elidedText(text, Qt::ElideMiddle, width);
    const QString before = text.left(pathStart);
    const QString after = text.mid(pathStart + pathLength);
    const int pathRoom = width - metrics.horizontalAdvance(before) - metrics.horizontalAdvance(after);
    const QString path = metrics.elidedText(text.mid(pathStart, pathLength), Qt::ElideMiddle, pathRoom);
    if (pathRoom <= 0 || path.isEmpty())  // not even the ellipsis fits beside the rest
        return metrics.elidedText(text, Qt::ElideMiddle, width);
    return before + path + after;
}

}  // namespace

CaptionLabel::CaptionLabel(QWidget* parent)
    : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
}

void CaptionLabel::setCaption(const QString& text, qsizetype pathStart, qsizetype pathLength)
{
    // Range and text must both be new before updateToolTip, which reads them through shownText.
    pathStart_ = pathStart;
    pathLength_ = pathLength;
    setText(text);
    updateToolTip();
}

QString CaptionLabel::shownText() const
{
    return shortenedCaption(text(), pathStart_, pathLength_, fontMetrics(), contentsRect().width());
}

void CaptionLabel::paintEvent(QPaintEvent* /*event*/)
{
    // QLabel::paintEvent is not called, since it would draw the whole text; the frame it would
    // have drawn is therefore drawn here.
    QPainter painter(this);
    drawFrame(&painter);
    style()->drawItemText(&painter, contentsRect(),
                          static_cast<int>(QStyle::visualAlignment(layoutDirection(), alignment())),
                          palette(), isEnabled(), shownText(), foregroundRole());
}

void CaptionLabel::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    updateToolTip();
}

void CaptionLabel::updateToolTip()
{
    // Only a shortened caption has anything more to tell.
    setToolTip(shownText() == text() ? QString() : text());
}

}  // namespace ortin
