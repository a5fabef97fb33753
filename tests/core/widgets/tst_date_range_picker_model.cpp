// The range picker's month grid, bounds, selection rule, labels and results, without QML.
#include "core/widgets/date_range_picker_model.h"

#include <QSignalSpy>
#include <QTest>

namespace {
// The hour defaults to midnight, which is also the time the model gives to a tapped day.
QDateTime at(int year, int month, int day, int hour = 0, int minute = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute));
}

// The cells are one flat list, row after row with seven to a row, so row 1, column 2 is index 9. A
// blank cell gives 0.
int cellDay(const DateRangePickerModel& model, int row, int column)
{
    return model.cells().at(row * 7 + column).toMap().value("day").toInt();
}
}

// Each test builds its own model. The arguments of open are the first allowed date, the initial
// start, the initial end and the last allowed date, in that order; an empty date time means unset.
class TestDateRangePickerModel : public QObject
{
    Q_OBJECT
private slots:
    void opensOnTheInitialStartsMonthWithTheInitialRange()
    {
        DateRangePickerModel model;
        // The times of day are odd on purpose: an initial range comes back unchanged, not cut to
        // midnight.
        const QDateTime start = at(2024, 3, 4, 9, 30);
        const QDateTime end = at(2024, 3, 20, 23, 59);
        model.open(at(2024, 1, 1), start, end, at(2024, 12, 31));
        QCOMPARE(model.displayedMonth(), QDate(2024, 3, 1));
        QCOMPARE(model.monthTitle(), QString("March 2024"));
        QCOMPARE(model.start(), start);
        QCOMPARE(model.end(), end);
        QVERIFY(model.canSave());
    }

    void clampsTheShownMonthToTheBounds_data()
    {
        QTest::addColumn<QDateTime>("initialStart");
        QTest::addColumn<QDate>("shown");
        QTest::addColumn<bool>("canGoPrev");
        QTest::addColumn<bool>("canGoNext");
        // June 2023 lies before the first bound, so the view moves to that bound's month, February
        // 2024, from which there is no way back.
        QTest::newRow("before the first month") << at(2023, 6, 10) << QDate(2024, 2, 1) << false << true;
        QTest::newRow("after the last month") << at(2025, 3, 1) << QDate(2024, 11, 1) << true << false;
        QTest::newRow("within") << at(2024, 5, 31) << QDate(2024, 5, 1) << true << true;
    }
    void clampsTheShownMonthToTheBounds()
    {
        QFETCH(QDateTime, initialStart);
        QFETCH(QDate, shown);
        QFETCH(bool, canGoPrev);
        QFETCH(bool, canGoNext);
        DateRangePickerModel model;
        // Both bounds fall in the middle of a month, yet their months can be shown as a whole; the
        // arrows compare months, not days.
        model.open(at(2024, 2, 15), initialStart, initialStart, at(2024, 11, 20, 18));
        QCOMPARE(model.displayedMonth(), shown);
        QCOMPARE(model.canGoPrev(), canGoPrev);
        QCOMPARE(model.canGoNext(), canGoNext);
    }

    void theArrowsStopAtTheBoundsMonths()
    {
        DateRangePickerModel model;
        model.open(at(2024, 1, 1), at(2024, 1, 5), at(2024, 1, 6), at(2024, 3, 31));
        model.prevMonth();
        QCOMPARE(model.displayedMonth(), QDate(2024, 1, 1));
        model.nextMonth();
        model.nextMonth();
        QCOMPARE(model.displayedMonth(), QDate(2024, 3, 1));
        QVERIFY(!model.canGoNext());
        // A press at the last month changes nothing, so callers need not check canGoNext first.
        model.nextMonth();
        QCOMPARE(model.displayedMonth(), QDate(2024, 3, 1));
        QVERIFY(model.canGoPrev());
    }

    void aFirstDateAfterMidnightDisablesItsOwnDay()
    {
        DateRangePickerModel model;
        // A day is judged by its midnight. 10 January at 00:00 is before the bound of 08:15, so it
        // is disabled, while 20 January at 00:00 is before 12:00 and stays open.
        model.open(at(2024, 1, 10, 8, 15), {}, {}, at(2024, 1, 20, 12));
        QVERIFY(model.isDisabled(10));
        QVERIFY(model.isDisabled(9));
        QVERIFY(!model.isDisabled(11));
        QVERIFY(!model.isDisabled(20));
        QVERIFY(model.isDisabled(21));
        // A tap on a disabled day is ignored, so the model is protected even if the view lets the
        // tap through.
        model.tapDay(10);
        QVERIFY(!model.hasStart());
    }

