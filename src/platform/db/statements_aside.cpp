#include "platform/db/statements_aside.h"

#include "platform/core/run_time_error.h"
#include "platform/db/provider.h"

#include <QSqlDriver>

void DbConnection::refuseWhileRunningAside()
{
    // mErrors belongs to the running statement's thread until it has ended: the refusal is only
    // raised.
    if (mRunningAside)
        throw RunTimeError(DbErrorNumber::ErrorsInCommand, dbProviderSource(),
                           QStringLiteral("O banco de dados está ocupado com outra operação. Aguarde o seu término."));
}

void DbConnection::setStatementsAside(bool aside)
{
    mAside = aside;
    if (!aside && !mRunningAside)
        endAside();
}

void DbConnection::runAside(const std::function<void()> &work)
{
    QCoreApplication *application = QCoreApplication::instance();
    QThread *here = QThread::currentThread();
    QSqlDriver *driver = mDriverAside ? mDriverAside : database().driver();
    // Qt binds a connection to the thread its driver lives in: the driver goes to the statements'
    // thread and comes back before that thread ends. Without an application, off its main thread,
    // or with a driver that cannot move, the statement runs here.
    if (!application || here != application->thread() || !driver || driver->parent()
        || (!mDriverAside && driver->thread() != here)) {
        work();
        return;
    }
    if (!mWorker) {
        mWorker = std::make_unique<AsideWorker>();
        ++mAsideThreadsStarted;
    }
    if (!mDriverAside) {
        driver->moveToThread(mWorker->thread());
        mDriverAside = driver;
        mDriverHome = here;
    }
    mRunningAside = true;
    try {
        mWorker->run(work, true);
    } catch (...) {
        mRunningAside = false;
        if (!mAside)
            endAside();
        throw;
    }
    mRunningAside = false;
    if (!mAside)
        endAside();
}

void DbConnection::takeDriverBack() const
{
    if (!mDriverAside || mRunningAside || QThread::currentThread() != mDriverHome)
        return;
    QSqlDriver *driver = mDriverAside;
    QThread *home = mDriverHome;
    mWorker->run([driver, home] { driver->moveToThread(home); }, false);
    mDriverAside = nullptr;
}

void DbConnection::endAside()
{
    takeDriverBack();
    if (!mDriverAside)
        mWorker.reset();
}
