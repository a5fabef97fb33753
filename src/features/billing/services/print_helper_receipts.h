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
    PrintHelperReceipts(PrintHelper& printHelper, PrinterProvider& printer, QPointer<SnackBarMessenger> messenger,
                        std::optional<UserModel> profile)
        : m_printHelper(printHelper), m_printer(printer), m_messenger(std::move(messenger)),
          m_profile(std::move(profile)) {}

    void printReceipt(const BillModel& bill) override;

private:
    PrintHelper& m_printHelper;
    PrinterProvider& m_printer;
    QPointer<SnackBarMessenger> m_messenger;
    std::optional<UserModel> m_profile;
};