    void theMonthGrid_data()
    {
        QTest::addColumn<QDate>("month");
        QTest::addColumn<int>("blanks");
        QTest::addColumn<int>("days");
        QTest::addColumn<int>("rows");
        // Rows are the blanks plus the days, rounded up to whole weeks: 0 + 30 needs 5 rows, 6 +
        // 30 needs 6, 4 + 29 needs 5 and 0 + 28 fills exactly 4.
        QTest::newRow("September 2024 begins on Sunday") << QDate(2024, 9, 1) << 0 << 30 << 5;
        QTest::newRow("June 2024 begins on Saturday") << QDate(2024, 6, 1) << 6 << 30 << 6;
        QTest::newRow("February 2024 is a leap month") << QDate(2024, 2, 1) << 4 << 29 << 5;
        QTest::newRow("February 2026 fills four rows") << QDate(2026, 2, 1) << 0 << 28 << 4;
    }
    void theMonthGrid()
    {
        QFETCH(QDate, month);
        QFETCH(int, blanks);
        QFETCH(int, days);
        QFETCH(int, rows);
        DateRangePickerModel model;
        // The initial start alone decides the month shown, and the bounds are wide enough not to
        // clamp any row of the table.
        model.open(at(2020, 1, 1), QDateTime(month, QTime(0, 0)), {}, at(2030, 1, 1));
        QCOMPARE(model.blanks(), blanks);
        QCOMPARE(model.dayCount(), days);
        QCOMPARE(model.rowCount(), rows);
        QCOMPARE(model.cells().size(), rows * 7);
        // Counting the cells with a day number shows that the padding after the last day is blank
        // too, not filled from the next month.
        int dayCells = 0;
        for (const QVariant& cell : model.cells())
            dayCells += cell.toMap().value("day").toInt() > 0 ? 1 : 0;
        QCOMPARE(dayCells, days);
        QCOMPARE(cellDay(model, 0, blanks), 1);
        // A month that begins on Sunday has no blank before day 1, and the index would be -1.
        if (blanks > 0)
            QCOMPARE(cellDay(model, 0, blanks - 1), 0);
        QCOMPARE(MonthCalendarModel::weekdayLetters, QStringList({"S", "M", "T", "W", "T", "F", "S"}));
    }

    void theSelectionRule()
    {
        DateRangePickerModel model;
        model.open(at(2024, 1, 1), {}, {}, at(2024, 12, 31));
        model.nextMonth(); // from January of an unset start to February
        model.prevMonth();
        model.tapDay(10);
        // The second tap is earlier than the first, so the two change places: 10 then 5 gives 5 to
        // 10.
        model.tapDay(5);
        QCOMPARE(model.start(), at(2024, 1, 5));
        QCOMPARE(model.end(), at(2024, 1, 10));
        QVERIFY(model.isStart(5));
        QVERIFY(model.isEnd(10));
        // The days in range are those strictly between the ends, here 6 to 9; the ends have their
        // own flags.
        QVERIFY(model.isInRange(6));
        QVERIFY(model.isInRange(9));
        QVERIFY(!model.isInRange(5));
        QVERIFY(!model.isInRange(10));

        // A complete range: the next tap starts anew.
        model.tapDay(10);
        QCOMPARE(model.start(), at(2024, 1, 10));
        QVERIFY(!model.hasEnd());
        // Tapping the start again completes a range of one day; it doesn't clear the selection.
        model.tapDay(10);
        QCOMPARE(model.start(), at(2024, 1, 10));
        QCOMPARE(model.end(), at(2024, 1, 10));
    }

    void theCellsCarryTheBand()
    {
        DateRangePickerModel model;
        model.open(at(2024, 1, 1), at(2024, 1, 5), at(2024, 1, 8), at(2024, 12, 31));
        // Day 1 sits right after the blanks. January 2024 begins on a Monday, which leaves one
        // blank, so day 5 is at index 5.
        const auto cellOf = [&](int day) { return model.cells().at(model.blanks() + day - 1).toMap(); };
        QVERIFY(cellOf(5).value("isStart").toBool());
        // The band joins the two ends: it leaves the start on its right side and reaches the end
        // on its left.
        QVERIFY(cellOf(5).value("bandRight").toBool());
        QVERIFY(!cellOf(5).value("bandLeft").toBool());
        QVERIFY(cellOf(6).value("inRange").toBool());
        QVERIFY(cellOf(8).value("isEnd").toBool());
        QVERIFY(cellOf(8).value("bandLeft").toBool());
        // The day after the end must lie outside the band.
        QVERIFY(!cellOf(9).value("inRange").toBool());
    }

