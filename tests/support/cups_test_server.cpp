/*
 * Runs a real cupsd in a temporary folder and points this process's libcups at it. start() writes
 * the configuration, launches the daemon, waits for its socket and only then changes CUPS_SERVER;
 * from there libcups calls in the test reach this scheduler. Printed bytes land in one file per
 * queue, which output() reads, while the job counts are asked of the scheduler itself. The paths
 * all hang from m_dir, which start() creates and stop() releases, so the path-based methods are
 * for the time between the two.
 */
#include "support/cups_test_server.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>

#include <cups/cups.h>

namespace {
// True only when the whole content was accepted, so a partial write counts as a failure. A file
// already there is replaced.
bool writeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        && file.write(content) == content.size();
}

// CUPS writes a file device only at the end of a filter chain, and a raw queue has none; this
// driver gives the queue one filter that passes the bytes on untouched. The PDF line is added
// for a queue that takes PDF.
const char* passThroughPpd = R"ppd(*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*FileVersion: "1.0"
*LanguageVersion: English
*LanguageEncoding: ISOLatin1
*PCFileName: "RAWFILE.PPD"
*Manufacturer: "Test"
*Product: "(Raw File)"
*ModelName: "Raw File"
*ShortNickName: "Raw File"
*NickName: "Raw File"
*PSVersion: "(3010.000) 0"
*LanguageLevel: "3"
*ColorDevice: False
*DefaultColorSpace: Gray
*FileSystem: False
*Throughput: "1"
*cupsFilter: "application/vnd.cups-raw 0 gziptoany"
*OpenUI *PageSize: PickOne
*DefaultPageSize: Roll
*PageSize Roll: ""
*CloseUI: *PageSize
*DefaultImageableArea: Roll
*ImageableArea Roll: "0 0 227 850"
*DefaultPaperDimension: Roll
*PaperDimension Roll: "227 850"
)ppd";

// Opens a connection of its own for each count and closes it again. The 0 asks for the jobs of
// every user, not just the current one. Gives -1 when no connection is made within 5000 ms, so a
// caller can tell that from an empty queue.
int countJobs(const QString& queue, int which)
{
    http_t* http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC,
                                HTTP_ENCRYPTION_IF_REQUESTED, 1, 5000, nullptr);
    if (!http)
        return -1;
    cups_job_t* jobs = nullptr;
    const int count = cupsGetJobs2(http, &jobs, queue.toUtf8().constData(), 0, which);
    cupsFreeJobs(count, jobs);
    httpClose(http);
    return count;
}
}

CupsTestServer::CupsTestServer() = default;

CupsTestServer::~CupsTestServer()
{
    stop();
}

// Needs the folder from start(): m_dir is null before it and after stop().
QString CupsTestServer::path(const QString& relative) const
{
    return m_dir->filePath(relative);
}

QString CupsTestServer::socketPath() const
{
    return path(QStringLiteral("run/cups.sock"));
}

bool CupsTestServer::writeConfiguration(const QList<CupsTestQueue>& queues)
{
    const QString root = m_dir->path();
    // mkpath makes the parents too, so "conf/ppd" also creates "conf", where the configuration
    // files go.
    for (const char* folder : {"conf/ppd", "conf/ssl", "cache", "log", "run", "spool/tmp", "out"})
        if (!QDir(root).mkpath(QString::fromLatin1(folder)))
            return false;

    const QByteArray cupsd = "Listen " + socketPath().toUtf8() + "\n"
        "LogLevel info\n"
        "WebInterface No\n"
        "Browsing No\n"
        "DefaultAuthType None\n"
        "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
        "<Policy default>\n  <Limit All>\n    Order allow,deny\n    Allow all\n  </Limit>\n"
        "</Policy>\n";
    QByteArray files = "FileDevice Yes\n"
        "ServerRoot " + path(QStringLiteral("conf")).toUtf8() + "\n"
        "CacheDir " + path(QStringLiteral("cache")).toUtf8() + "\n"
        "StateDir " + path(QStringLiteral("run")).toUtf8() + "\n"
        "RequestRoot " + path(QStringLiteral("spool")).toUtf8() + "\n"
        "TempDir " + path(QStringLiteral("spool/tmp")).toUtf8() + "\n"
        "AccessLog " + path(QStringLiteral("log/access_log")).toUtf8() + "\n"
        "ErrorLog " + path(QStringLiteral("log/error_log")).toUtf8() + "\n"
        "PageLog " + path(QStringLiteral("log/page_log")).toUtf8() + "\n"
        "Printcap " + path(QStringLiteral("run/printcap")).toUtf8() + "\n";

    QByteArray printers;
    for (const CupsTestQueue& queue : queues) {
        // The first queue is the default one.
        const QByteArray kind = &queue == &queues.first() ? "DefaultPrinter" : "Printer";
        printers += "<" + kind + " " + queue.name.toUtf8() + ">\n"
            "DeviceURI file://" + path(QStringLiteral("out/%1.bin").arg(queue.name)).toUtf8() + "\n"
            "State Idle\nAccepting Yes\nShared No\n</" + kind + ">\n";
        QByteArray driver = passThroughPpd;
        if (queue.takesPdf)
            driver += "*cupsFilter: \"application/pdf 0 gziptoany\"\n";
        // The PPD's base name must equal the queue's name, as that is how cupsd finds the driver
        // of a queue.
        if (!writeFile(path(QStringLiteral("conf/ppd/%1.ppd").arg(queue.name)), driver))
            return false;
    }
    return writeFile(path(QStringLiteral("conf/cupsd.conf")), cupsd)
        && writeFile(path(QStringLiteral("conf/cups-files.conf")), files)
        && writeFile(path(QStringLiteral("conf/printers.conf")), printers);
}

