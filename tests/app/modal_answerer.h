#pragma once
// Answers every modal widget the program opens, by its kind rather than in a fixed
// order: for tests that cannot know beforehand how many boxes a step shows.
//
// Each modal widget is answered once while it lives. An open dialog that comes back
// into view after its own question box was answered (it is being accepted) is left
// alone; so is anything else already answered, unless it stays in view for seconds:
// then it is closed and counted as a stranger, so that a test never hangs.

#include "window_test_support.h"

#include <QFileDialog>
#include <QList>
#include <QObject>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>

#include <functional>

namespace ortin::test {

class ModalAnswerer : public QObject {
public:
    // Answers the open dialog: chooses a name (and closes it) or rejects it.
    using DialogAnswer = std::function<void(QFileDialog* dialog)>;

    // Without a dialog answer the open dialog is cancelled.
    explicit ModalAnswerer(DialogAnswer onDialog = {});

    void setDialogAnswer(DialogAnswer onDialog) { onDialog_ = std::move(onDialog); }

    // The message boxes answered so far, in order, and forgets them.
    QList<BoxSeen> takeBoxes();
    // Modal widgets that were neither a message box nor the open dialog.
    int strangers() const { return strangers_; }
    int dialogs() const { return dialogs_; }

private:
    void poll();

    DialogAnswer onDialog_;
    QList<QPointer<QWidget>> answered_;
    QList<BoxSeen> boxes_;
    QPointer<QWidget> lingering_;
    QElapsedTimer lingeringFor_;
    int strangers_ = 0;
    int dialogs_ = 0;
    QTimer timer_;
};

// A dialog answer: types `path` into the name box and presses Enter.
ModalAnswerer::DialogAnswer TypeName(const QString& path);

}  // namespace ortin::test