    void theLabelAndSave()
    {
        DateRangePickerModel model;
        model.open(at(2024, 1, 1), {}, {}, at(2024, 12, 31));
        QCOMPARE(model.rangeLabel(), QString("Select range"));
        model.tapDay(5);
        QCOMPARE(model.rangeLabel(), QString("Jan 5"));
        QVERIFY(!model.canSave());
        QSignalSpy finished(&model, &DateRangePickerModel::finished);
        // With a start but no end, save does nothing, so no half range reaches a listener.
        model.save();
        QCOMPARE(finished.size(), 0);

        // The chosen start survives a change of month, which is how a range can span two months.
        model.nextMonth();
        model.tapDay(3);
        QCOMPARE(model.rangeLabel(), QString("Jan 5 – Feb 3"));
        QVERIFY(model.canSave());
        model.save();
        QCOMPARE(finished.size(), 1);
        const auto range = finished[0][0].value<DateRange>();
        // Both ends are midnights. The saved end is the moment Feb 3 begins, and the model doesn't
        // move it to the end of that day.
        QCOMPARE(range.start, at(2024, 1, 5));
        QCOMPARE(range.end, at(2024, 2, 3));
    }

    void closingGivesNothing()
    {
        DateRangePickerModel model;
        model.open(at(2024, 1, 1), at(2024, 1, 5), at(2024, 1, 8), at(2024, 12, 31));
        QSignalSpy finished(&model, &DateRangePickerModel::finished);
        model.cancel();
        QCOMPARE(finished.size(), 1);
        // Leaving is reported through the same signal as saving, with a null value, even though a
        // complete range was on show.
        QVERIFY(finished[0][0].isNull());
    }

    void typedEntry_data()
    {
        QTest::addColumn<QString>("startText");
        QTest::addColumn<QString>("endText");
        QTest::addColumn<QString>("startError");
        QTest::addColumn<QString>("endError");
        QTest::newRow("a range") << "5 Jan 2024" << "3 Feb 2024" << "" << "";
        QTest::newRow("one day") << "5 Jan 2024" << "5 Jan 2024" << "" << "";
        // Text is read as day, short month name and year; a date with slashes is a format error,
        // which is reported on its own field.
        QTest::newRow("not a date") << "5/1/2024" << "3 Feb 2024" << "Invalid format." << "";
        QTest::newRow("before the first date") << "31 Dec 2023" << "3 Feb 2024" << "Out of range." << "";
        QTest::newRow("after the last date") << "5 Jan 2024" << "1 Jan 2025" << "" << "Out of range.";
        // Both dates are valid and within the bounds here, so the fault is in their order, and it
        // is shown at the end field.
        QTest::newRow("end before start") << "3 Feb 2024" << "5 Jan 2024" << "" << "Invalid range.";
    }
    void typedEntry()
    {
        QFETCH(QString, startText);
        QFETCH(QString, endText);
        QFETCH(QString, startError);
        QFETCH(QString, endError);
        DateRangePickerModel model;
        // The initial range is complete, so typing starts with both fields filled in.
        model.open(at(2024, 1, 1), at(2024, 1, 2), at(2024, 1, 3), at(2024, 12, 31));
        model.startTyping();
        QVERIFY(model.typing());
        QCOMPARE(model.typedStart(), QString("2 Jan 2024"));
        QCOMPARE(model.typedEnd(), QString("3 Jan 2024"));
        QSignalSpy finished(&model, &DateRangePickerModel::finished);
        // The return value and the signal must agree: finished is sent when saveTyped returns true
        // and held back when either field has an error.
        const bool saved = model.saveTyped(startText, endText);
        QCOMPARE(model.startError(), startError);
        QCOMPARE(model.endError(), endError);
        QCOMPARE(saved, startError.isEmpty() && endError.isEmpty());
        QCOMPARE(finished.size(), saved ? 1 : 0);
        if (saved) {
            const auto range = finished[0][0].value<DateRange>();
            // The C locale keeps the month names English whatever the machine's language is.
            QCOMPARE(range.start, QDateTime(QLocale::c().toDate(startText, "d MMM yyyy"), QTime(0, 0)));
            QCOMPARE(range.end, QDateTime(QLocale::c().toDate(endText, "d MMM yyyy"), QTime(0, 0)));
        }
    }

    void typedEntryStartsEmptyWithoutACompleteRange()
    {
        DateRangePickerModel model;
        model.open(at(2024, 1, 1), {}, {}, at(2024, 12, 31));
        // One tap makes half a range. Both fields then start empty, including the one whose date
        // is already known.
        model.tapDay(4);
        model.startTyping();
        QVERIFY(model.typedStart().isEmpty());
        QVERIFY(model.typedEnd().isEmpty());
        QSignalSpy finished(&model, &DateRangePickerModel::finished);
        // Cancelling while typing also ends with a null result.
        model.cancel();
        QVERIFY(finished[0][0].isNull());
    }
};

QTEST_GUILESS_MAIN(TestDateRangePickerModel)
#include "tst_date_range_picker_model.moc"
