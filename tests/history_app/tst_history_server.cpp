// The history window on a store on the test's PostgreSQL server: a server that wants a
// password the user has not given anywhere asks for it in a dialog; the password opens
// the store, is kept by nobody, and a cancelled dialog leaves the window saying why it
// has no store.
#include "history_window_test_support.h"
#include "pg_test_server.h"

#include "modal_answerer.h"
#include "window_test_main.h"

#include <QAction>
#include <QFile>
#include <QInputDialog>
#include <QLabel>
#include <QSettings>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

namespace ortin {

namespace {

using test::ModalAnswerer;
using test::WindowFixture;

// Types `password` into the password dialog, recording its text; any other box closes.
ModalAnswerer::Step typePassword(const QString& password, QString* label)
{
    return [password, label](QWidget* modal) {
        auto* dialog = qobject_cast<QInputDialog*>(modal);
        if (dialog == nullptr || dialog->objectName() != QStringLiteral("StorePasswordDialog")) {
            modal->close();
            return;
        }
        *label = dialog->labelText();
        if (password.isEmpty()) {
            dialog->reject();
            return;
        }
        dialog->setTextValue(password);
        dialog->accept();
    };
}

}  // namespace

class TestHistoryServer : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void aPasswordAskedForOpensTheStoreAndIsKeptByNobody();
    void aCancelledPasswordLeavesTheWindowWithoutAStore();
    void aRoleThatMayNotReadTheStoreIsToldSo();

private:
    void startOn(const std::string& store);

    QTemporaryDir config_;
    QTemporaryDir noPasswords_;
    std::unique_ptr<test::TestDatabase> database_;
    WindowFixture<HistoryWindow> window_;
};

void TestHistoryServer::initTestCase()
{
    qputenv("XDG_CONFIG_HOME", config_.path().toUtf8());
    // libpq finds no password of its own: none in the environment, none in a file.
    qunsetenv("PGPASSWORD");
    qputenv("PGPASSFILE", noPasswords_.filePath(QStringLiteral("none")).toUtf8());
}

void TestHistoryServer::init()
{
    database_ = std::make_unique<test::TestDatabase>();
    const test::SeriesStore series;
    test::RunHistoryCli(database_->uri(), {"add", "--site", test::kSeriesSite, series.seriesFiles().front(),
                                           series.seriesFiles().back()});
    // The role with a password may read the store, not write it.
    database_->execute("GRANT SELECT ON ALL TABLES IN SCHEMA public TO " + test::SharedPgServer().PasswordUser);
    QVERIFY(window_.open());
}

void TestHistoryServer::cleanup()
{
    window_.close();
    database_.reset();
}

void TestHistoryServer::startOn(const std::string& store)
{
    QSignalSpy shown(window_.get(), &HistoryWindow::sitesShown);
    window_->start(store);
    QTRY_VERIFY(shown.count() > 0);
    QVERIFY(test::WaitIdle(*window_));
}

void TestHistoryServer::aPasswordAskedForOpensTheStoreAndIsKeptByNobody()
{
    const test::PgServer& server = test::SharedPgServer();
    const std::string uri = database_->tcpUri(server.PasswordUser, "sslmode=disable");
    QString asked;
    {
        ModalAnswerer answerer({typePassword(QString::fromStdString(server.Password), &asked)});
        startOn(uri);
        QTRY_VERIFY(answerer.finished());
        QCOMPARE(answerer.unexpected(), 0);
    }
    QVERIFY2(asked.contains(QStringLiteral("требует пароль")), qPrintable(asked));
    QTRY_VERIFY2(window_.control<QTableWidget>("SitesTable")->rowCount() == 1,
                 qPrintable(window_.control<QLabel>("StoreMessage")->text()));
    QCOMPARE(window_.control<QLabel>("StoreMessage")->text(), QString::fromStdString(historyview::ReadOnlyStoreText()));
    QVERIFY(!window_.control<QAction>("AAddReadouts")->isEnabled());

    // The store is remembered without any password, and nothing the window wrote holds it.
    QSettings settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("ortin4doc"), QStringLiteral("history"));
    settings.sync();
    QFile written(settings.fileName());
    QVERIFY(written.open(QIODevice::ReadOnly));
    QVERIFY(!written.readAll().contains(QByteArray::fromStdString(server.Password)));
    QVERIFY(!window_->windowTitle().contains(QString::fromStdString(server.Password)));
}

void TestHistoryServer::aCancelledPasswordLeavesTheWindowWithoutAStore()
{
    const std::string uri = database_->tcpUri(test::SharedPgServer().PasswordUser, "sslmode=disable");
    QString asked;
    {
        ModalAnswerer answerer({typePassword(QString(), &asked)});
        startOn(uri);
        QTRY_VERIFY(answerer.finished());
    }
    QVERIFY(!asked.isEmpty());
    QTRY_VERIFY(window_.control<QLabel>("StoreMessage")->text().contains(QStringLiteral("требует пароль")));
    QCOMPARE(window_.control<QTableWidget>("SitesTable")->rowCount(), 0);
    QVERIFY(!window_.control<QAction>("AAddReadouts")->isEnabled());
}

void TestHistoryServer::aRoleThatMayNotReadTheStoreIsToldSo()
{
    const test::PgServer& server = test::SharedPgServer();
    database_->execute("REVOKE SELECT ON ALL TABLES IN SCHEMA public FROM " + server.PasswordUser);
    QString asked;
    {
        ModalAnswerer answerer({typePassword(QString::fromStdString(server.Password), &asked)});
        startOn(database_->tcpUri(server.PasswordUser, "sslmode=disable"));
        QTRY_VERIFY(answerer.finished());
    }
    const QString message = window_.control<QLabel>("StoreMessage")->text();
    QVERIFY2(message.startsWith(QStringLiteral("Хранилище не открыто: хранилище не удается открыть")), qPrintable(message));
    QVERIFY(!message.contains(QString::fromStdString(server.Password)));
}

}  // namespace ortin

ORTIN_WINDOW_TEST_MAIN(ortin::TestHistoryServer)

#include "tst_history_server.moc"
