/*
 * Starts receipt prints that nobody waits for and shows what they throw. The member printReceipt
 * adds the current printer state and calls the static print, which builds the retry callback and
 * launches printDetached; a retry goes through print again with the captured values.
 */
#include "features/billing/services/print_helper_receipts.h"

#include "core/utils/error_text.h"
#include "core/utils/uncaught_errors.h"
#include "features/settings/providers/printer_provider.h"

namespace {

// Bill, state and profile are taken by value because the caller returns while the print is still
// running and references could dangle. The helper is a bare pointer and must outlive the print and
// its retries.
QCoro::Task<> printDetached(PrintHelper* helper, BillModel bill, PrinterState state,
                            QPointer<SnackBarMessenger> messenger, std::optional<UserModel> profile,
                            std::function<void()> onRetry)
{
    std::exception_ptr refused;
    try {
        // The messenger is copied, not moved like the others, because it is needed below if the
        // print throws.
        co_await helper->printReceipt(std::move(bill), std::move(state), messenger, std::move(profile), std::move(onRetry));
    } catch (...) {
        refused = std::current_exception();
    }
    if (!refused)
        co_return;
    // A refused print (a demo's, above all) is said on the page that asked for it.
    if (!messenger) {
        UncaughtErrors::report(refused);
        co_return;
    }
    SnackBarMessage message;
    message.text = errorText(refused);
    message.tone = SnackBarTone::error;
    messenger->showSnackBar(message);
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
        // With `once`, the retry runs as `none` and offers no further one; with `always`, each
        // retry hands on `always` again.
        const Retry next = retry == Retry::always ? Retry::always : Retry::none;
        onRetry = [helper = &printHelper, bill, state, messenger, profile, next] {
            print(*helper, bill, state, messenger, profile, next);
        };
    }
    // The task is dropped on purpose: a QCoro task starts at once and runs on without being
    // awaited.
    printDetached(&printHelper, bill, state, messenger, profile, std::move(onRetry));
}
