#pragma once
// The caption line Label1: a label whose text stays whole (the reports read it) while
// its painting shortens the archive's path in the middle with "…" where the whole
// caption does not fit the label's width; the tooltip then holds the whole caption.

#include <QLabel>

namespace ortin {

class CaptionLabel : public QLabel {
    Q_OBJECT

public:
    explicit CaptionLabel(QWidget* parent = nullptr);

    // Sets the whole caption and the part of it, from `pathStart`, `pathLength`
    // characters long, that may be shortened. No part (length 0): the caption is
    // shortened in its middle.
    void setCaption(const QString& text, qsizetype pathStart = 0, qsizetype pathLength = 0);

    // The text as painted: the whole text where it fits the label's width, else the
    // path shortened in its middle, the texts before and after it whole as far as they
    // fit beside an ellipsis.
    QString shownText() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void updateToolTip();

    qsizetype pathStart_ = 0;
    qsizetype pathLength_ = 0;
};

}  // namespace ortin
