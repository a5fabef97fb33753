#pragma once
#include "features/billing/services/print_helper_receipts.h"

#include <memory>

class PrinterProvider;

// The till's receipt printing over the device's print dispatch. A device built without the
// platform's printers has none: its tills sell without receipts and its "Print" does nothing.
class TillReceipts
{
public:
    // `printHelper` is none without the platform's printers.
    explicit TillReceipts(PrintHelper* printHelper) : m_printHelper(printHelper) {}

    bool hasPrinters() const { return m_printHelper != nullptr; }
    // Where a page's sales print, with the printer settings of each moment, a Retry after every
    // failure; none without printers.
    std::shared_ptr<ReceiptHandOff> forPage(PrinterProvider& printer, QPointer<SnackBarMessenger> messenger,
                                            std::optional<UserModel> profile) const;
    // One print of `bill` without waiting; false without printers.
    bool print(const BillModel& bill, const PrinterState& state, QPointer<SnackBarMessenger> messenger,
               const std::optional<UserModel>& profile, PrintHelperReceipts::Retry retry) const;

private:
    PrintHelper* m_printHelper;
};
