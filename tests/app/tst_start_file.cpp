// The window started with an archive file named on the command line, built as the
// program's main() builds it: the name is recorded as the file choice records it,
// nothing is read until a browsing button is pressed, and a refused name gives the
// warning box of the file choice.
#include "application.h"
#include "archive_builder.h"
#include "tform_main.h"
#include "window_test_main.h"
#include "window_test_support.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <optional>

using namespace ortin;
using namespace ortin::test;

namespace {

// What the start and the first "Последняя запись" show.
enum class Then { Block, CannotOpen, NoFileName };

}  // namespace

Q_DECLARE_METATYPE(Then)

class TestStartFile : public QObject {
    Q_OBJECT

private:
    QTemporaryDir folder_;
    QString startDirectory_;
    WindowFixture<TForm_main> window_;

    template <typename T = QWidget>
    T* w(const char* name) const
    {
        return test::Control<T>(*window_, name);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(folder_.isValid());
        const auto ring = ArchiveBuilder().fillAll().writeOffset(800).bytes();
        QFile archive(folder_.filePath(QStringLiteral("arhiv1.dat")));
        QVERIFY(archive.open(QIODevice::WriteOnly));
        archive.write(reinterpret_cast<const char*>(ring.data()), static_cast<qint64>(ring.size()));
        archive.close();
        QVERIFY(QDir(folder_.path()).mkdir(QStringLiteral("papka")));
        // Relative names are given against the archive's folder.
        startDirectory_ = QDir::currentPath();
        QVERIFY(QDir::setCurrent(folder_.path()));
    }

    void cleanupTestCase() { QDir::setCurrent(startDirectory_); }

    void cleanup() { window_.close(); }

    // The window carries the program's icon in the sizes rendered from its drawing.
    void windowIcon()
    {
        ShowStartWindow(window_.create(), std::nullopt);
        const QList<QSize> sizes = window_->windowIcon().availableSizes();
        for (const int side : {16, 32, 48, 256})
            QVERIFY2(sizes.contains(QSize(side, side)), qPrintable(QString::number(side)));
    }

    void startsWithTheNamedFile_data()
    {
        QTest::addColumn<QString>("given");          // relative to the archive's folder; "<abs>" prefixes it
        QTest::addColumn<bool>("warned");            // the warning box of the file choice at start
        QTest::addColumn<QString>("recorded");       // ArchiveFileName, relative to the folder; empty: none
        QTest::addColumn<Then>("then");

        QTest::newRow("good archive") << "arhiv1.dat" << false << "arhiv1.dat" << Then::Block;
        QTest::newRow("good archive, full path") << "<abs>arhiv1.dat" << false << "arhiv1.dat" << Then::Block;
        QTest::newRow("name without extension") << "arhiv1" << false << "arhiv1.dat" << Then::Block;
        QTest::newRow("missing file") << "nowhere.dat" << false << "nowhere.dat" << Then::CannotOpen;
        QTest::newRow("directory") << "papka" << true << "" << Then::NoFileName;
        QTest::newRow("wrong extension") << "arhiv1.txt" << true << "" << Then::NoFileName;
        QTest::newRow("upper-case extension") << "ARHIV1.DAT" << true << "" << Then::NoFileName;
    }

    void startsWithTheNamedFile()
    {
        QFETCH(QString, given);
        QFETCH(bool, warned);
        QFETCH(QString, recorded);
        QFETCH(Then, then);
        if (given.startsWith(QStringLiteral("<abs>")))
            given = folder_.filePath(given.mid(5));
        const QString recordedPath = recorded.isEmpty() ? QString() : folder_.filePath(recorded);

        BoxSeen warning;
        std::optional<ModalAnswerer> script;
        if (warned)
            script.emplace(std::vector<ModalAnswerer::Step>{AnswerMessageBox(&warning)});
        ShowStartWindow(window_.create(), QFile::encodeName(given).toStdString());
        if (script) {
            QVERIFY(script->finished());
            QCOMPARE(script->unexpected(), 0);
            QCOMPARE(warning.Title, QStringLiteral("задание имени файла"));
            QCOMPARE(warning.Text, QStringLiteral("Неверно задано имя файла"));
            QCOMPARE(warning.Icon, QMessageBox::Warning);
        }
        QVERIFY(window_->isVisible());
        QCOMPARE(QFile::decodeName(QByteArray::fromStdString(window_->viewState().ArchiveFileName)), recordedPath);

        // Nothing read yet: the caption line and the newest record's time are as at start.
        QCOMPARE(w<QLabel>("Label1")->text(), QStringLiteral("Документирование"));
        QCOMPARE(w<QLineEdit>("Edit1")->text(), QString());

        BoxSeen message;
        {
            std::optional<ModalAnswerer> answer;
            if (then != Then::Block)
                answer.emplace(std::vector<ModalAnswerer::Step>{AnswerMessageBox(&message)});
            QTest::mouseClick(w<QPushButton>("Button8"), Qt::LeftButton);
            if (answer) {
                QVERIFY(answer->finished());
                QCOMPARE(answer->unexpected(), 0);
            }
        }
        switch (then) {
        case Then::Block:
            QCOMPARE(w<QLabel>("Label1")->text(), QStringLiteral("Архив: файл ") + recordedPath);
            QCOMPARE(w<QTableWidget>("StringGrid1")->rowCount(), 16);
            QCOMPARE(window_->viewState().RowsShown, 16);
            QVERIFY(!w<QLineEdit>("Edit1")->text().isEmpty());
            break;
        case Then::CannotOpen:
            QCOMPARE(message.Text, QStringLiteral("Архив не удается открыть"));
            break;
        case Then::NoFileName:
            QCOMPARE(message.Text, QStringLiteral("Не задано имя файла архива"));
            break;
        }
    }
};

ORTIN_WINDOW_TEST_MAIN(TestStartFile)

#include "tst_start_file.moc"
