/*
 * Sends each rupee amount through both `Money::paise` and `Money::roundToPaise`, and ties them
 * together by expecting the second to equal the expected paise divided by 100.
 */
#include "core/utils/money.h"

#include <QTest>

// Rupees to whole paise and back: halves away from zero, decimal amounts as written.
class TestMoney : public QObject
{
    Q_OBJECT
private slots:
    void paise_data()
    {
        QTest::addColumn<double>("rupees");
        QTest::addColumn<qint64>("paise");
        QTest::newRow("whole") << 45.0 << qint64(4500);
        QTest::newRow("half a paisa up") << 1.125 << qint64(113);
        // The nearest double to 1.005 lies slightly below it, so multiplying by 100 and rounding
        // would give 100. The amount counts as the decimal written, hence 101.
        QTest::newRow("held a hair below") << 1.005 << qint64(101);
        QTest::newRow("a sum with noise") << (0.1 + 0.2) << qint64(30);
        QTest::newRow("below half") << 104.9849 << qint64(10498);
        QTest::newRow("above half") << 104.9895 << qint64(10499);
        QTest::newRow("negative half away from zero") << -1.125 << qint64(-113);
        QTest::newRow("zero") << 0.0 << qint64(0);
        QTest::newRow("lakhs") << 1234567.895 << qint64(123456790);
    }
    void paise()
    {
        QFETCH(double, rupees);
        QFETCH(qint64, paise);
        QCOMPARE(Money::paise(rupees), paise);
        QCOMPARE(Money::roundToPaise(rupees), double(paise) / 100.0);
    }
};

QTEST_GUILESS_MAIN(TestMoney)
#include "tst_money.moc"
