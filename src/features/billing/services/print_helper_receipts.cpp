#include "features/billing/services/print_helper_receipts.h"

#include "core/utils/uncaught_errors.h"
#include "features/settings/providers/printer_provider.h"

namespace {

QCoro::Task<> printDetached(PrintHelper* helper, BillModel bill, PrinterState state,
                            QPointer<SnackBarMessenger> messenger, std::optional<UserModel> profile,
                            std::function<void()> onRetry)
{
    try {
        co_await helper->printReceipt(std::move(bill), std::move(state), std::move(messenger), std::move(profile),
                                      std::move(onRetry));
    } catch (...) {
        UncaughtErrors::report(std::current_exception());
    }
}

}  // namespace

void PrintHelperReceipts::printReceipt(const BillModel& bill)
{
    print(m_printHelper, bill, m_printer.value(), m_messenger, m_profile, m_retry);
}

void PrintHelperReceipts::print(PrintHelper& printHelper, const BillModel& bill, const PrinterState& state,
                                QPointer<SnackBarMessenger> messenger, const std::optional<UserModel>& profile,
                                Retry retry)
{
    std::function<void()> onRetry;
    if (retry != Retry::none) {
        const Retry next = retry == Retry::always ? Retry::always : Retry::none;
        onRetry = [helper = &printHelper, bill, state, messenger, profile, next] {
            print(*helper, bill, state, messenger, profile, next);
        };
    }
    printDetached(&printHelper, bill, state, messenger, profile, std::move(onRetry));
}
