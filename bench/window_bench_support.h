#pragma once
// What the window benchmarks share: choosing an archive through the window's own open
// dialog, as a user would.

#include "tform_main.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QTimer>

namespace ortin::bench {

// Chooses `path` through the window's open dialog: a timer answers the dialog once it
// is shown, and the choice is made when this returns.
inline void ChooseArchive(TForm_main& window, const QString& path)
{
    QTimer answer;
    answer.setInterval(10);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr)
            return;
        answer.stop();
        dialog->selectFile(path);
        QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
    });
    answer.start();
    window.findChild<QAction*>(QStringLiteral("AOpenFile"))->trigger();
}

}  // namespace ortin::bench
