// The day picker's bounds and result and the time picker's 12-hour clock, without QML.
#include "core/widgets/date_picker_model.h"
#include "core/widgets/time_picker_model.h"

#include <QSignalSpy>
#include <QTest>

namespace {
// Bounds and expected days are whole hours, midnight unless an hour is given.
QDateTime hourAt(int year, int month, int day, int hour = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, 0));
}
}

class TestDateTimePickerModels : public QObject
{
    Q_OBJECT
private slots:
    void aDayWithinTheBoundsIsChosenAndGiven()
    {
        DatePickerModel model;
        model.open(hourAt(2024, 1, 1), hourAt(2024, 3, 14, 15), hourAt(2024, 6, 30));
        QCOMPARE(model.displayedMonth(), QDate(2024, 3, 1));
        QVERIFY(model.hasSelection());
        QCOMPARE(model.selectedLabel(), QString("Thu, Mar 14 2024"));
        QSignalSpy finished(&model, &DatePickerModel::finished);
        // The initial day was given at 15:00, but a tapped day comes back as its midnight; the old
        // hour isn't carried over.
        model.tapDay(20);
        model.accept();
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished[0][0].toDateTime(), hourAt(2024, 3, 20));
    }

    void aDayOutsideTheBoundsOpensOnTheNearestBound_data()
    {
        QTest::addColumn<QDateTime>("initial");
        QTest::addColumn<QDate>("shown");
        QTest::newRow("before") << hourAt(2023, 5, 1) << QDate(2024, 1, 1);
        QTest::newRow("after") << hourAt(2025, 5, 1) << QDate(2024, 6, 1);
    }
    void aDayOutsideTheBoundsOpensOnTheNearestBound()
    {
        QFETCH(QDateTime, initial);
        QFETCH(QDate, shown);
        DatePickerModel model;
        // An initial day outside the bounds moves the view to the nearest bound's month but
        // selects nothing: the bound itself is not taken as the choice.
        model.open(hourAt(2024, 1, 10), initial, hourAt(2024, 6, 20));
        QCOMPARE(model.displayedMonth(), shown);
        QVERIFY(!model.hasSelection());
        QCOMPARE(model.selectedLabel(), QString("Select date"));
        QSignalSpy finished(&model, &DatePickerModel::finished);
        // Accepting without a selection sends no signal, so a listener gets neither a date nor a
        // null.
        model.accept();
        QCOMPARE(finished.size(), 0);
    }

    void daysOutsideTheBoundsCannotBePicked()
    {
        DatePickerModel model;
        model.open(hourAt(2024, 1, 10, 9), hourAt(2024, 1, 15), hourAt(2024, 1, 20));
        model.tapDay(10); // its midnight is before 9 o'clock
        QCOMPARE(model.selected(), hourAt(2024, 1, 15));
        model.tapDay(21);
        QCOMPARE(model.selected(), hourAt(2024, 1, 15));
        // The last bound is inclusive: midnight of the 20th equals it, while the 21st was refused
        // and left the 15th selected.
        model.tapDay(20);
        QCOMPARE(model.selected(), hourAt(2024, 1, 20));
        // Day 20 is 19 places after day 1. The single chosen day is marked with the flag that
        // marks the start of a range.
        QVERIFY(model.cells().at(model.blanks() + 19).toMap().value("isStart").toBool());
    }

    void cancelGivesNothing()
    {
        DatePickerModel model;
        model.open(hourAt(2024, 1, 1), hourAt(2024, 1, 15), hourAt(2024, 1, 31));
        QSignalSpy finished(&model, &DatePickerModel::finished);
        model.cancel();
        QCOMPARE(finished.size(), 1);
        // A null value means the picker was left, although the 15th was selected at the time.
        QVERIFY(finished[0][0].isNull());
    }

    void theTwelveHourClock_data()
    {
        QTest::addColumn<QTime>("time");
        QTest::addColumn<QString>("label");
        QTest::addColumn<int>("hour12");
        QTest::addColumn<bool>("pm");
        // Hours 0 and 12 both show as 12, so the number alone is ambiguous and the pm flag tells
        // them apart.
        QTest::newRow("just after midnight") << QTime(0, 5) << "12:05 AM" << 12 << false;
        QTest::newRow("just after noon") << QTime(12, 30) << "12:30 PM" << 12 << true;
        QTest::newRow("morning") << QTime(9, 0) << "9:00 AM" << 9 << false;
        QTest::newRow("evening") << QTime(23, 59) << "11:59 PM" << 11 << true;
    }
    void theTwelveHourClock()
    {
        QFETCH(QTime, time);
        QFETCH(QString, label);
        QFETCH(int, hour12);
        QFETCH(bool, pm);
        TimePickerModel model;
        model.open(time);
        QCOMPARE(model.label(), label);
        QCOMPARE(model.hour12(), hour12);
        QCOMPARE(model.pm(), pm);
    }

    void settingTheWheels()
    {
        TimePickerModel model;
        model.open(QTime(0, 5));
        // Switching the half of the day keeps the number on the dial: 12:05 AM becomes 12:05 PM,
        // which moves the hour from 0 to 12.
        model.setPm(true);
        QCOMPARE(model.time(), QTime(12, 5));
        // The hour is read within the current half of the day, so 7 under PM is stored as 19.
        model.setHour12(7);
        model.setMinute(45);
        QCOMPARE(model.time(), QTime(19, 45));
        // 12 under PM is hour 12, not 24; moving it to AM then gives hour 0.
        model.setHour12(12);
        model.setPm(false);
        QCOMPARE(model.time(), QTime(0, 45));
        // A minute past 59 is ignored and the former value stays, instead of rolling over into the
        // next hour.
        model.setMinute(60);
        QCOMPARE(model.minute(), 45);
        QSignalSpy finished(&model, &TimePickerModel::finished);
        model.accept();
        QCOMPARE(finished[0][0].toTime(), QTime(0, 45));
        // The model still answers after accept, so the cancel is a second signal, with a null
        // value.
        model.cancel();
        QVERIFY(finished[1][0].isNull());
    }
};

QTEST_GUILESS_MAIN(TestDateTimePickerModels)
#include "tst_date_time_picker_models.moc"
