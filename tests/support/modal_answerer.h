#pragma once
// Answers the modal boxes and dialogs the program opens, as a user does: a widget is
// answered once it is on the screen and has stayed on top for a moment, and again
// whenever it comes back on top after a box of its own has closed.
//
// Two ways of answering, on one engine:
// - in order: each widget that comes on top takes the next step of a script; one that
//   comes after the last step is closed unanswered and counted in unexpected();
// - by kind, for tests that cannot know beforehand how many boxes a step shows: a
//   message box is answered with its Yes or first button, the open dialog by a dialog
//   answer; anything else is closed and counted in unexpected().
// Either way a widget that has been answered and still stays on top for seconds is
// closed and counted in unexpected(), so a test never hangs on a box.

#include <QFileDialog>
#include <QElapsedTimer>
#include <QList>
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <vector>

namespace ortin::test {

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

class ModalAnswerer : public QObject {
public:
    // Answers one modal widget; it must close it, or open a box of its own over it.
    using Step = std::function<void(QWidget* modal)>;
    // Answers the open dialog: chooses a name (and so closes it) or rejects it.
    using DialogAnswer = std::function<void(QFileDialog* dialog)>;

    // Answers in order by `steps`. The newest answerer answers; an outer one waits
    // until the inner one is gone.
    explicit ModalAnswerer(std::vector<Step> steps = {});
    ~ModalAnswerer() override;
    ModalAnswerer(const ModalAnswerer&) = delete;
    ModalAnswerer& operator=(const ModalAnswerer&) = delete;

    // After the steps, answers every further widget by its kind instead of closing
    // it; the open dialog by `onDialog`, or cancelled without one. A widget answered
    // by kind that comes back on top is closed as unexpected: no kind foresees that.
    void answerByKind(DialogAnswer onDialog = {});

    bool finished() const { return next_ == steps_.size(); }
    // Modal widgets closed unanswered.
    int unexpected() const { return unexpected_; }
    // Open dialogs answered, by a step or by kind.
    int dialogs() const { return dialogs_; }
    // The message boxes answered so far, in order, and forgets them.
    QList<BoxSeen> takeBoxes();

private:
    void poll();
    void answer(QWidget* modal);
    void answerAsItsKind(QWidget* modal);
    void closeUnanswered(QWidget* modal);

    static ModalAnswerer* current_;
    ModalAnswerer* outer_;
    std::vector<Step> steps_;
    std::size_t next_ = 0;
    bool byKind_ = false;
    DialogAnswer onDialog_;
    QList<QPointer<QWidget>> answeredByKind_;
    QList<BoxSeen> boxes_;
    int unexpected_ = 0;
    int dialogs_ = 0;
    QPointer<QWidget> seenOnTop_;  // ready and on top at the last poll
    QPointer<QWidget> lastOnTop_;  // answered when it came on top
    QElapsedTimer lastOnTopFor_;
    QPointer<QWidget> inStep_;     // its answer is running
    QTimer timer_;
};

// Steps. A step that finds another kind of widget than it expects closes it and
// leaves its record empty.
ModalAnswerer::Step AnswerMessageBox(BoxSeen* seen = nullptr);
// Types `path` into the file name box and presses Enter.
ModalAnswerer::Step ChooseInFileDialog(const QString& path, DialogSeen* seen = nullptr);
ModalAnswerer::Step CancelFileDialog(DialogSeen* seen = nullptr);
// Answers the question box (Yes or No), recording it.
ModalAnswerer::Step AnswerQuestion(bool yes, BoxSeen* seen = nullptr);

// A dialog answer: types `path` into the name box and presses Enter.
ModalAnswerer::DialogAnswer TypeName(const QString& path);

}  // namespace ortin::test
