/*
 * Works the real window through Qt and reads back what it shows: activation spins the event loop
 * until the window is active, and an archive is chosen by triggering the window's own action while
 * a scripted answerer handles the dialog. The table readers copy cell texts out of the grid. The
 * file snapshot uses POSIX calls on the native name, so no text conversion comes between the name
 * and the file.
 */
#include "window_test_support.h"

#include "tform_main.h"

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QTableWidget>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ortin::test {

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
    // Five requests of up to 1000 ms each, so a window that is never activated gives false after
    // about five seconds.
    for (int ask = 0; ask < 5; ++ask) {
        window->activateWindow();
        if (QTest::qWaitFor([window] { return window->isActiveWindow(); }, kAskAgainMs))
            return true;
    }
    return false;
}

bool ChooseArchive(TForm_main& window, const QString& path)
{
    // Must exist before trigger(): the dialog runs inside that call, so an answerer made
    // afterwards would come too late.
    ModalAnswerer answerer({ChooseInFileDialog(path)});
    window.findChild<QAction*>(QStringLiteral("AOpenFile"))->trigger();
    return answerer.finished() && answerer.unexpected() == 0;
}

QStringList TableRow(const TForm_main& window, int row)
{
    const auto* grid = window.findChild<QTableWidget*>(QStringLiteral("StringGrid1"));
    QStringList cells;
    for (int column = 0; column < grid->columnCount(); ++column) {
        const QTableWidgetItem* item = grid->item(row, column);
        // A cell without an item adds an empty string, which keeps list positions equal to column
        // numbers.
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
    // lstat() does not follow a symbolic link, so a link is recorded as itself and, not being a
    // regular file, keeps an empty Head.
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
            // Cut to what was read: a 100-byte file leaves 100 bytes, an empty file or a failed
            // read none.
            shot.Head.resize(got > 0 ? got : 0);
            ::close(fd);
        }
    }
    return shot;
}

}  // namespace ortin::test
