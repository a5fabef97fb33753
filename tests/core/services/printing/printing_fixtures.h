/*
 * Builds the fixed bills, orders and shop details that the printing tests feed to the receipt and
 * ticket builders, with the helpers that load and compare the expected bytes. The data functions
 * return a fresh value, so a test can change its copy without touching another test. A test passes
 * a fixture to a builder, loads the hex file with golden() and compares both sides through
 * readable(). What a fixture puts on paper is also fixed in those hex files, so the two must
 * change together.
 */
#pragma once
#include "core/data/db/timestamp.h"
#include "core/services/printing/esc_pos_builder.h"
#include "domain/records/bill_model.h"
#include "models/order_model.h"
#include "support/test_paths.h"

#include <QFile>
#include <QMetaType>
#include <QTimeZone>

// Test rows carry shop details; declared once for every printing test.
Q_DECLARE_METATYPE(ReceiptShopDetails)

// The bills, orders and shop of the golden receipt and ticket files (times in India).
namespace PrintingFixtures {

inline Timestamp at(int year, int month, int day, int hour, int minute, int second = 0,
                    int micros = 0)
{
    // The zone is given explicitly, so the instant does not depend on the machine: 14:03:07 in
    // India is 08:33:07 UTC.
    const QDateTime moment(QDate(year, month, day), QTime(hour, minute, second),
                           QTimeZone(QByteArrayLiteral("Asia/Kolkata")));
    // QTime stops at milliseconds, so the finer part is added after scaling: micros = 123456
    // becomes 123 ms and 456 µs.
    return Timestamp::fromMicroseconds(moment.toMSecsSinceEpoch() * 1000 + micros);
}

inline CartItem line(const QString& name, double price, qint64 quantity)
{
    CartItem item;
    item.name = name;
    item.price = price;
    item.quantity = quantity;
    return item;
}

inline ReceiptShopDetails shop()
{
    // The strings are given by position, so a swapped pair still compiles and shows only in the
    // printed output.
    return {QStringLiteral("27ABCDE1234F1Z5"), QStringLiteral("Visit again!"),
            QStringLiteral("12 MG Road, Pune"), QStringLiteral("Spice Garden"),
            QStringLiteral("9876543210")};
}

inline BillModel cashBillWithChange()
{
    BillModel bill;
    bill.id = QStringLiteral("bill-1042");
    bill.billNumber = 1042;
    bill.createdAt = at(2025, 1, 5, 14, 3, 7);
    bill.paymentMethod = PaymentMethod::cash;
    bill.customerName = QStringLiteral("Asha");
    bill.items = {line(QStringLiteral("Paneer Tikka"), 45.5, 2),
                  line(QStringLiteral("Masala Dosa"), 120, 1),
                  line(QStringLiteral("Veg Biryani"), 209, 1)};
    // Set by hand, not summed from the items: 2 x 45.5 + 120 + 209 = 420. Keep it in step when a
    // line changes.
    bill.total = 420;
    // 500 against 420 leaves 80 of change; receiptRules() lowers this to 420 to get an exact
    // payment.
    bill.receivedAmount = 500;
    return bill;
}

inline BillModel creditBill()
{
    BillModel bill;
    bill.id = QStringLiteral("bill-1043");
    bill.billNumber = 1043;
    bill.createdAt = at(2025, 1, 5, 21, 45);
    bill.paymentMethod = PaymentMethod::udhar;
    bill.customerName = QStringLiteral("Ravi Kumar");
    bill.items = {line(QStringLiteral("Thali"), 150, 2), line(QStringLiteral("Gulab Jamun"), 40, 3)};
    bill.total = 420;
    return bill;
}

// No footer, and a phone that is stored but empty.
inline ReceiptShopDetails creditShop()
{
    ReceiptShopDetails details = shop();
    details.receiptFooter.reset();
    details.shopPhone = QString();
    return details;
}

inline BillModel upiBill()
{
    BillModel bill;
    bill.id = QStringLiteral("bill-7");
    bill.billNumber = 7;
    bill.createdAt = at(2025, 1, 6, 9, 5);
    bill.paymentMethod = PaymentMethod::upi;
    bill.items = {line(QStringLiteral("Filter Coffee"), 25, 2), line(QStringLiteral("Idli"), 30, 1)};
    bill.total = 80;
    // More than the total of 2 x 25 + 30 = 80, yet receiptRules() expects no "Received" line,
    // because the bill is not paid in cash.
    bill.receivedAmount = 100;
    return bill;
}

inline OrderItem orderLine(qint64 quantity, const QString& name,
                           std::optional<QString> notes = std::nullopt)
{
    OrderItem item;
    item.quantity = quantity;
    item.name = name;
    item.itemNotes = std::move(notes);
    return item;
}

inline OrderModel tableOrder()
{
    OrderModel order;
    order.id = QStringLiteral("order-57");
    order.orderNumber = 57;
    order.currentKotNumber = 1;
    order.tableName = QStringLiteral("T4");
    order.orderType = OrderType::dineIn;
    order.createdAt = at(2025, 1, 5, 14, 3, 7);
    order.waiterName = QStringLiteral("Suresh");
    order.notes = QStringLiteral("Less spicy please");
    // The three lines cover a note with text, no note at all, and a note that is present but
    // empty.
    order.items = {orderLine(2, QStringLiteral("Paneer Tikka"), QStringLiteral("extra chutney")),
                   orderLine(3, QStringLiteral("Butter Naan")),
                   orderLine(1, QStringLiteral("Dal Makhani"), QString())};
    return order;
}

inline OrderModel takeawayOrder()
{
    OrderModel order;
    order.id = QStringLiteral("order-58");
    order.orderNumber = 58;
    order.currentKotNumber = 1;
    order.orderType = OrderType::takeaway;
    order.createdAt = at(2025, 1, 5, 14, 3, 7);
    order.items = {orderLine(1, QStringLiteral("Veg Biryani")), orderLine(2, QStringLiteral("Raita"))};
    return order;
}

inline QByteArray golden(const QString& name)
{
    QFile file(testPath(PRINTING_GOLDEN_DIR) + QLatin1Char('/') + name + QStringLiteral(".hex"));
    // An unreadable file gives an empty array, so callers check for that before they compare.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Blanks and line breaks are dropped before decoding, so the hex may be wrapped and spaced
    // freely.
    return QByteArray::fromHex(file.readAll().simplified().replace(' ', QByteArray()));
}

// Both streams as text, one printed line per row, so a mismatch shows where it is.
inline QString readable(const QByteArray& bytes)
{
    QString text;
    for (char c : bytes) {
        // Plain char may be signed; without the cast a UTF-8 byte such as 0xe2 would be negative
        // and fall into the control-character branch.
        const auto value = static_cast<unsigned char>(c);
        // The feed is written as a visible \n and then as a real line break, which gives one row
        // for each printed line.
        if (value == '\n')
            text += QStringLiteral("\\n\n");
        else if (value < 0x20 || value == 0x7f)
            text += QStringLiteral("<%1>").arg(value, 2, 16, QLatin1Char('0'));
        else
            text += QChar(value);
    }
    return text;
}

}
