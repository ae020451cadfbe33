/*
 * Modal boxes with a single OK button, built by runBox, which returns only after the box is
 * closed. The plain message and the error box are window-modal to the caller's parent, while the
 * file name warning has no parent and blocks the whole application.
 */
#include "message_boxes.h"

#include "app_texts.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>

namespace ortin {

namespace {

void runBox(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text,
            Qt::WindowModality modality)
{
    QMessageBox box(icon, title, text, QMessageBox::NoButton, parent);
    box.setWindowModality(modality);
    // The button reads "OK" in every language, as the system's boxes do.
    box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    // Markup characters in a message are shown literally.
    box.setTextFormat(Qt::PlainText);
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
    // Both conversions use UTF-8, so Cyrillic text passes through unchanged.
    const QString text = QString::fromStdString(ErrorBoxText(message.toStdString()));
    runBox(parent, QMessageBox::Critical, ApplicationTitle(), text, Qt::WindowModal);
}

void ShowFileNameWarning()
{
    runBox(nullptr, QMessageBox::Warning, QString::fromUtf8(kFileNameWarningTitle),
           QString::fromUtf8(kFileNameWarningText), Qt::ApplicationModal);
}

}  // namespace ortin
