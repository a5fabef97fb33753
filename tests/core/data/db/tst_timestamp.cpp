/*
 * Checks that Timestamp keeps an instant as microseconds since the epoch and turns it into text,
 * parts and back without loss. The data rows feed isoRoundTrip and rejectsBadText, while
 * partsAndOrder covers the numeric constructors, the ordering and the trip through QVariant.
 */
#include "core/data/db/timestamp.h"

#include <QTest>

class TestTimestamp : public QObject
{
    Q_OBJECT
private slots:
    void isoRoundTrip_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("micros");
        QTest::addColumn<QString>("canonical");
        QTest::newRow("utc micro") << "2026-12-15T03:16:04.123456Z" << Q_INT64_C(1797304564123456)
                                   << "2026-12-15T03:16:04.123456Z";
        QTest::newRow("millis") << "2026-12-15T03:16:04.123Z" << Q_INT64_C(1797304564123000)
                                << "2026-12-15T03:16:04.123000Z";
        // Digits past the sixth are dropped: .123456789 gives 123456 microseconds, with the 789
        // nanoseconds gone.
        QTest::newRow("nanos cut") << "2026-12-15T03:16:04.123456789Z" << Q_INT64_C(1797304564123456)
                                   << "2026-12-15T03:16:04.123456Z";
        // The offset is applied and then forgotten: 08:46:04 less 5:30 is 03:16:04, and the
        // canonical text ends in Z.
        QTest::newRow("offset") << "2026-12-15T08:46:04+05:30" << Q_INT64_C(1797304564000000)
                                << "2026-12-15T03:16:04.000000Z";
        QTest::newRow("before epoch") << "1969-12-31T23:59:59.999999Z" << Q_INT64_C(-1)
                                      << "1969-12-31T23:59:59.999999Z";
    }

    void isoRoundTrip()
    {
        QFETCH(QString, text);
        QFETCH(qint64, micros);
        QFETCH(QString, canonical);
        const auto parsed = Timestamp::fromIsoString(text);
        // QVERIFY returns from the test on failure, so an empty result is not dereferenced below.
        QVERIFY(parsed.has_value());
        QCOMPARE(parsed->microsecondsSinceEpoch(), micros);
        QCOMPARE(parsed->toIsoString(), canonical);
    }

    void rejectsBadText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << "";
        QTest::newRow("month 13") << "2026-13-01T00:00:00Z";
        QTest::newRow("words") << "yesterday";
    }

    void rejectsBadText()
    {
        QFETCH(QString, text);
        QVERIFY(!Timestamp::fromIsoString(text).has_value());
    }

    void partsAndOrder()
    {
        // The nanoseconds count forward even before the epoch: -1 s plus 0.5 s is -500000
        // microseconds, and the parts come back as -1 and 500000000.
        const Timestamp t = Timestamp::fromSecondsAndNanoseconds(-1, 500000000);
        QCOMPARE(t.microsecondsSinceEpoch(), Q_INT64_C(-500000));
        QCOMPARE(t.seconds(), Q_INT64_C(-1));
        QCOMPARE(t.nanoseconds(), 500000000);
        QVERIFY(Timestamp::fromMicroseconds(1) < Timestamp::fromMicroseconds(2));
        QCOMPARE(Timestamp::fromMilliseconds(5), Timestamp::fromMicroseconds(5000));
        QCOMPARE(QVariant::fromValue(t).value<Timestamp>(), t);
    }
};

QTEST_GUILESS_MAIN(TestTimestamp)
#include "tst_timestamp.moc"
