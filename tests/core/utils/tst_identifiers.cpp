/*
 * Checks two generators that combine the clock with chance: text ids with a random hex suffix, and
 * bill numbers below 100000. A fake clock holds the time still, so the time part is known exactly
 * and only the random part varies. Each slot therefore draws many times and checks a shape or
 * range, not one fixed result.
 */
#include "core/utils/identifiers.h"
#include "support/fake_clock.h"

#include <QRegularExpression>
#include <QSet>
#include <QTest>

class TestIdentifiers : public QObject
{
    Q_OBJECT
private slots:
    void safeIdFormat_data()
    {
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<qint64>("micros");
        QTest::addColumn<QString>("millis");
        // Microseconds are cut off, not rounded: the trailing 123999 gives 123, although 124 is
        // nearer.
        QTest::newRow("bill now") << "bill" << qint64(1772700000123999) << "1772700000123";
        QTest::newRow("exp") << "exp" << qint64(1772700000999000) << "1772700000999";
        QTest::newRow("table") << "table" << qint64(1000000000000000) << "1000000000000";
    }

    void safeIdFormat()
    {
        QFETCH(QString, prefix);
        QFETCH(qint64, micros);
        QFETCH(QString, millis);
        FakeClock clock(Timestamp::fromMicroseconds(micros));
        const QRegularExpression shape(QRegularExpression::anchoredPattern(
            QRegularExpression::escape(prefix + "_" + millis + "_") + "[0-9a-f]{4}"));
        for (int i = 0; i < 200; ++i) {
            const QString id = generateSafeId(prefix, clock);
            QVERIFY2(shape.match(id).hasMatch(), qPrintable(id));
            // The suffix has 65535 possible values, 0000 to fffe, so ffff must not turn up.
            QVERIFY(!id.endsWith("ffff"));
        }
    }

    void safeIdSuffixSpreads()
    {
        FakeClock clock(Timestamp::fromMilliseconds(1772700000123));
        QSet<QString> suffixes;
        for (int i = 0; i < 2000; ++i)
            suffixes.insert(generateSafeId("bill", clock).right(4));
        // 2000 draws from 65535 values: a handful of repeats at most, never a constant.
        QVERIFY2(suffixes.size() > 1900, qPrintable(QString::number(suffixes.size())));
    }

    void billNumberRange_data()
    {
        QTest::addColumn<qint64>("millis");
        QTest::newRow("present") << qint64(1772700000123);
        QTest::newRow("just below a wrap") << qint64(1772700099999);
        QTest::newRow("before epoch") << qint64(-12345);
        QTest::newRow("zero") << qint64(0);
    }

    void billNumberRange()
    {
        QFETCH(qint64, millis);
        FakeClock clock(Timestamp::fromMilliseconds(millis));
        // `%` keeps the sign of its left side: -12345 % 100000 is -12345, and adding 100000 gives
        // 87655. The second `%` brings sums from non-negative times back into range.
        const qint64 base = ((millis % 100000) + 100000) % 100000;
        bool sawShort = false;
        for (int i = 0; i < 500; ++i) {
            // The number may wrap past the top of the range. With base 99999 and offset 1 it is 0;
            // n - base is then -99999, and adding 100000 gives the offset 1 again.
            const qint64 n = generateBillNumber(clock);
            QVERIFY(n >= 0 && n < 100000);
            // Within the random offset of the clock, modulo the range.
            QVERIFY((n - base + 100000) % 100000 < 1000);
            sawShort = sawShort || n < 10000;
        }
        // These times have bases 99999 and 0, where nearly every offset lands below 1000. A short
        // number must therefore appear, which shows that small results are not raised to five
        // digits.
        if (millis == 1772700099999 || millis == 0)
            QVERIFY(sawShort);
    }
};

QTEST_GUILESS_MAIN(TestIdentifiers)
#include "tst_identifiers.moc"
