#include "features/billing/services/print_helper_receipts.h"

#include "core/utils/uncaught_errors.h"
#include "features/settings/providers/printer_provider.h"

namespace {

QCoro::Task<> printDetached(PrintHelper* helper, BillModel bill, PrinterState state,
                            QPointer<SnackBarMessenger> messenger, std::optional<UserModel> profile)
{
    try {
        co_await helper->printReceipt(std::move(bill), std::move(state), std::move(messenger), std::move(profile));
    } catch (...) {
        UncaughtErrors::report(std::current_exception());
    }
}

}  // namespace

void PrintHelperReceipts::printReceipt(const BillModel& bill)
{
    printDetached(&m_printHelper, bill, m_printer.value(), m_messenger, m_profile);
}
