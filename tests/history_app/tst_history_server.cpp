// The history window on a store on the test's PostgreSQL server: a server that wants a
// password the user has not given anywhere asks for it in a dialog; the password opens
// the store, is kept by nobody, and a cancelled dialog leaves the window saying why it
// has no store. A server that goes away is said, and the window carries on with it once
// it is back; a store that keeps the window waiting shows the busy indicator.
#include "history_window_test_support.h"
#include "pg_test_server.h"
#include "report_text.h"
#include "store_open.h"

#include "modal_answerer.h"
#include "window_test_main.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QInputDialog>
#include <QLabel>
#include <QProgressBar>
#include <QSettings>
#include <QSignalSpy>
#include <QTableView>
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
    void aSiteNamedAtTheStartIsChosenOnceThePasswordIsGiven();
    void aCancelledPasswordLeavesTheWindowWithoutAStore();
    void aRoleThatMayNotReadTheStoreIsToldSo();
    void aServerThatGoesAwayIsSaidAndTheWindowGoesOnOnceItIsBack();
    void aStoreThatKeepsTheWindowWaitingShowsTheBusyIndicator();

private:
    // The first rows of ortin4history's report of the series' site, for `filterArgs`.
    static QStringList reportRows(const std::string& store, const std::vector<std::string>& filterArgs, int count);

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

QStringList TestHistoryServer::reportRows(const std::string& store, const std::vector<std::string>& filterArgs,
                                          int count)
{
    std::vector<std::string> args{"report", "--site", test::kSeriesSite};
    args.insert(args.end(), filterArgs.begin(), filterArgs.end());
    return test::QLinesOf(test::RunHistoryCli(store, args)).mid(static_cast<qsizetype>(kReportFirstRowLine), count);
}

void TestHistoryServer::aPasswordAskedForOpensTheStoreAndIsKeptByNobody()
{
    const test::PgServer& server = test::SharedPgServer();
    const std::string uri = database_->tcpUri(server.PasswordUser, "sslmode=disable");
    QString asked;
    {
        ModalAnswerer answerer({typePassword(QString::fromStdString(server.Password), &asked)});
        QVERIFY(test::StartOn(*window_, uri));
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

void TestHistoryServer::aSiteNamedAtTheStartIsChosenOnceThePasswordIsGiven()
{
    const test::PgServer& server = test::SharedPgServer();
    const std::string uri = database_->tcpUri(server.PasswordUser, "sslmode=disable");
    QString asked;
    {
        ModalAnswerer answerer({typePassword(QString::fromStdString(server.Password), &asked)});
        QSignalSpy shown(window_.get(), &HistoryWindow::siteShown);
        window_->start(uri, test::kSeriesSite);
        QTRY_VERIFY(answerer.finished());
        QTRY_VERIFY(shown.count() > 0);
    }
    QVERIFY(test::WaitIdle(*window_));
    QVERIFY(window_->chosenSite().has_value());
    QCOMPARE(window_->chosenSite()->Name, test::kSeriesSite);
    QCOMPARE(test::TableLines(*window_, 20), reportRows(database_->uri(), {}, 20));
}

void TestHistoryServer::aCancelledPasswordLeavesTheWindowWithoutAStore()
{
    const std::string uri = database_->tcpUri(test::SharedPgServer().PasswordUser, "sslmode=disable");
    QString asked;
    {
        ModalAnswerer answerer({typePassword(QString(), &asked)});
        QVERIFY(test::StartOn(*window_, uri));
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
        QVERIFY(test::StartOn(*window_, database_->tcpUri(server.PasswordUser, "sslmode=disable")));
        QTRY_VERIFY(answerer.finished());
    }
    const QString message = window_.control<QLabel>("StoreMessage")->text();
    QVERIFY2(message.startsWith(QStringLiteral("Хранилище не открыто: нет прав на чтение хранилища (")), qPrintable(message));
    QVERIFY(!message.contains(QString::fromStdString(server.Password)));
}

void TestHistoryServer::aServerThatGoesAwayIsSaidAndTheWindowGoesOnOnceItIsBack()
{
    const test::PrivatePgServer server;
    const test::TestDatabase database(server.server());
    const test::SeriesStore series;
    const std::string store = database.uri();
    test::RunHistoryCli(store, {"add", "--site", test::kSeriesSite, series.seriesFiles().front(),
                                series.seriesFiles().back()});
    const QStringList everything = reportRows(store, {}, 20);
    const QStringList inputs = reportRows(store, {"--kind", "вход"}, 20);
    QVERIFY(test::StartOn(*window_, store));
    QVERIFY(test::ChooseSite(*window_, test::kSeriesSite));
    QCOMPARE(test::TableLines(*window_, 20), everything);

    auto* message = window_.control<QLabel>("StoreMessage");
    auto* kind = window_.control<QComboBox>("KindCombo");
    server.stop();
    kind->setCurrentIndex(1);
    QVERIFY(test::WaitIdle(*window_));
    QVERIFY(message->isVisible());
    QVERIFY2(message->text().startsWith(QStringLiteral("связь с сервером хранилища потеряна (")), qPrintable(message->text()));
    // Nothing listed for the filters before stays on show under the new ones.
    QCOMPARE(window_.control<QTableView>("HistoryTable")->model()->rowCount(), 0);
    QCOMPARE(window_.control<QLabel>("RecordCount")->text(), QString());
    // Still away: each thing asked of it says so again, and the window goes on answering.
    kind->setCurrentIndex(0);
    QVERIFY(test::WaitIdle(*window_));
    QVERIFY2(message->text().startsWith(QStringLiteral("связь с сервером хранилища потеряна (")), qPrintable(message->text()));

    server.start();
    kind->setCurrentIndex(1);
    QVERIFY(test::WaitIdle(*window_));
    QTRY_VERIFY2(!message->isVisible(), qPrintable(message->text()));
    QCOMPARE(test::TableLines(*window_, 20), inputs);
    QVERIFY(window_.control<QAction>("AAddReadouts")->isEnabled());
}

void TestHistoryServer::aStoreThatKeepsTheWindowWaitingShowsTheBusyIndicator()
{
    const std::string store = database_->uri();
    QVERIFY(test::StartOn(*window_, store));
    QVERIFY(test::ChooseSite(*window_, test::kSeriesSite));
    auto* busy = window_.control<QProgressBar>("BusyIndicator");
    QVERIFY(!busy->isVisible());

    // Another program holds the records until it commits: the window's reading waits.
    auto holder = history::OpenStore(history::LocateStore(store), history::StoreAccess::Write);
    QVERIFY(holder.Store);
    holder.Store->connection().beginWrite();
    holder.Store->connection().execute("LOCK TABLE records IN ACCESS EXCLUSIVE MODE");
    window_.control<QComboBox>("KindCombo")->setCurrentIndex(2);
    QTRY_VERIFY_WITH_TIMEOUT(busy->isVisible(), 10'000);
    QVERIFY(!window_->idle());

    holder.Store->connection().commit();
    QVERIFY(test::WaitIdle(*window_));
    QTRY_VERIFY(!busy->isVisible());
    QCOMPARE(test::TableLines(*window_, 20), reportRows(store, {"--kind", "ФБ"}, 20));
}

}  // namespace ortin

ORTIN_WINDOW_TEST_MAIN(ortin::TestHistoryServer)

#include "tst_history_server.moc"
