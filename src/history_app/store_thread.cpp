/*
 * Keeps the store's session on a thread of its own and repairs it when the connection drops.
 * forgetIfLost() drops the store and marks the session lost after a task fails that way;
 * reopenIfLost() then opens it again from the kept location and password before the next task
 * given to run(). On the window's side started() and finished() count the tasks, and busyChanged()
 * is emitted when the count leaves zero or returns to it.
 */
#include "store_thread.h"

#include "history_messages.h"


namespace ortin {

history::OpenedStore OpenWindowStore(const history::StoreLocation& location, history::StoreAccess access,
                                     const std::optional<std::string>& password)
{
    return history::OpenStore(location, access, password);
}

bool WantsPassword(const history::OpenedStore& opened)
{
    return opened.Failure == history::OpenFailure::NeedsPassword;
}

std::string StoreThread::FailureText(const std::exception& error)
{
    if (const auto* store = dynamic_cast<const history::SqlError*>(&error))
        return history::StoreErrorText(*store);
    return error.what();
}

StoreThread::StoreThread(QObject* receiver) : receiver_(receiver), worker_(new QObject)
{
    // The worker is made without a parent, since Qt moves no object that has one to another
    // thread.
    worker_->moveToThread(&thread_);
    connect(&thread_, &QThread::finished, worker_, &QObject::deleteLater);
    thread_.setObjectName(QStringLiteral("StoreThread"));
    thread_.start();
}

StoreThread::~StoreThread()
{
    cancel_ = true;
    // The session's store goes with the thread that used it.
    QMetaObject::invokeMethod(worker_, [this] { session_.Store.reset(); }, Qt::QueuedConnection);
    thread_.quit();
    thread_.wait();
}

bool StoreThread::reopenIfLost()
{
    if (!session_.Lost)
        return false;
    auto opened = OpenWindowStore(session_.Location, history::StoreAccess::Read, session_.Password);
    if (!opened.Store)
        throw history::SqlError(history::SqlError::Kind::ConnectionLost, opened.Reason);
    session_.Store = std::move(opened.Store);
    session_.Lost = false;
    return true;
}

void StoreThread::forgetIfLost(const std::exception& error)
{
    const auto* store = dynamic_cast<const history::SqlError*>(&error);
    // When reopenIfLost() itself fails there is no store to drop and Lost is still true, so the
    // next run() tries again.
    if (store == nullptr || store->kind() != history::SqlError::Kind::ConnectionLost || !session_.Store)
        return;
    session_.Store.reset();
    session_.Lost = true;
}

void StoreThread::started()
{
    if (pending_++ == 0)
        emit busyChanged(true);
}

void StoreThread::finished()
{
    if (--pending_ == 0)
        emit busyChanged(false);
}

}  // namespace ortin
