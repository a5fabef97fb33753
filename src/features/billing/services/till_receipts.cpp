#include "features/billing/services/till_receipts.h"

std::shared_ptr<ReceiptHandOff> TillReceipts::forPage(PrinterProvider& printer, QPointer<SnackBarMessenger> messenger,
                                                      std::optional<UserModel> profile) const
{
    if (!m_printHelper)
        return nullptr;
    // A failed automatic receipt offers Retry, and so does every failed retry: the sale is
    // over, so the page's print is the only way to the receipt.
    return std::make_shared<PrintHelperReceipts>(*m_printHelper, printer, std::move(messenger), std::move(profile),
                                                 PrintHelperReceipts::Retry::always);
}

bool TillReceipts::print(const BillModel& bill, const PrinterState& state, QPointer<SnackBarMessenger> messenger,
                         const std::optional<UserModel>& profile, PrintHelperReceipts::Retry retry) const
{
    if (!m_printHelper)
        return false;
    PrintHelperReceipts::print(*m_printHelper, bill, state, std::move(messenger), profile, retry);
    return true;
}
