/*
 * Lists the system's printer queues and sends ESC/POS bytes to one of them by name. printReceipt
 * and printTestPage only build the bytes; both hand them to sendBytes, which checks the queue
 * name, limits the waiting time and judges the result.
 */
#include "core/services/printing/usb_printer_service.h"

#include "core/services/printing/limited_print_job.h"
#include "core/platform/system_printing.h"
#include "domain/records/bill_model.h"

#include <QDebug>

QCoro::Task<QStringList> UsbPrinterService::printerQueues()
{
    try {
        QStringList names;
        const QList<SystemPrinter> printers = co_await m_printing.printers();
        for (const SystemPrinter& printer : printers)

            names << printer.name;
        co_return names;
    } catch (const std::exception& error) {
        qDebug().noquote() << QStringLiteral("Error listing printers: ") + QString::fromUtf8(error.what());
        // An empty list also stands for a system without printers, so callers cannot tell the two
        // cases apart.
        co_return QStringList();
    }
}

QCoro::Task<bool> UsbPrinterService::printReceipt(BillModel bill, ReceiptShopDetails shop,
                                                  QString queueName,
                                                  EscPosLayoutSettings settings)
{
    co_return co_await sendBytes(queueName, EscPosBuilder::buildReceipt(bill, shop, settings));
}

QCoro::Task<bool> UsbPrinterService::printTestPage(QString queueName,
                                                   EscPosLayoutSettings settings)
{
    co_return co_await sendBytes(queueName, EscPosBuilder::buildTestPage(settings, m_clock));
}

QCoro::Task<bool> UsbPrinterService::sendBytes(QString queueName, QByteArray bytes)
{
    // Tested before a job is started, so a missing queue name fails without a debug line.
    if (queueName.isEmpty())
        co_return false;
    try {
        qDebug().noquote() << QStringLiteral("USB print: sending %1 bytes to \"%2\"")
                                  .arg(bytes.size()).arg(queueName);
        // The job and the time limiter get the same handle, so both refer to one control object.
        const PrintJobHandle control = std::make_shared<PrintJobControl>();
        const SystemPrintResult result = co_await limitedPrintJob(
            m_printing.printRaw(queueName, bytes, documentName, control), control, sendLimit,
            m_clock);
        // A job that took fewer bytes than were sent did not print the ticket.
        if (result.printed && result.bytesWritten == bytes.size()) {
            qDebug().noquote() << QStringLiteral("✅ USB print OK: %1 bytes").arg(result.bytesWritten);
            co_return true;
        }
        // Reached when the spooler reports a failure, and also when it reports success for too few
        // bytes, such as 300 of 512; the logged counts show the shortfall.
        qDebug().noquote() << QStringLiteral("USB print failed (%1 of %2 bytes): %3")
                                  .arg(result.bytesWritten).arg(bytes.size()).arg(result.message);
        co_return false;
    } catch (const std::exception& error) {
        qDebug().noquote() << QStringLiteral("🖨️ USB print error: ") + QString::fromUtf8(error.what());
        co_return false;
    }
}
