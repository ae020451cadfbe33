#include "message_boxes.h"

#include "app_texts.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QSpacerItem>
#include <QPushButton>

#include <algorithm>

namespace ortin {

namespace {

// The title bar beside its title: the window's icon and its buttons, with their gaps,
// as window managers draw them at about this size.
constexpr int kTitleBarDecoration = 120;

// A message box is at least as wide as its title needs in the title bar, whose font
// is taken as the box's own font in bold at ten points at least.
int minimumBoxWidth(const QMessageBox& box)
{
    QFont titleFont = box.font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(std::max<qreal>(titleFont.pointSizeF(), 10.0));
    return QFontMetrics(titleFont).horizontalAdvance(box.windowTitle()) + kTitleBarDecoration;
}

// QMessageBox sizes itself to its text and ignores a minimum width; a spacer across
// its layout widens it.
void keepTitleWhole(QMessageBox& box)
{
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (grid == nullptr)
        return;
    const QMargins margins = grid->contentsMargins();
    const int width = minimumBoxWidth(box) - margins.left() - margins.right();
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                  grid->columnCount());
}

void runBox(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text,
            Qt::WindowModality modality)
{
    QMessageBox box(icon, title, text, QMessageBox::NoButton, parent);
    box.setWindowModality(modality);
    // The button reads "OK" in every language, as the system's boxes do.
    box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    box.setTextFormat(Qt::PlainText);
    keepTitleWhole(box);
    box.exec();
}

}  // namespace

QString ApplicationTitle()
{
    return QCoreApplication::applicationName();
}

void ShowPlainMessage(QWidget* parent, const QString& text)
{
    runBox(parent, QMessageBox::NoIcon, ApplicationTitle(), text, Qt::WindowModal);
}

void ShowErrorBox(QWidget* parent, const QString& message)
{
    const QString text = QString::fromStdString(ErrorBoxText(message.toStdString()));
    runBox(parent, QMessageBox::Critical, ApplicationTitle(), text, Qt::WindowModal);
}

void ShowFileNameWarning()
{
    runBox(nullptr, QMessageBox::Warning, QString::fromUtf8(kFileNameWarningTitle),
           QString::fromUtf8(kFileNameWarningText), Qt::ApplicationModal);
}

}  // namespace ortin
