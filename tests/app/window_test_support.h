#pragma once
// Driving the real main window in tests as a user does: answering the modal boxes
// and dialogs it opens, choosing an archive through the open dialog.

#include "modal_answerer.h"

#include <QString>
#include <QStringList>
#include <QWidget>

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
