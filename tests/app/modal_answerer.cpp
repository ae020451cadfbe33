/*
 * A timer polls for the active modal widget, and what is done depends on its type: a message box
 * is recorded and a button clicked, a file dialog goes to the installed answer, anything else is
 * closed and counted. The timer runs from construction, so the object must exist before the code
 * that opens a modal widget and blocks there. Results pile up until the test collects them.
 */
#include "modal_answerer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>

namespace ortin::test {

namespace {

constexpr int kPollMs = 2;
constexpr int kLingerMs = 5000;

void closeModal(QWidget* modal)
{
    if (auto* dialog = qobject_cast<QDialog*>(modal))
        dialog->reject();
    else
        modal->close();
}

}  // namespace

ModalAnswerer::ModalAnswerer(DialogAnswer onDialog)
    : onDialog_(std::move(onDialog))
{
    timer_.setInterval(kPollMs);
    connect(&timer_, &QTimer::timeout, this, &ModalAnswerer::poll);
    timer_.start();
}

QList<BoxSeen> ModalAnswerer::takeBoxes()
{
    QList<BoxSeen> boxes;
    // Swapping leaves the member empty, so a second call returns just the boxes seen since.
    boxes.swap(boxes_);
    return boxes;
}

void ModalAnswerer::poll()
{
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr || !modal->isVisible())
        return;
    // A destroyed widget's pointer has turned null, so a new widget at the same address is not
    // taken for an answered one.
    answered_.removeAll(nullptr);
    if (answered_.contains(modal)) {
        // The clock starts at the first poll that meets the answered widget again; a poll after
        // more than 5000 ms closes it.
        if (modal != lingering_) {
            lingering_ = modal;
            lingeringFor_.start();
        } else if (lingeringFor_.elapsed() > kLingerMs) {
            ++strangers_;
            closeModal(modal);
        }
        return;
    }
    answered_ << modal;

    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
        BoxSeen seen;
        seen.Title = box->windowTitle();
        seen.Text = box->text();
        seen.Icon = box->icon();
        for (const QAbstractButton* button : box->buttons())
            seen.Buttons << button->text();
        boxes_ << seen;
        // A question is answered Yes even where No is its default; a box with a lone custom "OK"
        // has no Yes, so its first button is clicked.
        QAbstractButton* answer = box->button(QMessageBox::Yes);
        if (answer == nullptr && !box->buttons().isEmpty())
            answer = box->buttons().first();
        if (answer != nullptr)
            QTest::mouseClick(answer, Qt::LeftButton);
        else
            box->reject();
        return;
    }
    if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
        ++dialogs_;
        // Answered from the event loop, not from this poll: accepting a name may
        // open a question box, which this poll must then be free to answer.
        QTimer::singleShot(0, dialog, [this, dialog] {
            if (onDialog_)
                onDialog_(dialog);
            else
                dialog->reject();
        });
        return;
    }
    ++strangers_;
    closeModal(modal);
}

ModalAnswerer::DialogAnswer TypeName(const QString& path)
{
    return [path](QFileDialog* dialog) {
        auto* nameBox = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (nameBox == nullptr) {
            dialog->reject();
            return;
        }
        nameBox->setFocus();
        nameBox->setText(path);
        // Enter takes the dialog's own path for a typed name, including its default extension and
        // its question about a missing file.
        QTest::keyClick(nameBox, Qt::Key_Return);
    };
}

}  // namespace ortin::test
