#pragma once
#include "core/services/printing/esc_pos_builder.h"

#include <QCoroTask>

struct BillModel;
class SunmiPrinting;

// Receipts on the printer built into Sunmi point-of-sale devices. The printer is bound once
// for the life of the service; a failed print answers false with a debug line.
class SunmiPrinterService
{
public:
    explicit SunmiPrinterService(SunmiPrinting& printer) : m_printer(printer) {}

    QCoro::Task<bool> isAvailable();
    QCoro::Task<bool> printReceipt(BillModel bill, ReceiptShopDetails shop,
                                   EscPosLayoutSettings settings);

private:
    QCoro::Task<> ensureInit();

    SunmiPrinting& m_printer;
    bool m_bound = false;
};
