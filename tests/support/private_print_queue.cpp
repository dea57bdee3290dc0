/*
 * Runs a CUPS scheduler of the test's own in a temporary folder, with two raw queues, and points
 * this process's CUPS client at its socket. The constructor saves CUPS_SERVER, starts the
 * scheduler and reports the service missing when start() fails. The destructor stops the scheduler
 * and restores CUPS_SERVER. jobs() lists the default queue's jobs with their attributes over IPP,
 * then fetches each job's first document. log() gathers the scheduler's output for failure
 * messages.
 */
#include "private_print_queue.h"

#include "test_support.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryFile>
#include <QThread>
#include <algorithm>
#include <cups/cups.h>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// Passed to posix_spawn so that the scheduler inherits this process's environment.
extern char **environ;

namespace {

constexpr const char *kScheduler = "/usr/sbin/cupsd";

bool writeFile(const QString &path, const QString &text)
{
    QFile file(path);
    // A write of zero bytes counts as success, so an empty text still gives a truncated file.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text.toUtf8()) >= 0;
}

QString printerUri()
{
    return QStringLiteral("ipp://localhost/printers/%1").arg(PrivatePrintQueue::printerName());
}

QString textOf(ipp_attribute_t *attribute)
{
    // A null attribute gives an empty string; only the first value is read.
    return attribute ? QString::fromUtf8(ippGetString(attribute, 0, nullptr)) : QString();
}

} // namespace

PrivatePrintQueue::PrivatePrintQueue()
{
    // Both the flag and the value are kept, so the destructor can tell a variable that was set to
    // an empty value from one that was never set.
    mHadServer = qEnvironmentVariableIsSet("CUPS_SERVER");
    mPreviousServer = qgetenv("CUPS_SERVER");
    // jobs() returns nothing while this is false.
    mAvailable = start();
    if (!mAvailable)
        reportMissingService(QStringLiteral("the print scheduler %1 could not be started with a queue of the test's own: %2")
                                 .arg(QString::fromLatin1(kScheduler), log()));
}

PrivatePrintQueue::~PrivatePrintQueue()
{
    // mPid is positive only after a successful spawn whose process has not been seen to exit.
    if (mPid > 0) {
        ::kill(mPid, SIGTERM);
        QElapsedTimer clock;
        clock.start();
        // Polls every 20 ms for up to 5 s, then kills the scheduler outright and waits for it, so
        // the child is always reaped.
        while (::waitpid(mPid, nullptr, WNOHANG) == 0) {
            if (clock.elapsed() > 5000) {
                ::kill(mPid, SIGKILL);
                ::waitpid(mPid, nullptr, 0);
                break;
            }
            QThread::msleep(20);
        }
    }
    if (mHadServer)
        qputenv("CUPS_SERVER", mPreviousServer);
    else
        qunsetenv("CUPS_SERVER");
    // Sends the library back to its default server lookup, now that the environment is restored.
    cupsSetServer(nullptr);
}

bool PrivatePrintQueue::start()
{
    // Without the scheduler binary or a usable temporary folder there is nothing to start; the
    // constructor reports it.
    if (!QFile::exists(QString::fromLatin1(kScheduler)) || !mDir.isValid())
        return false;
    const QString root = mDir.path();
    // The folders must exist before the configuration files are written and before the scheduler
    // uses them.
    for (const char *folder : {"conf", "spool", "spool/tmp", "cache", "state", "log"})
        if (!QDir(root).mkpath(QString::fromLatin1(folder)))
            return false;
    mSocket = root + QStringLiteral("/cups.sock");
    // Every path the scheduler writes is in the folder; as root it runs its helpers as itself.
    const QString files = QStringLiteral(
        "ServerRoot %1/conf\nRequestRoot %1/spool\nTempDir %1/spool/tmp\nCacheDir %1/cache\nStateDir %1/state\n"
        "ErrorLog %1/log/error_log\nAccessLog %1/log/access_log\nPageLog %1/log/page_log\n"
        "ServerBin /usr/lib/cups\nDataDir /usr/share/cups\n").arg(root);
    // One raw queue: a job's file is kept as it came (no filter runs), with its history and every
    // attribute (the job's name too) open to the test.
    const QString scheduler = QStringLiteral(
        "Listen %1\nLogLevel info\nBrowsing No\nWebInterface No\nDefaultAuthType None\n"
        "PreserveJobHistory Yes\nPreserveJobFiles Yes\nMaxJobs 0\nDirtyCleanInterval 0\n"
        "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
        "<Policy default>\n  JobPrivateAccess all\n  JobPrivateValues none\n"
        "  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n").arg(mSocket);
    // The default queue accepts jobs; the second is set not to accept them. Both print to
    // /dev/null.
    const QString printers = QStringLiteral(
        "<DefaultPrinter %1>\nInfo Fila de teste\nDeviceURI file:///dev/null\nState Idle\nAccepting Yes\nShared No\n"
        "</DefaultPrinter>\n"
        "<Printer %2>\nInfo Fila que recusa\nDeviceURI file:///dev/null\nState Idle\nAccepting No\nShared No\n"
        "</Printer>\n").arg(printerName(), refusingPrinterName());
    if (!writeFile(root + QStringLiteral("/conf/cups-files.conf"), files)
        || !writeFile(root + QStringLiteral("/conf/cupsd.conf"), scheduler)
        || !writeFile(root + QStringLiteral("/conf/printers.conf"), printers))
        return false;

    // -c and -s name the two configuration files; -f keeps the scheduler in the foreground, so
    // mPid is the scheduler itself and waitpid sees it exit.
    const QByteArray filesConf = QFile::encodeName(root + QStringLiteral("/conf/cups-files.conf"));
    const QByteArray schedulerConf = QFile::encodeName(root + QStringLiteral("/conf/cupsd.conf"));
    const QByteArray output = QFile::encodeName(root + QStringLiteral("/log/output"));
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // stdin reads /dev/null; stdout and stderr both go to log/output, which log() reads back.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    char *argv[] = {const_cast<char *>(kScheduler), const_cast<char *>("-f"),
                    const_cast<char *>("-c"), const_cast<char *>(schedulerConf.constData()),
                    const_cast<char *>("-s"), const_cast<char *>(filesConf.constData()), nullptr};
    const int spawned = posix_spawn(&mPid, kScheduler, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns an error number rather than setting errno, so any nonzero value is a
    // failure.
    if (spawned != 0) {
        mPid = -1;
        return false;
    }

    // The process and this thread's library reach the scheduler of the test from now on.
    const QByteArray socket = QFile::encodeName(mSocket);
    qputenv("CUPS_SERVER", socket);
    cupsSetServer(socket.constData());
    QElapsedTimer clock;
    clock.start();
    // Waits up to 15 s: it gives up at once if the scheduler has exited, and it counts as ready
    // only when the socket exists and the default queue answers by name.
    while (clock.elapsed() < 15000) {
        if (::waitpid(mPid, nullptr, WNOHANG) == mPid) {
            mPid = -1;
            return false;
        }
        if (QFile::exists(mSocket)) {
            if (cups_dest_t *dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, printerName().toUtf8().constData(), nullptr)) {
                cupsFreeDests(1, dest);
                return true;
            }
        }
        QThread::msleep(50);
    }
    return false;
}

