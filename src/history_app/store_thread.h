#pragma once
// The store's own thread: every query and every add runs there, one after another, so
// that the window never waits for the store. A task runs with the store's session and
// hands its result to the window's thread, where `done` runs (unless the receiver is
// gone by then).

#include "history_store.h"
#include "store_location.h"
#include "store_open.h"

#include <QObject>
#include <QPointer>
#include <QThread>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>

namespace ortin {

// What a task sees: the store opened for reading (none before it is open or when it
// could not be), where it is, and whether the user may add to it.
struct StoreSession {
    history::StoreLocation Location;
    std::unique_ptr<history::HistoryStore> Store;
    bool CanWrite = false;
    // The password a server was opened with (kept in memory only), and whether its
    // connection went away: the next task then opens the store again first.
    std::optional<std::string> Password;
    bool Lost = false;
};

// Opens the store for the window, the one place it does: `password` (for a server that
// asks for one; a file takes none) goes to OpenStore and nowhere else.
history::OpenedStore OpenWindowStore(const history::StoreLocation& location, history::StoreAccess access,
                                     const std::optional<std::string>& password);
// Whether the open failed only for want of a password, which the window then asks for.
// A file never does; the server engine's "needs a password" failure goes here.
bool WantsPassword(const history::OpenedStore& opened);

class StoreThread : public QObject {
    Q_OBJECT

public:
    // Results go to `receiver`'s thread (the window's) while it lives.
    explicit StoreThread(QObject* receiver);
    // Asks a running add to stop after its current readout and waits for the thread.
    ~StoreThread() override;

    // Runs `work` on the store's thread, then `done` with its result on the receiver's.
    // A failure thrown by `work` (a store that went away, a damaged one) ends the task
    // without `done`: failed() says why instead. A server's connection that went away
    // is opened again before the next task; reconnected() tells when that worked.
    template <typename Work, typename Done>
    void run(Work work, Done done)
    {
        post(true, std::move(work), std::move(done));
    }
    // As run(), for the task that opens a store: it never opens the one before again.
    template <typename Work, typename Done>
    void open(Work work, Done done)
    {
        post(false, std::move(work), std::move(done));
    }

    // The message of a failure a task threw: the store's words for a store's failure.
    static std::string FailureText(const std::exception& error);

    // Set by the window to stop a running add between two readouts.
    std::atomic<bool>& cancelRequested() { return cancel_; }
    // Tasks given and not yet done.
    int pending() const { return pending_; }

signals:
    // The thread started its first task after being idle, or ended its last one.
    void busyChanged(bool busy);
    // A task failed: the message for the window.
    void failed(const QString& message);
    // The store whose connection went away is open again.
    void reconnected();

private:
    template <typename Work, typename Done>
    void post(bool reconnect, Work work, Done done)
    {
        using Result = std::invoke_result_t<Work, StoreSession&>;
        started();
        QPointer<QObject> receiver(receiver_);
        QMetaObject::invokeMethod(
            worker_,
            [this, reconnect, work = std::move(work), done = std::move(done), receiver]() mutable {
                std::shared_ptr<Result> result;
                std::string failure;
                bool reopened = false;
                try {
                    reopened = reconnect && reopenIfLost();
                    result = std::make_shared<Result>(work(session_));
                } catch (const std::exception& error) {
                    failure = FailureText(error);
                    forgetIfLost(error);
                }
                if (!receiver)
                    return;
                QMetaObject::invokeMethod(
                    receiver,
                    [this, done = std::move(done), result, failure, reopened] {
                        finished();
                        if (reopened)
                            emit reconnected();
                        if (result)
                            done(std::move(*result));
                        else
                            emit failed(QString::fromStdString(failure));
                    },
                    Qt::QueuedConnection);
            },
            Qt::QueuedConnection);
    }

    // On the store's thread: opens the store again when its connection went away;
    // whether it did. Throws the lost connection's failure when it is still away.
    bool reopenIfLost();
    // On the store's thread: drops a store whose connection `error` says went away.
    void forgetIfLost(const std::exception& error);
    void started();
    void finished();

    QObject* receiver_;
    QThread thread_;
    QObject* worker_;  // lives on thread_
    StoreSession session_;  // used on thread_ only
    std::atomic<bool> cancel_ = false;
    int pending_ = 0;  // the receiver's thread only
};

}  // namespace ortin
