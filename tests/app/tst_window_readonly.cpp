// A write-protected archive cannot be opened: the archive is opened for reading and
// writing. Root opens such a file anyway, so this runs as an unprivileged user
// (run_unprivileged.sh).
#include "archive_builder.h"
#include "tform_main.h"
#include "window_test_main.h"
#include "window_test_support.h"

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <unistd.h>

using namespace ortin;
using namespace ortin::test;

class TestReadOnlyArchive : public QObject {
    Q_OBJECT

private slots:
    void writeProtectedArchive_cannotOpen()
    {
        QVERIFY2(::geteuid() != 0, "must run as an unprivileged user: use run_unprivileged.sh");
        TempArchiveFile archive(ArchiveBuilder().fillAll().writeOffset(800).bytes(), "arhiv1.dat");
        const QString path = QString::fromStdString(archive.pathString());
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));

        WindowFixture<TForm_main> window;
        QVERIFY(window.open());
        QVERIFY(ChooseArchive(*window, path));
        auto* newest = window.control<QPushButton>("Button8");
        auto* caption = window.control<QLabel>("Label1");

        BoxSeen seen;
        {
            ModalAnswerer script({AnswerMessageBox(&seen)});
            QTest::mouseClick(newest, Qt::LeftButton);
            QVERIFY(script.finished());
        }
        QCOMPARE(seen.Text, QStringLiteral("Архив не удается открыть"));
        QCOMPARE(caption->text(), QStringLiteral("Документирование"));

        // The same file with write permission opens: the refusal was the permission's.
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));
        QTest::mouseClick(newest, Qt::LeftButton);
        QCOMPARE(caption->text(), QStringLiteral("Архив: файл ") + path);
    }
};

ORTIN_WINDOW_TEST_MAIN(TestReadOnlyArchive)
#include "tst_window_readonly.moc"
