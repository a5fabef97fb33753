/*
 * Checks how a report period and an offset become a start and an end date, with the current time
 * taken from a fake clock so that results don't depend on the day of the run. The ranges table
 * gives a period, an offset in units of that period, the clock's time and the expected first and
 * last day; the ranges slot sets the clock and compares both ends. The remaining slots cover
 * custom periods and the exact edge of a range.
 */
#include "core/utils/report_period.h"
#include "support/fake_clock.h"

#include <QTest>

namespace {
QDateTime local(const char* text)
{
    // Text without a zone is read as local time. The format takes seconds with or without a
    // fraction, and both forms are used below.
    return QDateTime::fromString(QString::fromLatin1(text), Qt::ISODateWithMs);
}
}

class TestReportPeriod : public QObject
{
    Q_OBJECT
private slots:
    void ranges_data()
    {
        QTest::addColumn<int>("period");
        QTest::addColumn<int>("offset");
        QTest::addColumn<QString>("now");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        // The columns hold plain integers, so the enum values are converted here and turned back
        // in ranges().
        const int today = int(ReportPeriod::today), week = int(ReportPeriod::week), month = int(ReportPeriod::month);
        QTest::newRow("today") << today << 0 << "2026-03-05T15:50:00" << "2026-03-05" << "2026-03-05";
        QTest::newRow("yesterday across a year") << today << -1 << "2026-01-01T00:10:00" << "2025-12-31"
                                                 << "2025-12-31";
        QTest::newRow("tomorrow onto leap day") << today << 1 << "2028-02-28T12:00:00" << "2028-02-29"
                                                << "2028-02-29";
        // Weeks run from Monday to Sunday: 11 March belongs to the week of the 9th, and one week
        // earlier is 2 to 8 March.
        QTest::newRow("last week from a Wednesday") << week << -1 << "2026-03-11T09:00:00" << "2026-03-02"
                                                    << "2026-03-08";
        // Sunday closes a week instead of opening one, so 8 March still belongs to the week that
        // began on the 2nd.
        QTest::newRow("week of a Sunday") << week << 0 << "2026-03-08T23:00:00" << "2026-03-02" << "2026-03-08";
        QTest::newRow("week of a Monday") << week << 0 << "2026-03-02T00:00:00" << "2026-03-02" << "2026-03-08";
        QTest::newRow("week rolls into previous month") << week << 0 << "2026-04-01T10:00:00" << "2026-03-30"
                                                        << "2026-04-05";
        QTest::newRow("week across a year") << week << 0 << "2027-01-01T10:00:00" << "2026-12-28"
                                            << "2027-01-03";
        // Where clocks go forward on 29 March, adding 168 hours to Monday the 23rd would give
        // 01:00 on the 30th. Counting in days keeps the start at midnight.
        QTest::newRow("next week over a clock change") << week << 1 << "2026-03-25T10:00:00" << "2026-03-30"
                                                       << "2026-04-05";
        QTest::newRow("month") << month << 0 << "2026-03-05T10:00:00" << "2026-03-01" << "2026-03-31";
        QTest::newRow("next month from December") << month << 1 << "2026-12-15T10:00:00" << "2027-01-01"
                                                  << "2027-01-31";
        QTest::newRow("leap February") << month << 0 << "2028-02-10T10:00:00" << "2028-02-01" << "2028-02-29";
        QTest::newRow("plain February") << month << 0 << "2027-02-10T10:00:00" << "2027-02-01" << "2027-02-28";
        // Twelve months back from January 2026 is January 2025, and one more is December 2024.
        // Starting on the 31st must not shift the result.
        QTest::newRow("13 months back") << month << -13 << "2026-01-31T10:00:00" << "2024-12-01" << "2024-12-31";
    }

    void ranges()
    {
        QFETCH(int, period);
        QFETCH(int, offset);
        QFETCH(QString, now);
        QFETCH(QString, first);
        QFETCH(QString, last);
        FakeClock clock;
        clock.set(local(now.toLatin1().constData()));
        const DateRange range = getDateRange(ReportPeriod(period), offset, clock);
        QCOMPARE(range.start, QDateTime(QDate::fromString(first, Qt::ISODate), QTime(0, 0)));
        QCOMPARE(range.end, QDateTime(QDate::fromString(last, Qt::ISODate), QTime(23, 59, 59)));
        QCOMPARE(range.start.time(), QTime(0, 0));
    }

    void customPeriodIsToday()
    {
        FakeClock clock;
        clock.set(local("2026-03-05T15:50:00"));
        // The offset of 5 has no effect on a custom period, which falls back to today.
        QCOMPARE(getDateRange(ReportPeriod::custom, 5, clock), DateRange::today(clock));
        QCOMPARE(DateRange::today(clock).start, local("2026-03-05T00:00:00"));
    }

    void customRangeIgnoresTimes()
    {
        // The start is deliberately later than the end: the days are kept in the order given, and
        // just the times are replaced.
        const DateRange range = DateRange::custom(local("2026-03-05T15:50:00"), local("2026-03-01T01:00:00"));
        QCOMPARE(range.start, local("2026-03-05T00:00:00"));
        QCOMPARE(range.end, local("2026-03-01T23:59:59"));
    }

    void lastHalfSecondFallsOutside()
    {
        FakeClock clock;
        clock.set(local("2026-03-05T10:00:00"));
        const DateRange range = getDateRange(ReportPeriod::month, 0, clock);
        // The end is 23:59:59 with no milliseconds, so a moment within the last second of the
        // month compares as later than the range.
        QVERIFY(local("2026-03-31T23:59:59.500") > range.end);
        QVERIFY(local("2026-03-31T23:59:59.000") <= range.end);
    }
};

QTEST_GUILESS_MAIN(TestReportPeriod)
#include "tst_report_period.moc"
