#pragma once
#include "core/async/delay.h"
#include "features/billing/services/bill_book.h"
#include "features/billing/services/receipt_hand_off.h"

#include <QList>
#include <stdexcept>

// Bill numbers from 1001 up and the saves checkout asked for, in order; a save can be made to
// fail once, and numbers can be made slow.
class FakeBillBook : public BillBook
{
public:
    struct Save
    {
        BillModel bill;
        std::optional<QString> customerId;
        double creditAmount = 0;
    };

    QList<Save> saves;
    qint64 nextNumber = 1001;
    bool failNextSave = false;
    // Set: each number waits a second on this clock, as a slow counter read would.
    Clock* slowNumbers = nullptr;

    QCoro::Task<qint64> getNextBillNumber() override
    {
        if (slowNumbers)
            co_await delay(std::chrono::seconds(1), *slowNumbers);
        co_return nextNumber++;
    }
    QCoro::Task<> saveBillLocally(BillModel bill) override
    {
        failIfAsked();
        saves.append({bill, std::nullopt, 0});
        co_return;
    }
    QCoro::Task<> saveBillWithUdharAtomic(BillModel bill, QString customerId, double creditAmount) override
    {
        failIfAsked();
        saves.append({bill, customerId, creditAmount});
        co_return;
    }
    QCoro::Task<std::optional<BillModel>> billForOrder(QString orderId) override
    {
        for (const Save& save : saves) {
            if (save.bill.orderId == orderId)
                co_return std::optional<BillModel>(save.bill);
        }
        co_return std::nullopt;
    }

private:
    void failIfAsked()
    {
        if (failNextSave) {
            failNextSave = false;
            throw std::runtime_error("The link to the server is cut.");
        }
    }
};

// The receipts handed to printing.
class FakeReceipts : public ReceiptHandOff
{
public:
    QList<BillModel> printed;
    void printReceipt(const BillModel& bill) override { printed.append(bill); }
};
