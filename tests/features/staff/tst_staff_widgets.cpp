/*
 * Checks the staff feature's display text and two of its QML pieces with Qt Test. Where a slot has
 * a partner ending in _data, Qt Test runs the partner first to fill a table, then calls the slot
 * once per row, and QFETCH reads the columns by name and type. The text cases build a model, wrap
 * it in a QVariant as QML would pass it, and compare the returned string. The number pad and the
 * payroll row are instead compiled from QML source held in the test, put into a shown window, and
 * checked through their items and properties. Slots keep no state between them, so they can run
 * alone or in another order.
 */
#include "features/staff/models/attendance_formats.h"
#include "features/staff/models/location_result.h"
#include "features/staff/widgets/attendance_text.h"
#include "support/scene_items.h"

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlExpression>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>

// The staff pieces on their own: the PIN pad's keys (none while it is disabled), and the text
// of a captured location.
class TestStaffWidgets : public QObject
{
    Q_OBJECT

    static QByteArray padSource(bool enabled)
    {
        // The three actions append to one list, so the order of presses across digits, clear and
        // backspace is kept. Starting from a QByteArray is what lets the later pieces be joined
        // with plus, since two bare literals cannot be added.
        return QByteArray("import QtQuick\nimport features.staff\n"
                          "NumberPad {\n"
                          "    property var pressed: []\n"
                          "    padEnabled: ") + (enabled ? "true" : "false") + "\n"
               "    digitAction: function(d) { pressed = pressed.concat([d]) }\n"
               "    backspaceAction: function() { pressed = pressed.concat([\"back\"]) }\n"
               "    clearAction: function() { pressed = pressed.concat([\"C\"]) }\n"
               "}\n";
    }

private slots:
    void thePadsKeys_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QStringList>("pressed");
        // The expected order is the order in which the test clicks the keys, with "C" between 9
        // and 0. Backspace is recorded as "back", the word its action in padSource appends.
        QTest::newRow("enabled") << true << QStringList{"1", "2", "3", "4", "5", "6", "7", "8", "9", "C", "0", "back"};
        // A disabled pad must still show twelve keys of full size, as the size checks run for this
        // row too; only the recorded presses stay empty.
        QTest::newRow("disabled ignores every key") << false << QStringList{};
    }
    // Clicks the keys through the window with real mouse events, so hit testing and the enabled
    // state take part, then compares what the pad's actions recorded.
    void thePadsKeys()
    {
        QFETCH(bool, enabled);
        QFETCH(QStringList, pressed);
        QQuickView view;
        // Has to come before setData, which resolves the import of features.staff while compiling
        // the source.
        view.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
        QQmlComponent component(view.engine());
        // The URL only names the source in error messages and serves as the base for relative
        // paths; the content is the byte array.
        component.setData(padSource(enabled), QUrl(QStringLiteral("qrc:/pad_test.qml")));
        // The caller owns what create() returns. Declared after the view, the pad is destroyed
        // before the view and its engine.
        QScopedPointer<QObject> made(component.create());
        QVERIFY2(made, qPrintable(component.errorString()));
        auto* pad = qobject_cast<QQuickItem*>(made.get());
        // Sets the visual parent, not the owner. Without it the pad is in no scene, and neither
        // drawing nor clicks would reach it.
        pad->setParentItem(view.contentItem());
        view.resize(400, 400);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // The height may only settle once the event loop has run, and the click positions below
        // depend on the finished layout.
        QTRY_VERIFY(pad->height() > 0);
        // These are the endings of the item names, so backspace is spelled out here although its
        // action records "back".
        const QStringList keys{"1", "2", "3", "4", "5", "6", "7", "8", "9", "C", "0", "Backspace"};
        for (const QString& key : keys) {
            auto* button = itemNamed(pad, QStringLiteral("padKey") + key);
            QVERIFY2(button, qPrintable(key));
            QCOMPARE(button->width(), 72.0);
            QCOMPARE(button->height(), 56.0);
            // mouseClick wants window coordinates, so the button's own centre, (36, 28) for a 72
            // by 56 key, is mapped to the scene first.
            const QPointF centre = button->mapToScene(QPointF(button->width() / 2, button->height() / 2));
            QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
        }
        // Compared once after the last click, so a missed key, a doubled one or a wrong order
        // fails alike.
        QCOMPARE(pad->property("pressed").toStringList(), pressed);
    }

    void recordTimesAndDurations_data()
    {
        QTest::addColumn<QTime>("clockIn");
        QTest::addColumn<qint64>("minutes");
        QTest::addColumn<QString>("time");
        QTest::addColumn<QString>("duration");
        // 545 minutes are 9 × 60 + 5, hence "09:05"; the hour after midnight reads as 12 AM.
        QTest::newRow("five past midnight, 9 h 5 min") << QTime(0, 5) << qint64(545) << "12:05 AM" << "09:05";
        // 7500 / 60 is 125: hours run past 24 without turning into days.
        QTest::newRow("half past noon, 125 h") << QTime(12, 30) << qint64(7500) << "12:30 PM" << "125:00";
        // A negative number of minutes is the table's sign for a record without a clock-out.
        QTest::newRow("open") << QTime(8, 0) << qint64(-1) << "8:00 AM" << "-";
    }
    void recordTimesAndDurations()
    {
        QFETCH(QTime, clockIn);
        QFETCH(qint64, minutes);
        QFETCH(QString, time);
        QFETCH(QString, duration);
        AttendanceModel record;
        record.clockIn = Timestamp::fromDateTime(QDateTime(QDate(2025, 3, 5), clockIn));
        // A minute is 60,000,000 microseconds, so 545 minutes come to 32,700,000,000, beyond 32
        // bits; the qint64 column keeps the product whole.
        if (minutes >= 0)
            record.clockOut = Timestamp::fromMicroseconds(record.clockIn.microsecondsSinceEpoch() + minutes * 60'000'000);
        QCOMPARE(AttendanceText::clockTime(QVariant::fromValue(record.clockIn)), time);
        QCOMPARE(AttendanceText::duration(QVariant::fromValue(record)), duration);
        QCOMPARE(AttendanceText::clockTime(QVariant()), QStringLiteral("-"));
    }

    // Between 9:00:30 and 9:59:59 lie 59 minutes and 29 seconds, and the odd seconds add no minute
    // to the total.
    void dayTotalsLeaveOpenRecordsOut()
    {
        AttendanceModel closed;
        closed.clockIn = Timestamp::fromDateTime(QDateTime(QDate(2025, 3, 5), QTime(9, 0, 30)));
        closed.clockOut = Timestamp::fromDateTime(QDateTime(QDate(2025, 3, 5), QTime(9, 59, 59)));
        // Has a clock-in but no clock-out, and goes first in the list, so the total must pass over
        // it and still count the closed record behind it.
        AttendanceModel open;
        open.clockIn = Timestamp::fromDateTime(QDateTime(QDate(2025, 3, 5), QTime(11, 0)));
        QCOMPARE(AttendanceText::dayTotal({QVariant::fromValue(open), QVariant::fromValue(closed)}), QStringLiteral("00:59"));
        // A day without records totals zero, whereas a single open record's duration is a dash.
        QCOMPARE(AttendanceText::dayTotal({}), QStringLiteral("00:00"));
    }

    void dayHeadings_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("heading");
        QTest::addColumn<QString>("groupHeading");
        // The key is year, month, day. The heading drops the day's leading zero, while the group
        // heading keeps both zeros and the year.
        QTest::newRow("a day") << "2025-03-04" << "Tue, 4 Mar" << "04/03/2025";
        QTest::newRow("new year") << "2026-01-05" << "Mon, 5 Jan" << "05/01/2026";
        // Two parts instead of three: the key comes back unchanged from both functions.
        QTest::newRow("malformed, as stored") << "2025-3" << "2025-3" << "2025-3";
        // Has the right number of parts, so counting the dashes is not enough to accept a key.
        QTest::newRow("not numbers, as stored") << "a-b-c" << "a-b-c" << "a-b-c";
    }
    void dayHeadings()
    {
        QFETCH(QString, key);
        QFETCH(QString, heading);
        QFETCH(QString, groupHeading);
        QCOMPARE(AttendanceText::dayHeading(key), heading);
        QCOMPARE(AttendanceText::dayGroupHeading(key), groupHeading);
    }

    void locationTexts_data()
    {
        QTest::addColumn<QVariant>("latitude");
        QTest::addColumn<QVariant>("longitude");
        QTest::addColumn<QVariant>("inside");
        QTest::addColumn<QString>("text");
        // The inside flag is set here, yet without a position it has no effect.
        QTest::newRow("no position") << QVariant() << QVariant() << QVariant(true) << "-";
        // One coordinate alone does not count as a position.
        QTest::newRow("latitude only") << QVariant(12.9) << QVariant() << QVariant(true) << "-";
        QTest::newRow("inside") << QVariant(12.9) << QVariant(77.5) << QVariant(true) << "Inside";
        QTest::newRow("outside") << QVariant(12.9) << QVariant(77.5) << QVariant(false) << "Outside";
        // With a position but no flag the text is "Outside": a record is called inside only when
        // it says so.
        QTest::newRow("no flag") << QVariant(12.9) << QVariant(77.5) << QVariant() << "Outside";
    }
    void locationTexts()
    {
        QFETCH(QVariant, latitude);
        QFETCH(QVariant, longitude);
        QFETCH(QVariant, inside);
        QFETCH(QString, text);
        AttendanceModel record;
        // An invalid QVariant in the table leaves the field untouched, which is how the rows
        // express a missing value.
        if (latitude.isValid())
            record.clockOutLat = latitude.toDouble();
        if (longitude.isValid())
            record.clockOutLng = longitude.toDouble();
        if (inside.isValid())
            record.clockOutInside = inside.toBool();
        // Only clock-out fields are filled, so false must select them and true, asking for the
        // other end of the record, must find nothing.
        QCOMPARE(AttendanceText::locationOf(QVariant::fromValue(record), false), text);
        QCOMPARE(AttendanceText::locationOf(QVariant::fromValue(record), true), QStringLiteral("-"));
    }

    void timeRows_data()
    {
        QTest::addColumn<QVariant>("moment");
        QTest::addColumn<QString>("text");
        // The 41 seconds are cut to "00.000": the row shows the time to the minute.
        QTest::newRow("a time") << QVariant::fromValue(Timestamp::fromDateTime(QDateTime(QDate(2025, 3, 5), QTime(9, 7, 41))))
                                << "2025-03-05 09:07:00.000";
        QTest::newRow("none") << QVariant() << "Not set";
    }
    void timeRows()
    {
        QFETCH(QVariant, moment);
        QFETCH(QString, text);
        QCOMPARE(AttendanceText::timeRow(moment), text);
    }

    void payrollRows_data()
    {
        QTest::addColumn<bool>("salary");
        QTest::addColumn<int>("advances");
        QTest::addColumn<QString>("netSalary");
        QTest::addColumn<bool>("editable");
        QTest::addColumn<QStringList>("lines");
        // Two advances are handed over, but a payment that is itself an advance lists none.
        QTest::newRow("an advance") << false << 2 << "" << true << QStringList{};
        QTest::newRow("a salary without advances") << true << 0 << "Rs. 15000.00" << false << QStringList{};
        QTest::newRow("a salary with two advances") << true << 2 << "Rs. 12000.00" << true
                                                   << QStringList{"- Rs. 2000.00 advance on 03 Mar 2025",
                                                                  "- Rs. 1000.50 advance on 10 Mar 2025"};
    }
    void payrollRows()
    {
        QFETCH(bool, salary);
        QFETCH(int, advances);
        QFETCH(QString, netSalary);
        QFETCH(bool, editable);
        QFETCH(QStringList, lines);
        PayrollPaymentModel payment;
        payment.type = salary ? PayrollPaymentType::salary : PayrollPaymentType::advance;
        payment.amount = 15000;
        payment.paidThrough = "UPI";
        payment.paidOn = Timestamp::fromDateTime(QDateTime(QDate(2025, 3, 31), QTime(10, 0)));
        QVariantList given;
        // The advances column picks the first entries of this list, so a row may ask for two at
        // most.
        const QList<QPair<double, QDate>> made{{2000, QDate(2025, 3, 3)}, {1000.5, QDate(2025, 3, 10)}};
        for (int i = 0; i < advances; ++i) {
            PayrollPaymentModel advance;
            advance.type = PayrollPaymentType::advance;
            advance.amount = made.at(i).first;
            advance.paidOn = Timestamp::fromDateTime(made.at(i).second.startOfDay());
            given.append(QVariant::fromValue(advance));
        }
        // The same lines are expected from the function here and from the row's own property
        // further down.
        QCOMPARE(AttendanceText::advanceLines(QVariant::fromValue(payment), given), lines);

        QQuickView view;
        view.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
        QQmlComponent component(view.engine());
        // The alias exposes the inner row, so the test can reach it from the root; header and row
        // share one width as on a table.
        component.setData("import QtQuick\nimport features.staff\n"
                          "Column {\n"
                          "    width: 600\n"
                          "    property alias row: row\n"
                          "    PayrollTableHeader { width: parent.width }\n"
                          "    PayrollPaymentRow { id: row; width: parent.width }\n"
                          "}\n",
                          QUrl(QStringLiteral("qrc:/payroll_test.qml")));
        QScopedPointer<QObject> made2(component.create());
        QVERIFY2(made2, qPrintable(component.errorString()));
        auto* table = qobject_cast<QQuickItem*>(made2.get());
        table->setParentItem(view.contentItem());
        auto* row = table->property("row").value<QQuickItem*>();
        row->setProperty("payment", QVariant::fromValue(payment));
        row->setProperty("amountText", QStringLiteral("Rs. 15000.00"));
        // Handed over as finished text; nothing here works it out from the amounts.
        row->setProperty("netSalaryText", netSalary);
        row->setProperty("advances", given);
        // The edit button shows only when the row has an action. The action is a JavaScript
        // function, so it is assigned by an expression evaluated with the row as its scope.
        if (editable) {
            QQmlExpression set(qmlContext(row), row, QStringLiteral("editAction = function() {}"));
            set.evaluate();
        }
        view.resize(600, 200);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        auto* net = itemNamed(row, QStringLiteral("netSalaryText"));
        QCOMPARE(net->isVisible(), !netSalary.isEmpty());
        QCOMPARE(row->property("advanceLines").toStringList(), lines);
        auto* editButton = itemNamed(row, QStringLiteral("editPaymentButton"));
        QCOMPARE(editButton->isVisible(), editable);
        // The last cell keeps its width either way, so the columns stay under the header's.
        QCOMPARE(editButton->parentItem()->width(), 48.0);
    }

    void locationResultsAsText_data()
    {
        QTest::addColumn<double>("latitude");
        QTest::addColumn<double>("longitude");
        QTest::addColumn<bool>("inside");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("text");
        QTest::newRow("inside, no address") << 12.9716 << 77.5946 << true << QString() << "LocationResult(12.9716, 77.5946, Inside, no address)";
        QTest::newRow("outside with an address") << 12.0 << -0.5 << false << "MG Road" << "LocationResult(12.0, -0.5, Outside, MG Road)";
    }
    void locationResultsAsText()
    {
        QFETCH(double, latitude);
        QFETCH(double, longitude);
        QFETCH(bool, inside);
        QFETCH(QString, address);
        QFETCH(QString, text);
        // The table's empty string becomes nullopt, the case printed as "no address".
        LocationResult result{latitude, longitude, address.isEmpty() ? std::nullopt : std::optional<QString>(address), inside};
        QCOMPARE(result.toString(), text);
    }
};

QTEST_MAIN(TestStaffWidgets)
#include "tst_staff_widgets.moc"
