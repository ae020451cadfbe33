// The history window on a store it cannot use as it would: a damaged file, a file that
// is not a store, a folder, a store this user may only read, one not made yet. Each
// gives its message in the window, which stays usable. Runs as an unprivileged user (root may write a read-only file).
#include "history_window_test_support.h"

#include "window_test_main.h"

#include <QAction>
#include <QLabel>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace ortin {

namespace {

namespace fs = std::filesystem;
using test::WindowFixture;

void writeBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

}  // namespace

class TestHistoryStoreFaults : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void aStoreItCannotOpenIsSaidInTheWindow_data();
    void aStoreItCannotOpenIsSaidInTheWindow();
    void aReadOnlyStoreIsShownAndAddingIsRefused();
    void aStoreNotMadeYetCanBeAddedTo();
    void anotherUsersStoreInAFolderItCannotWriteOpensForViewing();

private:
    QString message() const { return window_.control<QLabel>("StoreMessage")->text(); }

    QTemporaryDir config_;
    std::unique_ptr<test::TempFolder> folder_;
    WindowFixture<HistoryWindow> window_;
};

void TestHistoryStoreFaults::initTestCase()
{
    if (::geteuid() == 0)
        QSKIP("runs as an unprivileged user (tests/support/run_unprivileged.sh)");
    qputenv("XDG_CONFIG_HOME", config_.path().toUtf8());
}

void TestHistoryStoreFaults::init()
{
    folder_ = std::make_unique<test::TempFolder>();
    QVERIFY(window_.open());
}

void TestHistoryStoreFaults::cleanup()
{
    window_.close();
    folder_.reset();
}

void TestHistoryStoreFaults::aStoreItCannotOpenIsSaidInTheWindow_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");
    const QString notAStore = QStringLiteral("Хранилище не открыто: это не хранилище истории (");
    QTest::newRow("not_sqlite") << QByteArray("это не база данных, а текст\n").repeated(200) << notAStore;
    QByteArray header("SQLite format 3\0", 16);
    QTest::newRow("damaged_sqlite") << header + QByteArray(4096 * 3, '\xff') << notAStore;
    QTest::newRow("a_folder") << QByteArray() << QStringLiteral("Хранилище не открыто: это папка, а не файл хранилища");
}

void TestHistoryStoreFaults::aStoreItCannotOpenIsSaidInTheWindow()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    const std::string path = folder_->file("store.sqlite");
    if (bytes.isEmpty())
        fs::create_directory(path);
    else
        writeBytes(path, bytes.toStdString());
    QVERIFY(test::StartOn(*window_, path));
    QVERIFY(window_.control<QLabel>("StoreMessage")->isVisible());
    QVERIFY2(this->message().startsWith(message), qPrintable(this->message()));
    QCOMPARE(window_.control<QTableWidget>("SitesTable")->rowCount(), 0);
    QVERIFY(!window_.control<QAction>("AAddReadouts")->isEnabled());
    QVERIFY(!window_.control<QAction>("AReport")->isEnabled());
    // The window goes on: another store opens in it.
    test::SeriesStore good;
    QVERIFY(test::StartOn(*window_, good.path()));
    QCOMPARE(window_.control<QTableWidget>("SitesTable")->rowCount(), 2);
    QVERIFY(!window_.control<QLabel>("StoreMessage")->isVisible());
}

void TestHistoryStoreFaults::aReadOnlyStoreIsShownAndAddingIsRefused()
{
    test::SeriesStore store;
    // A read-only file in a folder of this user's: the store reads it there (the store
    // cannot read a store in a folder this user cannot write at all).
    fs::permissions(store.path(), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    QVERIFY(test::StartOn(*window_, store.path()));
    QCOMPARE(message(), QString::fromStdString(historyview::ReadOnlyStoreText()));
    QCOMPARE(window_.control<QTableWidget>("SitesTable")->rowCount(), 2);
    QVERIFY(test::ChooseSite(*window_, test::kSeriesSite));
    QVERIFY(window_->recordCount() > 0);
    QVERIFY(window_.control<QAction>("AReport")->isEnabled());
    QAction* add = window_.control<QAction>("AAddReadouts");
    QVERIFY(!add->isEnabled());
    QCOMPARE(add->toolTip(), QString::fromStdString(historyview::ReadOnlyStoreText()));
}

void TestHistoryStoreFaults::aStoreNotMadeYetCanBeAddedTo()
{
    const std::string path = folder_->file("new/history.sqlite");
    QVERIFY(test::StartOn(*window_, path));
    QCOMPARE(message(), QString::fromStdString(historyview::MissingStoreText()));
    QVERIFY(window_.control<QAction>("AAddReadouts")->isEnabled());
    QVERIFY(!fs::exists(path));
    // A folder that cannot be written cannot hold it.
    fs::create_directory(folder_->file("locked"));
    fs::permissions(folder_->file("locked"), fs::perms::owner_read | fs::perms::owner_exec);
    QVERIFY(test::StartOn(*window_, folder_->file("locked/history.sqlite")));
    QVERIFY(!window_.control<QAction>("AAddReadouts")->isEnabled());
    fs::permissions(folder_->file("locked"), fs::perms::owner_all);
}

void TestHistoryStoreFaults::anotherUsersStoreInAFolderItCannotWriteOpensForViewing()
{
    test::SeriesStore store;
    fs::permissions(store.path(), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    fs::permissions(store.folder().path(), fs::perms::owner_read | fs::perms::owner_exec);
    QVERIFY(test::StartOn(*window_, store.path()));
    QCOMPARE(message(), QString::fromStdString(historyview::ReadOnlyStoreText()));
    QVERIFY(!window_.control<QAction>("AAddReadouts")->isEnabled());
    QTRY_VERIFY(window_.control<QTableWidget>("SitesTable")->rowCount() > 0);
    fs::permissions(store.folder().path(), fs::perms::owner_all);
}

}  // namespace ortin

ORTIN_WINDOW_TEST_MAIN(ortin::TestHistoryStoreFaults)
#include "tst_history_store_faults.moc"
