/*
 * Checks the kitchen tickets: the width they use, the bytes that start the printer, and whole
 * tickets against golden hex files. The rows of tickets() cross two kinds of order with first and
 * amendment tickets at two widths, and the test itself turns an order into its amended form before
 * calling the builder. A fixed clock stands in for the current time. The empty order is checked by
 * searching the bytes, without a golden file.
 */
#include "printing_fixtures.h"

#include "features/kitchen/services/kot_printer_service.h"
#include "support/fake_clock.h"

#include <QtTest>

using namespace PrintingFixtures;

class TestKotPrinter : public QObject
{
    Q_OBJECT
private slots:
    void width_data()
    {
        QTest::addColumn<qint64>("customWidth");
        QTest::addColumn<int>("width");
        QTest::newRow("none") << qint64(0) << 32;
        QTest::newRow("custom 48") << qint64(48) << 48;
        // Zero and negative widths both mean the default of 32.
        QTest::newRow("negative") << qint64(-3) << 32;
    }

    void width()
    {
        QFETCH(qint64, customWidth);
        QFETCH(int, width);
        QCOMPARE(KotPrinter::widthFor(customWidth), width);
        // Longer than EscPosBuilder::init(), which is 1b 40 alone, so the two cannot be exchanged
        // without changing the tickets.
        QCOMPARE(KotPrinter::init().toHex(' '), QByteArray("1b 40 1b 74 6f"));
    }

    void tickets_data()
    {
        QTest::addColumn<QString>("golden");
        QTest::addColumn<bool>("amendment");
        QTest::addColumn<OrderModel>("order");
        QTest::addColumn<qint64>("customWidth");
        // The tag names the columns on paper and the second value is the stored setting: 32 comes
        // from 0, the default. The value has to be a qint64 to match the column's type.
        for (const auto& [tag, width] : {std::pair{"32", qint64(0)}, std::pair{"48", qint64(48)}}) {
            const QString suffix = QStringLiteral("_") + QLatin1String(tag);
            QTest::addRow("table KOT at %s", tag) << "kot_table" + suffix << false << tableOrder() << width;
            QTest::addRow("takeaway KOT at %s", tag) << "kot_takeaway" + suffix << false << takeawayOrder() << width;
            QTest::addRow("table ADD KOT at %s", tag) << "add_kot_table" + suffix << true << tableOrder() << width;
            QTest::addRow("takeaway ADD KOT at %s", tag) << "add_kot_takeaway" + suffix << true << takeawayOrder() << width;
        }
    }

    void tickets()
    {
        QFETCH(QString, golden);
        QFETCH(bool, amendment);
        QFETCH(OrderModel, order);
        QFETCH(qint64, customWidth);
        // Seven minutes and 23 seconds after the orders were created, so a ticket that prints the
        // wrong one of the two times differs from its golden file.
        const FakeClock clock(at(2025, 1, 5, 14, 10, 30));
        QByteArray bytes;
        if (amendment) {
            order.currentKotNumber = 2;
            // The table order has a table name and the takeaway order has none, so this picks the
            // added lines that belong to each golden file.
            const QList<OrderItem> added = order.tableName
                ? QList<OrderItem>{orderLine(1, QStringLiteral("Jeera Rice"), QStringLiteral("no ghee")),
                                   orderLine(2, QStringLiteral("Lassi"))}
                : QList<OrderItem>{orderLine(1, QStringLiteral("Gulab Jamun"))};
            // The order has to hold the new lines too, as it would after the change: the builder
            // gets the full order of 5 lines and, separately, the 2 added ones.
            order.items += added;
            bytes = KotPrinter::buildAmendmentKOT(order, added, order.currentKotNumber, customWidth, clock);
        } else {
            bytes = KotPrinter::buildKOT(order, customWidth, clock);
        }
        const QByteArray expected = PrintingFixtures::golden(golden);
        QVERIFY(!expected.isEmpty());
        QCOMPARE(readable(bytes), readable(expected));
    }

    void emptyOrderCountsNoLines()
    {
        OrderModel order = takeawayOrder();
        order.items.clear();
        const FakeClock clock(at(2025, 1, 5, 14, 10, 30));
        const QByteArray bytes = KotPrinter::buildKOT(order, 0, clock);
        // A stored width of 0 gives 32 columns, so each rule is 32 dashes.
        const QByteArray dashes = QByteArray(32, '-') + '\n';
        // Both dash rules side by side, the emphasis of the empty item block between them.
        QVERIFY(bytes.contains(dashes + QByteArray::fromHex("1b45011b4500") + dashes));
        QVERIFY(bytes.contains("Total items: 0\n"));
    }
};

QTEST_GUILESS_MAIN(TestKotPrinter)
#include "tst_kot_printer.moc"
