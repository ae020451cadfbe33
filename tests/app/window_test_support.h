#pragma once
// Driving the real main window in tests as a user does: answering the modal boxes
// and dialogs it opens, choosing an archive through the open dialog.

#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <vector>

namespace ortin {
class TForm_main;
}

namespace ortin::test {

// The control of `window` named `name`; the test stops at once when there is none.
template <typename T = QWidget>
T* Control(const QWidget& window, const char* name)
{
    auto* widget = window.findChild<T*>(QString::fromLatin1(name));
    if (widget == nullptr)
        qFatal("no control %s", name);
    return widget;
}

// What a message box showed.
struct BoxSeen {
    QString Title;
    QString Text;
    QMessageBox::Icon Icon = QMessageBox::NoIcon;
    QStringList Buttons;
};

// What the open dialog offered.
struct DialogSeen {
    QString Title;
    QStringList NameFilters;
    QString SelectedFilter;
    QString DefaultSuffix;
    bool Native = true;
};

// Answers the modal widgets the program opens, one step per widget, in order. A step
// must close its widget. A modal widget after the last step is closed unanswered
// and counted in unexpected(), so a test never hangs on a box it did not foresee.
class ModalScript : public QObject {
public:
    using Step = std::function<void(QWidget* modal)>;

    // The newest script answers; an outer one waits until the inner one is gone.
    explicit ModalScript(std::vector<Step> steps);
    ~ModalScript() override;
    ModalScript(const ModalScript&) = delete;
    ModalScript& operator=(const ModalScript&) = delete;

    bool finished() const { return next_ == steps_.size(); }
    int unexpected() const { return unexpected_; }

private:
    void poll();

    static ModalScript* current_;
    ModalScript* outer_;
    std::vector<Step> steps_;
    std::size_t next_ = 0;
    int unexpected_ = 0;
    QPointer<QWidget> seenOnTop_;  // on top at the last poll
    QPointer<QWidget> lastOnTop_;  // answered when it came on top
    QTimer timer_;
};

// Steps. A step that finds another kind of widget than it expects closes it and
// leaves its record empty.
ModalScript::Step AnswerMessageBox(BoxSeen* seen = nullptr);
// Types `path` into the file name box and presses Enter.
ModalScript::Step ChooseInFileDialog(const QString& path, DialogSeen* seen = nullptr);
ModalScript::Step CancelFileDialog(DialogSeen* seen = nullptr);
// Answers the question box (Yes or No), recording it.
ModalScript::Step AnswerQuestion(bool yes, BoxSeen* seen = nullptr);

// True on the offscreen platform: no desktop, so nothing gives a window back its
// activation when a modal box closes. Under a window manager (an X server with
// openbox, tests/app/with_x_server.sh) the manager does that, some time later.
bool WithoutDesktop();

// Makes `window` the active window and waits until it is: asks the window manager,
// or on the offscreen platform sets it directly. False when it did not become active.
bool ActivateWindow(QWidget* window);

// Chooses `path` through the real open dialog (F3). True when the dialog took it
// without any further box.
bool ChooseArchive(TForm_main& window, const QString& path);

// The texts of the table's data rows and its header.
QStringList TableRow(const TForm_main& window, int row);
QStringList TableHeader(const TForm_main& window);

// The header the table shows after a view, cell by cell, and as the report's header
// line.
inline const QStringList kTableHeaderTexts{QStringLiteral("Событие"), QStringLiteral("Номер входа"),
                                           QStringLiteral(" Время"), QStringLiteral("Дата")};
inline const QString kReportHeaderLineText = kTableHeaderTexts.join(QStringLiteral("\t\t"));

// What a file is, holds and when it was changed, by its native name (which need not
// be valid UTF-8), compared before and after the window had it.
struct FileSnapshot {
    bool Exists = false;
    unsigned Mode = 0;
    qint64 Size = 0;
    qint64 ModifiedSeconds = 0;
    qint64 ModifiedNanoseconds = 0;
    QByteArray Head;  // the first 64 KiB, enough for any archive

    bool operator==(const FileSnapshot&) const = default;
};
FileSnapshot SnapshotFile(const QByteArray& nativePath);

}  // namespace ortin::test
