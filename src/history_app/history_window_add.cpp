// The history window: adding readouts, chosen in the file dialog or dropped on the
// window, with a progress dialog and one summary box at the end.
#include "history_window.h"

#include "archive_open_dialog.h"
#include "message_boxes.h"
#include "qt_text.h"

#include "history_messages.h"
#include "readout_batch.h"

#include <QDateTime>
#include <QFileDialog>
#include <QInputDialog>
#include <QPointer>
#include <QProgressDialog>
#include <QTableWidget>

#include <sstream>

namespace ortin {

namespace {

// From this many files on, the progress dialog shows at once; fewer show it only when
// the add takes longer than half a second.
constexpr int kManyReadouts = 10;
constexpr int kProgressDelayMs = 500;

}  // namespace

// Only gathers file names. The checks, the question about the site and the add itself are in
// addReadouts, which takes names from other sources as well.
void HistoryWindow::AAddReadoutsClick()
{
    QFileDialog dialog(this, QStringLiteral("Добавить считывания"));
    dialog.setObjectName(QStringLiteral("AddReadoutsDialog"));
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setNameFilters({QStringLiteral("Файлы типа .dat (*.dat)"), QStringLiteral("Все файлы (*)")});
    ListFilesInDefaultLocale(dialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    addReadouts(dialog.selectedFiles());
}

// Works in three stages. On the window's thread it asks for a site and checks the name; on the
// store's thread it adds the files one by one and gathers an AddTally; back on the window's thread
// it closes the progress, reloads the sites and shows the tally. A refusal or cancel in the first
// stage returns before anything is changed.
void HistoryWindow::addReadouts(const QStringList& files)
{
    // The action's enabled state is the gate here too, since files can arrive without the action
    // being clicked.
    if (files.isEmpty() || !addAction_->isEnabled())
        return;
    QInputDialog ask(this);
    ask.setObjectName(QStringLiteral("SiteNameDialog"));
    ask.setWindowTitle(QStringLiteral("Добавить считывания"));
    ask.setLabelText(QStringLiteral("Объект, к которому добавить считывания (файлов: %1):").arg(files.size()));
    QStringList names;
    for (const auto& site : sites_)
        names << ToQString(site.Name);
    ask.setComboBoxItems(names);
    ask.setComboBoxEditable(true);
    // The box is editable, so the name may be one that is not in the list, which is how a new site
    // gets named.
    ask.setTextValue(siteName());
    if (ask.exec() != QDialog::Accepted)
        return;
    const QString site = ask.textValue().trimmed();
    // The names a site may have are the store's rule, the command line's too.
    if (const auto problem = history::SiteNameProblem(site.toStdString())) {
        QString text = ToQString(*problem);
        text[0] = text[0].toUpper();
        ShowPlainMessage(this, text);
        return;
    }

    auto* progress = new QProgressDialog(QString(), QStringLiteral("Отмена"), 0, static_cast<int>(files.size()), this);
    progress->setObjectName(QStringLiteral("AddProgress"));
    progress->setWindowTitle(QStringLiteral("Добавление считываний"));
    progress->setWindowModality(Qt::WindowModal);
    progress->setAutoClose(false);
    progress->setAutoReset(false);
    progress->setMinimumDuration(files.size() >= kManyReadouts ? 0 : kProgressDelayMs);
    progress->setValue(0);
    // The flag outlives a single add, so it is cleared before each run; a cancel left from an
    // earlier one would stop this add before its first file.
    thread_->cancelRequested() = false;
    connect(progress, &QProgressDialog::canceled, this, [this] { thread_->cancelRequested() = true; });

    adding_ = true;
    updateActions();
    // The task gets its own copies of the name, time, paths and password, so it reads no window
    // members while the window's thread may be changing them. This local hides the member function
    // siteName() from here on.
    const std::string siteName = site.toStdString();
    const std::string addedAt =
        QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ssZ")).toStdString();
    std::vector<std::pair<std::string, QString>> paths;  // the path as the core opens it, as shown
    for (const QString& file : files)
        paths.emplace_back(CorePathOf(file), file);
    const std::optional<std::string> password = password_;
    std::atomic<bool>& cancel = thread_->cancelRequested();
    // Becomes null once the dialog is destroyed, so the task can outlast the dialog without
    // holding a dangling pointer.
    QPointer<QProgressDialog> shown(progress);
    thread_->run(
        [siteName, addedAt, paths, password, &cancel, shown](StoreSession& session) {
            historyview::AddTally tally;
            const auto total = static_cast<int>(paths.size());
            auto opened = OpenWindowStore(session.Location, history::StoreAccess::Write, password);
            // Nothing was tried, so the whole batch counts: with 4 files NotTried is 4. The tally
            // still goes through the usual ending below.
            if (!opened.Store) {
                tally.StoreFailure = history::StoreFailureText(opened.Failure, opened.Reason);
                tally.NotTried = total;
                return tally;
            }
            std::vector<history::BatchFile> batch;
            for (const auto& [path, shownName] : paths)
                batch.push_back({path, shownName.toStdString()});
            // An empty stream: whatever reads from it meets the end of input at once instead of
            // waiting.
            std::istringstream noInput;
            const auto end = history::AddReadouts(
                *opened.Store, siteName, batch, addedAt, noInput,
                {.Before = [&](std::size_t index, const history::BatchFile&) {
                     // Cancel is looked at between files, so a file already begun is finished and
                     // counted.
                     if (cancel)
                         return false;
                     // The dialog lives on the window's thread: told there, while it is there.
                     if (QProgressDialog* dialog = shown.data()) {
                         QMetaObject::invokeMethod(dialog, [shown, index, name = paths[index].second] {
                             if (shown) {
                                 shown->setLabelText(name);
                                 // The value is the number of files before this one: of 3 files
                                 // the bar shows 0, 1 and 2, and the ending closes the dialog.
                                 shown->setValue(static_cast<int>(index));
                             }
                         }, Qt::QueuedConnection);
                     }
                     return true;
                 },
                 .After = [&](std::size_t, const history::BatchFile& file, const history::BatchFileResult& result) {
                     // Refusal, warnings and outcome are checked separately, so one file can add
                     // to more than one part of the tally.
                     if (result.Refusal)
                         tally.Refused.emplace_back(file.Name, *result.Refusal);
                     for (const auto& warning : result.Warnings)
                         tally.Warnings.emplace_back(file.Name, warning);
                     if (result.Outcome)
                         tally.count(*result.Outcome);
                     return true;
                 }});
            // A store that failed leaves its file unsaved with those never tried.
            tally.NotTried = static_cast<int>(end.NotTried) + (end.StoreFailure ? 1 : 0);
            if (end.StoreFailure)
                tally.StoreFailure = history::StoreErrorText(*end.StoreFailure);
            // Releases the writing store before one for reading is opened below.
            opened.Store.reset();
            // A store made by this add is opened for reading now.
            if (!session.Store) {
                auto reading = OpenWindowStore(session.Location, history::StoreAccess::Read, password);
                if (reading.Store) {
                    // Must come before the move, which leaves reading.Store null.
                    session.CanWrite = reading.Store->connection().canWrite();
                    session.Store = std::move(reading.Store);
                }
            }
            return tally;
        },
        [this, progress, site](historyview::AddTally tally) {
            // Deletion waits for the event loop, so the dialog is also hidden to be gone before
            // the summary appears.
            progress->deleteLater();
            progress->hide();
            adding_ = false;
            if (!opened_ && tally.Added > 0) {
                opened_ = true;
                showStoreMessage({});
            }
            updateActions();
            // Done even after a cancel or failure, as files added before it are already in the
            // store.
            loadSites(site.toStdString());
            ShowPlainMessage(this, ToQString(historyview::AddSummaryText(tally)));
            emit addFinished();
        });
}

}  // namespace ortin
