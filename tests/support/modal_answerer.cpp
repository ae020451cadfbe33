#include "modal_answerer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QTest>
#include <QWindow>

namespace ortin::test {

namespace {

constexpr int kPollMs = 2;
// An answered widget still on top after this long did not take its answer.
constexpr int kLingerMs = 5000;

void close(QWidget* modal)
{
    if (auto* dialog = qobject_cast<QDialog*>(modal))
        dialog->reject();
    else
        modal->close();
}

// On the screen, as a user sees it: a box that is shown but not yet mapped may still
// be laid out, and a click on its buttons would miss.
bool onScreen(const QWidget* modal)
{
    return modal != nullptr && modal->isVisible() && modal->windowHandle() != nullptr
           && modal->windowHandle()->isExposed();
}

BoxSeen describe(const QMessageBox& box)
{
    BoxSeen seen;
    seen.Title = box.windowTitle();
    seen.Text = box.text();
    seen.Icon = box.icon();
    for (const QAbstractButton* button : box.buttons())
        seen.Buttons << button->text();
    return seen;
}

DialogSeen describe(const QFileDialog& dialog)
{
    DialogSeen seen;
    seen.Title = dialog.windowTitle();
    seen.NameFilters = dialog.nameFilters();
    seen.SelectedFilter = dialog.selectedNameFilter();
    seen.DefaultSuffix = dialog.defaultSuffix();
    seen.Native = !dialog.testOption(QFileDialog::DontUseNativeDialog);
    return seen;
}

}  // namespace

ModalAnswerer* ModalAnswerer::current_ = nullptr;

ModalAnswerer::ModalAnswerer(std::vector<Step> steps)
    : outer_(current_)
    , steps_(std::move(steps))
{
    current_ = this;
    timer_.setInterval(kPollMs);
    connect(&timer_, &QTimer::timeout, this, &ModalAnswerer::poll);
    timer_.start();
}

ModalAnswerer::~ModalAnswerer()
{
    current_ = outer_;
}

void ModalAnswerer::answerByKind(DialogAnswer onDialog)
{
    byKind_ = true;
    onDialog_ = std::move(onDialog);
}

QList<BoxSeen> ModalAnswerer::takeBoxes()
{
    QList<BoxSeen> boxes;
    boxes.swap(boxes_);
    return boxes;
}

void ModalAnswerer::poll()
{
    if (current_ != this)
        return;
    QWidget* modal = QApplication::activeModalWidget();
    if (!onScreen(modal)) {
        seenOnTop_ = nullptr;
        return;
    }
    if (modal == lastOnTop_) {
        seenOnTop_ = modal;
        if (modal != inStep_ && lastOnTopFor_.elapsed() > kLingerMs)
            closeUnanswered(modal);
        return;
    }
    // It must still be on top at the next poll: a dialog whose question was answered
    // "Yes" closes before the event loop runs again, and is not answered again.
    if (modal != seenOnTop_) {
        seenOnTop_ = modal;
        return;
    }
    lastOnTop_ = modal;
    lastOnTopFor_.start();
    // Each answer runs from its own event, so that a box it opens (a question inside
    // the dialog) is answered by a later poll: a timer never fires inside its own
    // handler.
    QTimer::singleShot(0, this, [this, target = QPointer<QWidget>(modal)] {
        if (target)
            answer(target);
    });
}

void ModalAnswerer::answer(QWidget* modal)
{
    if (const auto* box = qobject_cast<QMessageBox*>(modal))
        boxes_ << describe(*box);
    else if (qobject_cast<QFileDialog*>(modal) != nullptr)
        ++dialogs_;
    // A step may take its time (waiting for a folder's listing, say); the widget it
    // answers is not lingering meanwhile.
    const QPointer<QWidget> outerStep = inStep_;
    inStep_ = modal;
    if (!finished())
        steps_[next_++](modal);
    else if (byKind_)
        answerAsItsKind(modal);
    else
        closeUnanswered(modal);
    inStep_ = outerStep;
}

void ModalAnswerer::answerAsItsKind(QWidget* modal)
{
    answeredByKind_.removeAll(nullptr);
    if (answeredByKind_.contains(modal)) {
        closeUnanswered(modal);
        return;
    }
    answeredByKind_ << modal;
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
        QAbstractButton* button = box->button(QMessageBox::Yes);
        if (button == nullptr && !box->buttons().isEmpty())
            button = box->buttons().first();
        if (button != nullptr)
            QTest::mouseClick(button, Qt::LeftButton);
        else
            box->reject();
    } else if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
        if (onDialog_)
            onDialog_(dialog);
        else
            dialog->reject();
    } else {
        closeUnanswered(modal);
    }
}

void ModalAnswerer::closeUnanswered(QWidget* modal)
{
    ++unexpected_;
    close(modal);
}

ModalAnswerer::Step AnswerMessageBox(BoxSeen* seen)
{
    return [seen](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        if (box == nullptr || box->buttons().isEmpty()) {
            close(modal);
            return;
        }
        if (seen != nullptr)
            *seen = describe(*box);
        QTest::mouseClick(box->buttons().first(), Qt::LeftButton);
    };
}

ModalAnswerer::Step AnswerQuestion(bool yes, BoxSeen* seen)
{
    return [yes, seen](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        QAbstractButton* button = box ? box->button(yes ? QMessageBox::Yes : QMessageBox::No) : nullptr;
        if (button == nullptr) {
            close(modal);
            return;
        }
        if (seen != nullptr)
            *seen = describe(*box);
        QTest::mouseClick(button, Qt::LeftButton);
    };
}

ModalAnswerer::Step ChooseInFileDialog(const QString& path, DialogSeen* seen)
{
    return [path, seen](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        if (dialog == nullptr) {
            close(modal);
            return;
        }
        if (seen != nullptr)
            *seen = describe(*dialog);
        TypeName(path)(dialog);
    };
}

ModalAnswerer::Step CancelFileDialog(DialogSeen* seen)
{
    return [seen](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        if (dialog != nullptr && seen != nullptr)
            *seen = describe(*dialog);
        close(modal);
    };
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
        QTest::keyClick(nameBox, Qt::Key_Return);
    };
}

}  // namespace ortin::test
