#pragma once
// A print queue of the test's own, as the tests start PostgreSQL: a CUPS scheduler started from
// /usr/sbin/cupsd with a configuration folder of its own (its own socket, a raw queue that keeps
// every job and its document, and one that refuses every job), reached by the whole process while it lives (CUPS_SERVER, and the
// library's server setting of the window's thread). available() is false when the scheduler is
// missing or does not start: the test then skips, and under scripts/test that is a failure.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QTemporaryDir>
#include <sys/types.h>

class PrivatePrintQueue {
public:
    PrivatePrintQueue();
    ~PrivatePrintQueue();
    PrivatePrintQueue(const PrivatePrintQueue &) = delete;
    PrivatePrintQueue &operator=(const PrivatePrintQueue &) = delete;

    bool available() const { return mAvailable; }
    // The queue's name, as a print dialog names the printer.
    static QString printerName() { return QStringLiteral("quendral_teste"); }
    // A second queue, which refuses every job.
    static QString refusingPrinterName() { return QStringLiteral("quendral_recusa"); }

    // A job as the queue holds it.
    struct Job {
        int id = 0;
        QString name;          // job-name
        int copies = 1;
        QString media;
        QString sides;
        bool collate = false;  // the copies collated
        QByteArray document;   // the file the queue was handed
    };
    // Every job the queue received, oldest first, each with its document.
    QList<Job> jobs() const;
    // The scheduler's log, for a failure's message.
    QString log() const;

private:
    bool start();
    QTemporaryDir mDir;
    QString mSocket;
    pid_t mPid = -1;
    bool mAvailable = false;
    QByteArray mPreviousServer;
    bool mHadServer = false;
};
