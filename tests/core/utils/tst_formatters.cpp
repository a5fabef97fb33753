/*
 * Checks the display texts for money, local date and time, and phone numbers, and the stored
 * platform name. The two money formatters agree on rounding, halves away from zero, but differ in
 * grouping and in where the minus goes. The date rows hold only in India's time zone.
 */
#include "core/utils/formatters.h"
#include "core/utils/platform_name.h"

#include <QTest>

#include <cmath>

class TestFormatters : public QObject
{
    Q_OBJECT
private slots:
    void currency_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("text");
        // Rounding comes before grouping: 123456.5 becomes 123457, then the last three digits form
        // one group and the rest go in pairs, giving 1,23,457.
        QTest::newRow("lakh grouping, half up") << 123456.5 << "₹1,23,457";
        QTest::newRow("three digits") << 999.0 << "₹999";
        QTest::newRow("zero") << 0.0 << "₹0";
        QTest::newRow("one lakh") << 100000.0 << "₹1,00,000";
        QTest::newRow("crore") << 12345678.0 << "₹1,23,45,678";
        QTest::newRow("just below half") << 2.49 << "₹2";
        QTest::newRow("half") << 2.5 << "₹3";
        QTest::newRow("negative half away from zero") << -2.5 << "-₹3";
        QTest::newRow("negative lakh") << -150000.4 << "-₹1,50,000";
        // The sign follows the rounded value, so an amount that rounds to zero shows no minus.
        QTest::newRow("negative rounding to zero") << -0.4 << "₹0";
        // The digits are 9223372036854775807, the largest qint64: an amount beyond that range is
        // shown as this limit.
        QTest::newRow("huge stays grouped") << 1e30 << "₹92,23,37,20,36,85,47,75,807";
        QTest::newRow("not a number") << std::nan("") << "₹NaN";
    }

    void currency()
    {
        QFETCH(double, amount);
        QFETCH(QString, text);
        QCOMPARE(Formatters::currency(amount), text);
    }

    void wholeRupees_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("text");
        QTest::newRow("no grouping") << 123456.0 << "₹123456";
        QTest::newRow("just below half") << 2.49 << "₹2";
        QTest::newRow("half away from zero") << 2.5 << "₹3";
        QTest::newRow("zero") << 0.0 << "₹0";
        QTest::newRow("negative rounding to zero") << -0.4 << "₹0";
        // `currency` writes the same amount as -₹3, with the minus first.
        QTest::newRow("negative, sign after the rupee") << -2.5 << "₹-3";
    }

    void wholeRupees()
    {
        QFETCH(double, amount);
        QFETCH(QString, text);
        QCOMPARE(Formatters::wholeRupees(amount), text);
    }

    void dateTime_data()
    {
        QTest::addColumn<QString>("utc");
        QTest::addColumn<QString>("text");
        // Shown in local time: the test runs in India time.
        QTest::newRow("afternoon") << "2026-03-05T10:20:30Z" << "5 Mar 2026, 3:50 PM";
        // India is 5:30 ahead of UTC, so 18:37 becomes 00:07 on the next day: the date moves on,
        // and hour 0 is written as 12 AM.
        QTest::newRow("just after midnight") << "2026-12-24T18:37:00Z" << "25 Dec 2026, 12:07 AM";
        QTest::newRow("noon") << "2026-07-01T06:30:00Z" << "1 Jul 2026, 12:00 PM";
        QTest::newRow("morning") << "2026-01-09T03:35:00Z" << "9 Jan 2026, 9:05 AM";
    }

    void dateTime()
    {
        QFETCH(QString, utc);
        QFETCH(QString, text);
        // The parsed time is dereferenced directly, so each row's `utc` must be a valid ISO text.
        QCOMPARE(Formatters::dateTime(*Timestamp::fromIsoString(utc)), text);
    }

    // In these rows the full form gains +91 and a middle space only when the input has exactly ten
    // digits; other inputs stay as typed. The short form takes the last ten digits, split five and
    // five, and leaves inputs with fewer than ten alone.
    void phone_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("full");
        QTest::addColumn<QString>("shortForm");
        QTest::newRow("hyphen after five") << "98765-43210" << "+91 98765 43210" << "98765 43210";
        QTest::newRow("with country code") << "+91 9876543210" << "+91 9876543210" << "98765 43210";
        QTest::newRow("twelve digits bare") << "919876543210" << "919876543210" << "98765 43210";
        QTest::newRow("five digits") << "12345" << "12345" << "12345";
        QTest::newRow("nine digits") << "987654321" << "987654321" << "987654321";
        QTest::newRow("empty") << "" << "" << "";
        QTest::newRow("spaces and brackets") << "(98765) 43210" << "+91 98765 43210" << "98765 43210";
    }

    void phone()
    {
        QFETCH(QString, input);
        QFETCH(QString, full);
        QFETCH(QString, shortForm);
        QCOMPARE(Formatters::phone(input), full);
        QCOMPARE(Formatters::phoneShort(input), shortForm);
    }

    void storedPlatformIsThisBuilds()
    {
        // The expected name is fixed, so this slot passes only where the build stores "linux".
        QCOMPARE(storedPlatformName(), QString("linux"));
    }
};

QTEST_GUILESS_MAIN(TestFormatters)
#include "tst_formatters.moc"
