#pragma once
#include "core/platform/system_printing.h"

// The system's printers through CUPS (the server libcups is set up for: CUPS_SERVER,
// client.conf or the local scheduler). Each call opens its own connection on a worker thread,
// so a slow spooler never stalls the interface.
class CupsPrinting final : public SystemPrinting
{
    Q_OBJECT
public:
    using SystemPrinting::SystemPrinting;

    QCoro::Task<QList<SystemPrinter>> printers() override;
    QCoro::Task<SystemPrintResult> printRaw(QString queueName, QByteArray bytes,
                                            QString documentName, PrintJobHandle control) override;
    QCoro::Task<SystemPrintResult> printPdf(QString printerUrl, QByteArray pdf, QString jobName,
                                            QPageSize media, PrintJobHandle control) override;
};
