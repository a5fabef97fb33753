#pragma once
#include "core/services/printing/print_helper.h"
#include "features/billing/services/receipt_hand_off.h"

#include <QPointer>
#include <optional>

class PrinterProvider;

// Hands a sale's receipt to the print dispatch with the printer settings of the moment, without
// waiting; the dispatch tells the page of its own problems.
class PrintHelperReceipts : public ReceiptHandOff
{
public:
    // What a failed print offers: nothing, one more print, or a retry after every failure.
    // Retries print with the settings and profile of the first attempt, so they work after the
    // page that printed has gone.
    enum class Retry { none, once, always };

    PrintHelperReceipts(PrintHelper& printHelper, PrinterProvider& printer, QPointer<SnackBarMessenger> messenger,
                        std::optional<UserModel> profile, Retry retry = Retry::none)
        : m_printHelper(printHelper), m_printer(printer), m_messenger(std::move(messenger)),
          m_profile(std::move(profile)), m_retry(retry) {}

    void printReceipt(const BillModel& bill) override;

    // Starts one print without waiting. The demo refusal, and anything else the dispatch does
    // not report itself, goes to the uncaught-error capture.
    static void print(PrintHelper& printHelper, const BillModel& bill, const PrinterState& state,
                      QPointer<SnackBarMessenger> messenger, const std::optional<UserModel>& profile, Retry retry);

private:
    PrintHelper& m_printHelper;
    PrinterProvider& m_printer;
    QPointer<SnackBarMessenger> m_messenger;
    std::optional<UserModel> m_profile;
    Retry m_retry;
};
