// Rate of ESC/POS receipts of 20 lines, beside the floor of copying the finished bytes as often.
#include "core/services/printing/esc_pos_builder.h"
#include "domain/records/bill_model.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>

// Lays out one fixed bill 10,000 times while summing the sizes of the results, then copies one
// finished receipt as often, and prints both rates side by side.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    BillModel bill;
    bill.billNumber = 1042;
    bill.createdAt = Timestamp::fromMilliseconds(1736065987000);
    bill.customerName = QStringLiteral("Asha");
    bill.receivedAmount = 2000;
    for (int i = 0; i < 20; ++i) {
        CartItem item;
        item.name = QStringLiteral("Item number %1").arg(i + 1);
        item.price = 45.5 + i;
        item.quantity = 1 + i % 3;
        bill.items.append(item);
        // The total follows from the lines, so it changes with them: 45.5 x 1, then 46.5 x 2, and
        // so on up to 2148.5 for all 20.
        bill.total += item.price * double(item.quantity);
    }
    const ReceiptShopDetails shop{QStringLiteral("27ABCDE1234F1Z5"), QStringLiteral("Visit again!"),
                                  QStringLiteral("12 MG Road, Pune"), QStringLiteral("Spice Garden"),
                                  QStringLiteral("9876543210")};
    const EscPosLayoutSettings settings{1, 1, 0};

    constexpr int receipts = 10000;
    qsizetype bytes = 0;
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < receipts; ++i)
        bytes += EscPosBuilder::buildReceipt(bill, shop, settings).size();
    const double buildSeconds = timer.nsecsElapsed() / 1e9;

    const QByteArray finished = EscPosBuilder::buildReceipt(bill, shop, settings);
    qsizetype copied = 0;
    timer.restart();
    for (int i = 0; i < receipts; ++i) {
        // Built from a pointer and a size so that the bytes are really copied. Copying the
        // QByteArray itself would only share its buffer.
        QByteArray copy(finished.constData(), finished.size());
        copied += copy.size();
    }
    const double copySeconds = timer.nsecsElapsed() / 1e9;

    // Both sums are used here, so neither loop's work goes unread. If the copied bytes do not add
    // up to the built bytes, the floor's rate prints as 0.
    std::printf("receipts: %d of 20 lines (%lld bytes) in %.3f s = %.0f receipts/s   "
                "floor (copying the finished bytes): %.0f receipts/s\n",
                receipts, static_cast<long long>(bytes / receipts), buildSeconds,
                receipts / buildSeconds, copied == bytes ? receipts / copySeconds : 0.0);
    return 0;
}
