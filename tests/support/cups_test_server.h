#pragma once
#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

// One queue of the test scheduler: raw only, as a thermal printer without a driver, or one that
// also takes PDF documents, as an office printer.
struct CupsTestQueue
{
    CupsTestQueue(QString queueName, bool pdf = false) : name(std::move(queueName)), takesPdf(pdf) {}
    QString name;
    bool takesPdf = false;
};

// A private CUPS scheduler for one test program: its own configuration folder and socket, file
// devices allowed, and raw queues whose device is a file in its temporary folder. Starting it
// points libcups of this process at its socket (CUPS_SERVER); stopping ends the daemon.
class CupsTestServer
{
public:
    CupsTestServer();
    ~CupsTestServer();

    // Starts cupsd with the queues, the first one the default. False (with errorText()) when
    // the daemon did not come up.
    bool start(const QList<CupsTestQueue>& queues);
    void stop();

    QString errorText() const { return m_error; }
    QString socketPath() const;

    // The bytes the queue's device received so far (empty when nothing was printed).
    QByteArray output(const QString& queue) const;
    // Jobs of the queue that have finished, and all jobs the scheduler holds for it.
    int completedJobs(const QString& queue) const;
    int allJobs(const QString& queue) const;

private:
    QString path(const QString& relative) const;
    bool writeConfiguration(const QList<CupsTestQueue>& queues);

    std::unique_ptr<QTemporaryDir> m_dir;
    QProcess m_daemon;
    QString m_error;
    QByteArray m_previousServer;
    bool m_hadPreviousServer = false;
};
