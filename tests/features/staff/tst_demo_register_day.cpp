/*
 * Runs the demo shell with a clock and a device time zone that the test picks, to check what its
 * cash register pages count as today. Each data row sets the zone, then the clock, and only then
 * builds the shell window; it goes through the sidebar to the overview and from its first open row
 * to that person's page. The clock, the fixture and the process's TZ variable outlive a row, so
 * the zone is put back after each one.
 */
#include "features/staff/screens/cash_register_screen_model.h"
#include "support/demo_shell_window.h"

#include <QTest>
#include <QTimeZone>

#include <ctime>

namespace {

// The time stands at the moment the test sets; timers still run on the system clock, so the
// shell's own delays pass as they do in the app.
class StillClock final : public Clock
{
public:
    Timestamp now() const override { return at; }
    std::unique_ptr<ClockAlarm> callAfter(std::chrono::milliseconds delay, std::function<void()> callback) override
    {
        return Clock::system().callAfter(delay, std::move(callback));
    }

    Timestamp at = Clock::system().now();
};

// An empty zone removes TZ instead of setting it to an empty value, so the system's own zone
// applies again. The C library keeps the zone it last read, hence the tzset() once the variable
// has changed.
void setDeviceZone(const QByteArray& zone)
{
    if (zone.isEmpty())
        qunsetenv("TZ");
    else
        qputenv("TZ", zone);
    tzset();
}

}  // namespace

// The demo's registers of today, at any hour of the device's day and in any zone: the overview
// of "/cash-register" lists the seven registers opened today, five of them open, and an open
// one's row opens that person's register, open, as its page keys today.
class TestDemoRegisterDay : public QObject
{
    Q_OBJECT

    StillClock m_clock;
    DemoPageFixture m_page;
    // Read when the test object is built, before a row changes TZ. A variable that was not set
    // reads as empty, which setDeviceZone() turns back into not set.
    QByteArray m_zone = qgetenv("TZ");

private slots:
    void initTestCase() { AppContext::setCurrent(&m_page.initTestCase({m_clock, m_page.device, {}})); }
    void init() { m_page.init(); }
    void cleanup()
    {
        setDeviceZone(m_zone);
        m_page.cleanup();
    }

    void todaysRegistersAreFound_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QDateTime>("moment");
        const auto utc = [](int day, int hour, int minute) {
            return QDateTime(QDate(2026, 3, day), QTime(hour, minute), QTimeZone::utc());
        };
        QTest::newRow("UTC evening") << QByteArray("UTC") << utc(5, 18, 45);
        QTest::newRow("UTC morning") << QByteArray("UTC") << utc(5, 5, 0);
        // India is 5:30 ahead, so 18:45 UTC on 5 March is 00:15 on 6 March there: the device's day
        // is already one past the UTC day.
        QTest::newRow("India just after midnight") << QByteArray("Asia/Kolkata") << utc(5, 18, 45);
        QTest::newRow("India afternoon") << QByteArray("Asia/Kolkata") << utc(5, 9, 0);
        // The opposite case: New York is 5 hours behind on this date, so 04:30 UTC on 6 March is
        // still 23:30 on 5 March.
        QTest::newRow("New York late evening") << QByteArray("America/New_York") << utc(6, 4, 30);
    }
    void todaysRegistersAreFound()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QDateTime, moment);
        setDeviceZone(zone);
        m_clock.at = Timestamp::fromDateTime(moment);

        DemoShellWindow shell(m_page.demo(), QStringLiteral("/billing"), {1280, 800});
        QVERIFY(shell.press([&] {
            QQuickItem* link = shell.named("sidebarLink/cash-register");
            return link && link->isVisible() ? link : nullptr;
        }));
        auto* overview = shell.pageAt<CashRegisterScreenModel>("/cash-register");
        QVERIFY(overview && !overview->personal());
        QTRY_COMPARE_WITH_TIMEOUT(overview->status(), ScreenModel::Status::Ready, 10000);
        QVERIFY(overview->todayOnly());
        const QList<RegisterRow> rows = overview->shownRegisters();
        QCOMPARE(rows.size(), 7);
        const qsizetype open = std::count_if(rows.begin(), rows.end(), [](const RegisterRow& row) { return row.open; });
        QCOMPARE(open, 5);
        // An index into the overview's rows, which also names the row's item below. The count of
        // five open rows has already passed, so the search cannot run to the end.
        const qsizetype first = std::find_if(rows.begin(), rows.end(), [](const RegisterRow& row) { return row.open; }) - rows.begin();

        const QString row = QStringLiteral("registerRow") + QString::number(first);
        QVERIFY(shell.press([&] {
            QQuickItem* item = shell.named(row);
            return item && item->isVisible() ? item : nullptr;
        }));
        CashRegisterScreenModel* personal = nullptr;
        // Both pages use the same model type, so a successful cast does not show that the shell
        // has moved on; personal() tells them apart. The assignment sits inside the condition so
        // that each retry takes the model of the page shown at that moment.
        QTRY_VERIFY_WITH_TIMEOUT(shell.page() && (personal = shell.page()->property("viewModel").value<CashRegisterScreenModel*>())
                                     && personal->personal(),
                                 10000);
        QTRY_VERIFY_WITH_TIMEOUT(personal->resolved() && personal->status() == ScreenModel::Status::Ready, 10000);
        QCOMPARE(personal->staffName(), rows.at(first).staffName);
        QVERIFY(personal->hasRegister());
        QVERIFY(personal->registerOpen());
        QVERIFY(shell.named("closeRegisterButton")->isVisible());
    }
};

QTEST_MAIN(TestDemoRegisterDay)
#include "tst_demo_register_day.moc"
