#pragma once
#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPageSize>
#include <QString>

#include <atomic>
#include <memory>

// A printer the system knows: its queue name, the address it is printed to, and whether it is
// the system's default.
struct SystemPrinter
{
    QString name;
    QString url;
    bool isDefault = false;
    // Whether the queue takes PDF documents; a raw thermal queue without a driver does not.
    bool acceptsPdf = true;

    friend bool operator==(const SystemPrinter&, const SystemPrinter&) = default;
};

// How one print job went: whether the system took it, the bytes it accepted, and the system's
// own message when it did not.
struct SystemPrintResult
{
    bool printed = false;
    qint64 bytesWritten = 0;
    QString message;
};

// Lets the caller give up on a job still being handed to the spooler: the job is then cancelled
// instead of finished, so a print reported as failed never comes out later.
class PrintJobControl
{
public:
    void cancel() { m_cancelled = true; }
    bool isCancelled() const { return m_cancelled; }

private:
    std::atomic<bool> m_cancelled{false};
};
using PrintJobHandle = std::shared_ptr<PrintJobControl>;

// The system's printers and print spooler ("document_printing"). Jobs go to a printer by name
// or address; a name no printer carries is an error, never the default printer. A job's control
// may be null: nobody will cancel that job.
class SystemPrinting : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // Every printer, in the system's order; fails when the spooler cannot be asked.
    virtual QCoro::Task<QList<SystemPrinter>> printers() = 0;

    // One job of the bytes, unchanged (no filter, no driver), to the named queue.
    virtual QCoro::Task<SystemPrintResult> printRaw(QString queueName, QByteArray bytes,
                                                    QString documentName,
                                                    PrintJobHandle control) = 0;

    // One job of a PDF document to the printer at `printerUrl`, on paper of `media`; a printer
    // that does not take PDF is an error.
    virtual QCoro::Task<SystemPrintResult> printPdf(QString printerUrl, QByteArray pdf,
                                                    QString jobName, QPageSize media,
                                                    PrintJobHandle control) = 0;
};
