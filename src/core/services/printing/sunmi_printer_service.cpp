/*
 * Sends receipts as raw ESC/POS bytes to the printer built into a Sunmi device. printReceipt binds
 * first, then builds and sends the bytes, and turns a std::exception from any of these steps into
 * false.
 */
#include "core/services/printing/sunmi_printer_service.h"

#include "core/platform/sunmi_printing.h"
#include "domain/records/bill_model.h"

#include <QDebug>

QCoro::Task<bool> SunmiPrinterService::isAvailable()
{
    co_return co_await m_printer.isAvailable();
}

QCoro::Task<> SunmiPrinterService::ensureInit()
{
    if (m_bound)
        co_return;
    co_await m_printer.bind();
    // Set only after bind returns, so a bind that throws is tried again with the next receipt.
    m_bound = true;
}

QCoro::Task<bool> SunmiPrinterService::printReceipt(BillModel bill, ReceiptShopDetails shop,
                                                    EscPosLayoutSettings settings)
{
    try {
        co_await ensureInit();
        co_await m_printer.printRawData(EscPosBuilder::buildReceipt(bill, shop, settings));
        co_return true;
    } catch (const std::exception& error) {
        qDebug().noquote() << QStringLiteral("Sunmi receipt error: ") + QString::fromUtf8(error.what());
        co_return false;
    }
}
