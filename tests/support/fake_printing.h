#pragma once
#include "core/platform/bluetooth_printing.h"
#include "core/platform/sunmi_printing.h"
#include "core/platform/system_printing.h"

#include <QCoroSignal>
#include <QList>

// The system's printers in memory: the installed printers a test sets, and every job they
// took. A queue or address no installed printer carries fails, as the spooler does.
class FakeSystemPrinting final : public SystemPrinting
{
    Q_OBJECT
public:
    struct RawJob
    {
        QString queueName;
        QByteArray bytes;
        QString documentName;
    };
    struct PdfJob
    {
        QString printerUrl;
        QByteArray pdf;
        QString jobName;
        QPageSize media;
    };

    QList<SystemPrinter> installed;
    bool listFails = false;
    bool rawFails = false;          // every raw job fails
    bool pdfFails = false;          // every PDF job fails
    bool pdfStalls = false;         // PDF jobs answer only when released
    QList<RawJob> rawJobs;
    QList<PdfJob> pdfJobs;
    int listings = 0;
    int cancelledJobs = 0;          // jobs the caller gave up on before they finished

    QCoro::Task<QList<SystemPrinter>> printers() override;
    QCoro::Task<SystemPrintResult> printRaw(QString queueName, QByteArray bytes,
                                            QString documentName, PrintJobHandle control) override;
    QCoro::Task<SystemPrintResult> printPdf(QString printerUrl, QByteArray pdf, QString jobName,
                                            QPageSize media, PrintJobHandle control) override;

signals:
    void jobTaken();
    void released();
};

// A Bluetooth printer that is never there.
class FakeBluetoothPrinting final : public BluetoothPrinting
{
    Q_OBJECT
public:
    QCoro::Task<bool> isConnected() override { co_return false; }
    QCoro::Task<bool> connectTo(QString) override { co_return false; }
    QCoro::Task<bool> write(QByteArray) override { co_return false; }
};

// A built-in printer a test switches on; it keeps what it was given.
class FakeSunmiPrinting final : public SunmiPrinting
{
    Q_OBJECT
public:
    bool available = false;
    bool printFails = false;
    int binds = 0;
    QList<QByteArray> printed;

    QCoro::Task<bool> isAvailable() override { co_return available; }
    QCoro::Task<> bind() override;
    QCoro::Task<> printRawData(QByteArray bytes) override;
};
