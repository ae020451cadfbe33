#include "window_test_support.h"

#include "tform_main.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QTableWidget>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ortin::test {

namespace {

constexpr int kPollMs = 10;

void close(QWidget* modal)
{
    if (auto* dialog = qobject_cast<QDialog*>(modal))
        dialog->reject();
    else
        modal->close();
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

ModalScript* ModalScript::current_ = nullptr;

ModalScript::ModalScript(std::vector<Step> steps)
    : outer_(current_)
    , steps_(std::move(steps))
{
    current_ = this;
    timer_.setInterval(kPollMs);
    connect(&timer_, &QTimer::timeout, this, &ModalScript::poll);
    timer_.start();
}

ModalScript::~ModalScript()
{
    current_ = outer_;
}

void ModalScript::poll()
{
    if (current_ != this)
        return;
    QWidget* modal = QApplication::activeModalWidget();
    // A widget is answered when it comes on top: when it opens, or when a box that it
    // opened itself (a question) has closed and it stays open. It must still be on top
    // at the next poll: a dialog whose question was answered "Yes" closes before the
    // event loop runs again.
    if (modal == nullptr || !modal->isVisible() || modal == lastOnTop_) {
        seenOnTop_ = modal;
        return;
    }
    if (modal != seenOnTop_) {
        seenOnTop_ = modal;
        return;
    }
    lastOnTop_ = modal;
    // Each step runs from its own event, so that a box it opens (a question inside the
    // dialog) is answered by the next poll: a timer never fires inside its own handler.
    QPointer<QWidget> target(modal);
    if (finished()) {
        ++unexpected_;
        QTimer::singleShot(0, this, [target] {
            if (target)
                close(target);
        });
        return;
    }
    Step& step = steps_[next_++];
    QTimer::singleShot(0, this, [target, &step] {
        if (target)
            step(target);
    });
}

ModalScript::Step AnswerMessageBox(BoxSeen* seen)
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

ModalScript::Step AnswerQuestion(bool yes, BoxSeen* seen)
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

ModalScript::Step ChooseInFileDialog(const QString& path, DialogSeen* seen)
{
    return [path, seen](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        auto* nameBox = dialog ? dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")) : nullptr;
        if (nameBox == nullptr) {
            close(modal);
            return;
        }
        if (seen != nullptr)
            *seen = describe(*dialog);
        nameBox->setFocus();
        nameBox->setText(path);
        QTest::keyClick(nameBox, Qt::Key_Return);
    };
}

ModalScript::Step CancelFileDialog(DialogSeen* seen)
{
    return [seen](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        if (dialog != nullptr && seen != nullptr)
            *seen = describe(*dialog);
        close(modal);
    };
}

bool WithoutDesktop()
{
    return QGuiApplication::platformName() == QLatin1String("offscreen");
}

bool ActivateWindow(QWidget* window)
{
    if (WithoutDesktop()) {
        QApplication::setActiveWindow(window);
        return QTest::qWaitForWindowActive(window);
    }
    // A manager may pass over one request (a window that has just closed still held
    // the focus); a second one after a while is honoured.
    constexpr int kAskAgainMs = 1000;
    for (int ask = 0; ask < 5; ++ask) {
        window->activateWindow();
        if (QTest::qWaitFor([window] { return window->isActiveWindow(); }, kAskAgainMs))
            return true;
    }
    return false;
}

bool ChooseArchive(TForm_main& window, const QString& path)
{
    ModalScript script({ChooseInFileDialog(path)});
    window.findChild<QAction*>(QStringLiteral("AOpenFile"))->trigger();
    return script.finished() && script.unexpected() == 0;
}

QStringList TableRow(const TForm_main& window, int row)
{
    const auto* grid = window.findChild<QTableWidget*>(QStringLiteral("StringGrid1"));
    QStringList cells;
    for (int column = 0; column < grid->columnCount(); ++column) {
        const QTableWidgetItem* item = grid->item(row, column);
        cells << (item ? item->text() : QString());
    }
    return cells;
}

QStringList TableHeader(const TForm_main& window)
{
    const auto* grid = window.findChild<QTableWidget*>(QStringLiteral("StringGrid1"));
    QStringList cells;
    for (int column = 0; column < grid->columnCount(); ++column) {
        const QTableWidgetItem* item = grid->horizontalHeaderItem(column);
        cells << (item ? item->text() : QString());
    }
    return cells;
}

FileSnapshot SnapshotFile(const QByteArray& nativePath)
{
    constexpr qsizetype kHeadBytes = 64 * 1024;
    FileSnapshot shot;
    struct stat info {};
    if (::lstat(nativePath.constData(), &info) != 0)
        return shot;
    shot.Exists = true;
    shot.Mode = info.st_mode;
    shot.Size = info.st_size;
    shot.ModifiedSeconds = info.st_mtim.tv_sec;
    shot.ModifiedNanoseconds = info.st_mtim.tv_nsec;
    if (S_ISREG(info.st_mode)) {
        const int fd = ::open(nativePath.constData(), O_RDONLY | O_CLOEXEC);
        if (fd >= 0) {
            shot.Head.resize(kHeadBytes);
            const ssize_t got = ::pread(fd, shot.Head.data(), static_cast<std::size_t>(shot.Head.size()), 0);
            shot.Head.resize(got > 0 ? got : 0);
            ::close(fd);
        }
    }
    return shot;
}

}  // namespace ortin::test
