/*
 * Runs the app's own code for a member with few rights against a store that enforces its rules, so
 * a read or write that asks for too much shows up as a failure. The accounts and the seeded
 * documents come from the shared rules table, and each test signs in a new till on the same served
 * store. One test follows the clock card from login to its displayed text, the other an activity
 * stamp to the document it lands in.
 */
#include "network_store_link.h"

#include "core/data/db/timestamp.h"
#include "core/modules/service_set.h"
#include "core/services/diagnostics/diagnostics_services.h"
#include "features/staff/providers/logged_in_staff_notifier.h"
#include "features/staff/widgets/staff_clock_widget_model.h"
#include "models/staff_model.h"

#include "support/database_test_support.h"
#include "support/fake_clock.h"
#include "support/served_store_fixture.h"
#include "support/served_till.h"
#include "support/store_rules_requests.h"
#include "support/store_rules_table.h"

#include <QTest>
#include <memory>

using StoreRulesTable::isRefusal;

namespace {

constexpr qint64 minuteMicros = 60LL * 1000 * 1000;

}  // namespace

// A till signed in as a member who holds only their own attendance, against the served store:
// what the app reads and writes for them on its own is what the rules let them.
class TestServedMemberTill : public QObject
{
    Q_OBJECT

    FakeClock m_clock;
    std::unique_ptr<ServedStoreFixture> m_served;

    std::unique_ptr<ServedTill> memberTill()
    {
        const StoreRulesTable::Caller& staff = StoreRulesTable::callerNamed("staff");
        return std::make_unique<ServedTill>(*m_served, m_clock, staff.uid, staff.email, "ownerA");
    }

    // Read from the store and not through the till, so it can also show documents the member's own
    // reads might not reach.
    std::optional<QVariantMap> stored(const QString& path)
    {
        const std::optional<StoredDocument> document = awaitTask(m_served->cloud().store()->getDocument(path));
        return document ? std::optional<QVariantMap>(document->data) : std::nullopt;
    }

private slots:
    void initTestCase()
    {
        m_served = std::make_unique<ServedStoreFixture>(m_clock);
        m_served->put(StoreRulesTable::seed());
    }

    void theClockCardReadsOnlyTheMembersOwnDay()
    {
        const Timestamp now = m_clock.now();
        // 30 times 60,000,000 microseconds before now. With the clock left standing, this is what
        // the card must show as 00:30.
        const QVariant halfAnHourAgo = QVariant::fromValue(Timestamp::fromMicroseconds(now.microsecondsSinceEpoch() - 30 * minuteMicros));
        const QString base = QStringLiteral("users/ownerA/attendance/");
        // The two records match except for whose they are, so a card that took in the other
        // member's day would show two entries instead of one.
        m_served->put({{base + "mine", {{"staffId", "m-staff"}, {"staffName", "Ravi"}, {"date", QVariant::fromValue(now)},
                                        {"clockIn", halfAnHourAgo}, {"status", "clockedIn"}}},
                       {base + "theirs", {{"staffId", "m-cashier"}, {"staffName", "Meena"}, {"date", QVariant::fromValue(now)},
                                          {"clockIn", halfAnHourAgo}, {"status", "clockedIn"}}}});
        const std::unique_ptr<ServedTill> till = memberTill();
        StaffModel ravi;
        ravi.id = QStringLiteral("m-staff");
        ravi.name = QStringLiteral("Ravi");
        ravi.email = QStringLiteral("staff@quelmo.test");
        ravi.createdAt = now;
        m_served->put({{"users/ownerA/staff/m-staff", ravi.toFirestore()},
                       {"users/ownerA/staff/m-cashier", {{"name", "Meena"}, {"isActive", true}}}});
        StaffClockWidgetModel card(till->context->services());
        // The card already exists when the member logs in, so it has to pick up the login by
        // itself.
        till->context->services().get<LoggedInStaffNotifier>().login(ravi);

        // Waits up to ten real seconds, but stops on a failure as well, so the next line can
        // report the card's error text.
        QVERIFY(QTest::qWaitFor([&] { return !card.loading() || card.status() == ScreenModel::Status::Failed; }, 10000));
        QVERIFY2(card.shown(), qPrintable(card.errorText()));
        QVERIFY(card.clockedIn());
        QCOMPARE(card.state().mine.size(), 1);
        QCOMPARE(card.state().open->id, QStringLiteral("mine"));
        QCOMPARE(card.todayText(), QStringLiteral("Today: 00:30"));

        // Their own staff record, which the session follows, is theirs to read; another's is not.
        const StoreRulesTable::Caller& staff = StoreRulesTable::callerNamed("staff");
        // A bare link under the same account puts single requests to the store, showing the rules'
        // own answer with no app code between.
        const std::shared_ptr<NetworkStoreLink> link = m_served->linkAs(staff.uid, staff.email, m_clock);
        QVERIFY(!errorOf([&] { return link->getDocument("users/ownerA/staff/m-staff"); }));
        QVERIFY(isRefusal(errorOf([&] { return link->getDocument("users/ownerA/staff/m-cashier"); })));
        // Names the whole collection with no filter. Its refusal shows that the card could not
        // have loaded by reading everyone's attendance.
        QuerySpec everyone;
        everyone.path = QStringLiteral("users/ownerA/attendance");
        QVERIFY(isRefusal(errorOf([&] { return link->runQuery(everyone); })));
    }

    void aMembersActivityStampGoesToTheirOwnDocument()
    {
        const std::unique_ptr<ServedTill> till = memberTill();
        // Kept for comparison at the end: the stamp must leave the shop's document exactly as it
        // was.
        const std::optional<QVariantMap> storeBefore = stored("users/ownerA");
        awaitTask(till->context->diagnostics().metrics.trackActivity());
        // A missing document becomes an empty map, so a stamp that went elsewhere fails the check
        // on lastActiveAt instead of reading an empty optional.
        const QVariantMap activity = stored("users/m-staff").value_or(QVariantMap()).value("activity").toMap();
        QVERIFY(activity.value("lastActiveAt").canConvert<Timestamp>());
        QCOMPARE(activity.value("appVersion").toString(), till->context->diagnostics().metrics.versionText());
        QCOMPARE(stored("users/ownerA"), storeBefore);
    }
};

QTEST_GUILESS_MAIN(TestServedMemberTill)
#include "tst_served_member_till.moc"
