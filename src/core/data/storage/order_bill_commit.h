#pragma once
#include "domain/records/bill_model.h"

#include <QCoroTask>
#include <QString>
#include <optional>
#include <stdexcept>

class StorageContext;

// The refusal of a second bill for one order: its text, and the bill that landed first where
// the refuser has found it.
class OrderAlreadyBilled : public std::runtime_error
{
public:
    explicit OrderAlreadyBilled(const QString& message, std::optional<BillModel> landed = std::nullopt)
        : std::runtime_error(message.toStdString()), m_message(message), m_landed(std::move(landed))
    {
    }

    QString message() const { return m_message; }
    const std::optional<BillModel>& landed() const { return m_landed; }

private:
    QString m_message;
    std::optional<BillModel> m_landed;
};

// An order's bill as one commit with the order's completion: the bill, the order marked billed,
// its table freed unless another open order holds it, and for a credit sale the customer's
// raised balance and the purchase entry. Online it is a transaction on the store of record whose
// precondition is the order still open and the bill not yet there: a second till's attempt is
// refused with OrderAlreadyBilled, and nothing of it (no balance, no entry, no number) lands.
// When the store of record cannot be reached, the same writes go as one queued batch judged by
// this device's copy, which the store's rules refuse on arrival if the order was billed
// meanwhile. A credit sale for a customer nobody knows is refused before anything is written.
QCoro::Task<> commitOrderBill(StorageContext& context, BillModel bill, std::optional<QString> customerId,
                              double creditAmount);
