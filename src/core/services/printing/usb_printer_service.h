#pragma once
#include "core/services/printing/esc_pos_builder.h"

#include <QByteArray>
#include <QCoroTask>
#include <QStringList>

#include <chrono>

struct BillModel;
class Clock;
class SystemPrinting;

// ESC/POS bytes sent unchanged as raw jobs to a named printer queue of the system spooler:
// receipts, test pages and, for the order-taking page, kitchen tickets. Failures answer false
// with a debug line; nothing here raises to the caller.
class UsbPrinterService
{
public:
    // A spooler that does not answer within this counts as a failed print.
    static constexpr std::chrono::milliseconds sendLimit{30000};
    static inline const QString documentName = QStringLiteral("ESC/POS Receipt");

    UsbPrinterService(SystemPrinting& printing, Clock& clock)
        : m_printing(printing), m_clock(clock) {}

    // Queue names in the spooler's order; empty when they cannot be listed.
    QCoro::Task<QStringList> printerQueues();

    QCoro::Task<bool> printReceipt(BillModel bill, ReceiptShopDetails shop, QString queueName,
                                   EscPosLayoutSettings settings);
    QCoro::Task<bool> printTestPage(QString queueName, EscPosLayoutSettings settings);
    // True only when the spooler took every byte in time.
    QCoro::Task<bool> sendBytes(QString queueName, QByteArray bytes);

private:
    SystemPrinting& m_printing;
    Clock& m_clock;
};
