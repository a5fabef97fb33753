#pragma once
#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPageSize>
#include <QString>

// A printer the system knows: its queue name, the address it is printed to, and whether it is
// the system's default.
struct SystemPrinter
{
    QString name;
    QString url;
    bool isDefault = false;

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

// The system's printers and print spooler ("document_printing"). Jobs go to a printer by name
// or address; a name no printer carries is an error, never the default printer.
class SystemPrinting : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // Every printer, in the system's order; fails when the spooler cannot be asked.
    virtual QCoro::Task<QList<SystemPrinter>> printers() = 0;

    // One job of the bytes, unchanged (no filter, no driver), to the named queue.
    virtual QCoro::Task<SystemPrintResult> printRaw(QString queueName, QByteArray bytes,
                                                    QString documentName) = 0;

    // One job of a PDF document to the printer at `printerUrl`, on paper of `media`.
    virtual QCoro::Task<SystemPrintResult> printPdf(QString printerUrl, QByteArray pdf,
                                                    QString jobName, QPageSize media) = 0;
};