bool CupsTestServer::start(const QList<CupsTestQueue>& queues)
{
    m_dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/cupstest-XXXXXX"));
    // Other users (the spooler's) pass through the folder to reach the spool.
    QFile::setPermissions(m_dir->path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                             | QFileDevice::ExeOwner | QFileDevice::ExeGroup
                                             | QFileDevice::ExeOther);
    if (!m_dir->isValid() || !writeConfiguration(queues)) {
        m_error = QStringLiteral("cannot write the scheduler's configuration");
        return false;
    }
    const QString cupsd = QStandardPaths::findExecutable(
        QStringLiteral("cupsd"), {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/local/sbin")});
    // findExecutable was given the sbin folders because they are often not on an ordinary user's
    // PATH.
    if (cupsd.isEmpty()) {
        m_error = QStringLiteral("cupsd is not installed");
        return false;
    }
    m_daemon.setProcessChannelMode(QProcess::MergedChannels);
    // -f keeps cupsd in the foreground; otherwise it would fork away and m_daemon would no longer
    // follow the process that serves the queues.
    m_daemon.start(cupsd, {QStringLiteral("-f"), QStringLiteral("-c"),
                           path(QStringLiteral("conf/cupsd.conf")), QStringLiteral("-s"),
                           path(QStringLiteral("conf/cups-files.conf"))});
    if (!m_daemon.waitForStarted(10000)) {
        m_error = m_daemon.errorString();
        return false;
    }

    // Ready once its socket accepts a connection.
    QDeadlineTimer deadline(20000);
    bool ready = false;
    // Tries for up to 20 seconds, but gives up early when the daemon has exited, since its socket
    // can no longer appear.
    while (!ready && !deadline.hasExpired() && m_daemon.state() == QProcess::Running) {
        QLocalSocket probe;
        probe.connectToServer(socketPath());
        ready = probe.waitForConnected(200);
        if (!ready)
            QThread::msleep(50);
    }
    if (!ready) {
        // Gives a daemon that is just exiting a moment to finish its output. The text has to be
        // gathered before stop(), which deletes the folder with the log.
        m_daemon.waitForFinished(100);
        QFile log(path(QStringLiteral("log/error_log")));
        log.open(QIODevice::ReadOnly);
        m_error = QStringLiteral("cupsd did not start: ") + QString::fromUtf8(m_daemon.readAll())
            + QString::fromUtf8(log.readAll());
        stop();
        return false;
    }

    // qgetenv gives an empty value both for an unset variable and for an empty one, so whether it
    // was set is kept apart.
    m_hadPreviousServer = qEnvironmentVariableIsSet("CUPS_SERVER");
    m_previousServer = qgetenv("CUPS_SERVER");
    qputenv("CUPS_SERVER", socketPath().toUtf8());
    // Clears the server name libcups may have remembered, so that the next cupsServer() call takes
    // the new CUPS_SERVER.
    cupsSetServer(nullptr);
    return true;
}

// Asks the daemon to end and waits up to 10 seconds before killing it. The folder goes last, since
// the running daemon still uses its files. A second call finds no process and no folder and does
// nothing, which lets the destructor call it after a test already has.
void CupsTestServer::stop()
{
    if (m_daemon.state() != QProcess::NotRunning) {
        m_daemon.terminate();
        if (!m_daemon.waitForFinished(10000)) {
            m_daemon.kill();
            m_daemon.waitForFinished(5000);
        }
        if (m_hadPreviousServer)
            qputenv("CUPS_SERVER", m_previousServer);
        else
            qunsetenv("CUPS_SERVER");
        cupsSetServer(nullptr);
    }
    m_dir.reset();
}

QByteArray CupsTestServer::output(const QString& queue) const
{
    QFile file(path(QStringLiteral("out/%1.bin").arg(queue)));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// CUPS counts cancelled and aborted jobs as completed too, so this tells that a job ended, not
// that it printed.
int CupsTestServer::completedJobs(const QString& queue) const
{
    return countJobs(queue, CUPS_WHICHJOBS_COMPLETED);
}

int CupsTestServer::allJobs(const QString& queue) const
{
    return countJobs(queue, CUPS_WHICHJOBS_ALL);
}
