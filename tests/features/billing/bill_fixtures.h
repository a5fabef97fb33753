/*
 * Builds a fixed cash bill for tests, received in full unless the caller passes another amount, or
 * nullopt for none.
 */
#pragma once
#include "domain/records/bill_model.h"

#include <QDateTime>

// A bill of two lines, 2 × Paneer Tikka at 180 and 1 × Lassi at 60, made at 15:50 on 5 March
// 2026 local time.
inline BillModel sampleBill(std::optional<double> received = 420.0, const QString& customer = QString())
{
    BillModel bill;
    bill.id = QStringLiteral("bill_1");
    bill.billNumber = 7;
    CartItem tikka;
    tikka.productId = QStringLiteral("p1");
    tikka.name = QStringLiteral("Paneer Tikka");
    tikka.price = 180;
    tikka.quantity = 2;
    CartItem lassi;
    lassi.productId = QStringLiteral("p2");
    lassi.name = QStringLiteral("Lassi");
    lassi.price = 60;
    bill.items = {tikka, lassi};
    // Set by hand, not summed from the lines: 2 × 180 + 60 = 420, so a changed price or quantity
    // needs a new total here.
    bill.total = 420;
    bill.paymentMethod = PaymentMethod::cash;
    bill.receivedAmount = received;
    // An empty but non-null string still sets the name.
    if (!customer.isNull())
        bill.customerName = customer;
    bill.createdAt = Timestamp::fromDateTime(QDateTime(QDate(2026, 3, 5), QTime(15, 50)));
    return bill;
}
