#pragma once
// Driving a real window in tests as a user does: the fixture that opens it, shown and
// active, for every case; answering the modal boxes and dialogs it opens; choosing an
// archive through the open dialog. Any window of the program can be the fixture's.

#include "modal_answerer.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <memory>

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

// Makes `window` (shown) the active window and waits until it is: asks the window
// manager, again after a while when it passed over the request, or on the offscreen
// platform sets it directly. False when it did not become active. The one way the
// tests activate a window, so that they run alike offscreen and on an X server.
bool ActivateWindow(QWidget* window);

// The window of a window test: made for each case, shown and active as a user finds a
// window just opened, and closed after the case. Reads as a pointer to the window.
//   WindowFixture<TForm_main> window_;   init(): QVERIFY(window_.open());
//   cleanup(): window_.close();           in a case: window_->..., *window_
template <typename Window>
class WindowFixture {
public:
    // A new window (the one before is closed), not shown: for a test of the program's
    // own way of showing it.
    Window& create()
    {
        window_.reset();
        window_ = std::make_unique<Window>();
        return *window_;
    }
    // A new window, shown and the active window. False when it did not become active;
    // the case should stop then (QVERIFY).
    [[nodiscard]] bool open()
    {
        create().show();
        return ActivateWindow(window_.get());
    }
    // The window active again, as a user clicks it after a box of another window or a
    // dialog: at once when it is active already.
    [[nodiscard]] bool activate() const { return window_->isActiveWindow() || ActivateWindow(window_.get()); }
    void close() { window_.reset(); }

    Window* get() const { return window_.get(); }
    Window* operator->() const { return window_.get(); }
    Window& operator*() const { return *window_; }
    explicit operator bool() const { return window_ != nullptr; }

    // The window's control named `name` (Control).
    template <typename T = QWidget>
    T* control(const char* name) const
    {
        return Control<T>(*window_, name);
    }

private:
    std::unique_ptr<Window> window_;
};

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