QList<PrivatePrintQueue::Job> PrivatePrintQueue::jobs() const
{
    QList<Job> result;
    if (!mAvailable)
        return result;
    const QByteArray uri = printerUri().toUtf8();
    ipp_t *request = ippNewRequest(IPP_OP_GET_JOBS);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri.constData());
    // "all" asks for completed jobs too, which the scheduler keeps under PreserveJobHistory.
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "which-jobs", nullptr, "all");
    static const char *const wanted[] = {"job-id", "job-name", "copies", "media", "sides", "Collate"};
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                  int(sizeof wanted / sizeof *wanted), nullptr, wanted);
    ipp_t *response = cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/");
    if (!response)
        return result;
    Job job;
    // The response lists each job as a run of job-group attributes; any other attribute or an
    // unnamed separator closes the current job. Only a job with a positive id is kept, so the
    // operation attributes at the start add nothing.
    const auto take = [&] {
        if (job.id > 0)
            result.append(job);
        job = Job();
    };
    for (ipp_attribute_t *a = ippFirstAttribute(response); a; a = ippNextAttribute(response)) {
        if (ippGetGroupTag(a) != IPP_TAG_JOB || !ippGetName(a)) {
            take();
            continue;
        }
        const QByteArray name = ippGetName(a);
        if (name == "job-id")
            job.id = ippGetInteger(a, 0);
        else if (name == "job-name")
            job.name = textOf(a);
        else if (name == "copies")
            job.copies = ippGetInteger(a, 0);
        else if (name == "media")
            job.media = textOf(a);
        else if (name == "sides")
            job.sides = textOf(a);
        else if (name == "Collate")
            job.collate = ippGetBoolean(a, 0) || textOf(a).compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
    }
    // The last job has no separator after it.
    take();
    ippDelete(response);
    // Sorted by ascending job id.
    std::sort(result.begin(), result.end(), [](const Job &a, const Job &b) { return a.id < b.id; });

    // Each job's document, as the queue keeps it.
    for (Job &j : result) {
        // One temporary file per job: cupsDoIORequest writes the document body to its handle, and
        // it is read back from the start.
        QTemporaryFile document;
        if (!document.open())
            continue;
        ipp_t *get = ippNewRequest(IPP_OP_CUPS_GET_DOCUMENT);
        ippAddString(get, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri.constData());
        ippAddInteger(get, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", j.id);
        ippAddInteger(get, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "document-number", 1);
        if (ipp_t *answer = cupsDoIORequest(CUPS_HTTP_DEFAULT, get, "/", -1, document.handle())) {
            // Any status up to IPP_STATUS_OK_CONFLICTING counts as success; otherwise the job's
            // document stays empty.
            if (ippGetStatusCode(answer) <= IPP_STATUS_OK_CONFLICTING) {
                document.seek(0);
                j.document = document.readAll();
            }
            ippDelete(answer);
        }
    }
    return result;
}

QString PrivatePrintQueue::log() const
{
    QString text;
    // Keeps the last 4000 bytes of each file; a file that cannot be opened is skipped.
    for (const char *name : {"log/output", "log/error_log"}) {
        QFile file(mDir.path() + QLatin1Char('/') + QLatin1String(name));
        if (file.open(QIODevice::ReadOnly))
            text += QString::fromUtf8(file.readAll().right(4000));
    }
    return text;
}
