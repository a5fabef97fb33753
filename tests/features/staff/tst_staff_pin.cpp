/*
 * Tests staff PIN sign-in on two set-ups: a local store made anew before each test, and a live
 * store with its tills, built when a test first asks for it. A sign-in goes from the e-mail step
 * through four pad digits to the verifier, which answers with a staff member or a refusal text; on
 * success a session opens, and the logged-in staff provider shows it. Both set-ups hold the same
 * three members, and their fake clocks are advanced by hand, so locks end without real waiting.
 */
#include "app/app_context_parts.h"
#include "features/permissions/providers/logged_in_staff_provider.h"
#include "features/permissions/services/staff_session.h"
#include "features/staff/screens/staff_login_screen_model.h"
#include "domain/staff/staff_pin_lock.h"
#include "features/staff/services/pin_attempt_limiter.h"
#include "features/staff/services/staff_login_verifier.h"
#include "features/staff/services/staff_service.h"
#include "../permissions/permission_test_store.h"
#include "core/data/app_database.h"
#include "core/services/demo/demo_data_service.h"
#include "core/modules/service_set.h"
#include "features/staff/providers/logged_in_staff_notifier.h"
#include "store/document_store_thread.h"
#include "support/served_store_fixture.h"
#include "support/served_till.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

namespace {

// Upper bound for a PIN check; the waits end as soon as the page is no longer busy.
constexpr int hashWaitMs = 60000;

// The record has no PIN. withPin adds one where a test needs it, and "s3" goes without on purpose.
StaffModel staffMember(const QString& id, const QString& name, const QString& email, StaffRole role, bool active = true)
{
    StaffModel staff;
    staff.id = id;
    staff.name = name;
    staff.email = email;
    staff.role = role;
    staff.isActive = active;
    staff.permissionMode = PermissionMode::roleOnly;
    return staff;
}

// A live store the sign-in checks against: a served store of record holding "users/store1"
// of "owner1", and tills of it. A PIN is kept where the cloud's PIN handlers keep it, beside
// the staff record and never in it.
struct LiveStaffStore
{
    FakeClock clock;
    // Built from the clock, which therefore has to be declared first.
    ServedStoreFixture served{clock};

    LiveStaffStore() { served.put({{"users/store1", {{"shopName", "Spice Route"}, {"ownerUid", "owner1"}}}}); }

    // Splits a member in two: the staff record without pin and pinHash, and a staffPins document
    // under the same id with the hash and a failure count of 0. A member without a hash gets no
    // staffPins document, so two of the three seeded members have one.
    void seedStaff(const StaffModel& staff)
    {
        QVariantMap record = staff.toFirestore();
        record.remove("pinHash");
        record.remove("pin");
        QList<std::pair<QString, QVariantMap>> documents{{"users/store1/staff/" + staff.id, record}};
        if (staff.pinHash)
            documents.append({"users/store1/staffPins/" + staff.id, {{"pinHash", *staff.pinHash}, {"failures", 0}}});
        served.put(documents);
    }

    // Reads the store of record itself, not a till's view of it; nullopt means that there is no
    // such document.
    std::optional<QVariantMap> stored(const QString& path)
    {
        const std::optional<StoredDocument> document = awaitTask(served.cloud().store()->getDocument(path));
        return document ? std::optional<QVariantMap>(document->data) : std::nullopt;
    }

    // Each call makes another till over the same store and clock. Tills made here share the lock
    // counts but not their device stores.
    std::unique_ptr<ServedTill> till()
    {
        return std::make_unique<ServedTill>(served, clock, "owner1", "owner1@example.com", "store1");
    }
};

}  // namespace

// The PIN sign-in of staff: the e-mail step, the check of e-mail and PIN (on a live store by the
// cloud, with the attempt limit of the store of record; in a demo here, with the limit of this
// device), the session it opens (outside a demo in the device store, in a demo in memory) and
// the staff record writes behind the permission editor.
class TestStaffPin : public QObject
{
    Q_OBJECT

    // Hashed once: argon2id is slow by design.
    StaffModel m_cook;
    StaffModel m_gone;
    std::unique_ptr<PermissionTestStore> m_store;
    std::unique_ptr<LiveStaffStore> m_live;
    // Declared after the live store it runs on, so that it is destroyed first.
    std::unique_ptr<ServedTill> m_till;

    PermissionTestStore& store() { return *m_store; }

    // The live store with the same staff, made for the test that asks for it.
    LiveStaffStore& live()
    {
        // Kept in m_live, so later calls in the same test reach the same store with its counts,
        // until init() drops it.
        if (!m_live) {
            m_live = std::make_unique<LiveStaffStore>();
            m_live->seedStaff(m_cook);
            m_live->seedStaff(m_gone);
            m_live->seedStaff(staffMember("s3", "No Pin", "nopin@example.com", StaffRole::cashier));
        }
        return *m_live;
    }
    ServedTill& till()
    {
        if (!m_till)
            m_till = live().till();
        return *m_till;
    }

    // Here the record goes in whole, with the PIN hash, since the check on this store reads the
    // PIN from the staff record.
    void seedStaff(const StaffModel& staff) { store().seed("users/store1/staff/" + staff.id, staff.toFirestore()); }

    std::unique_ptr<StaffLoginScreenModel> openPage() { return openPage(store().context()); }
    std::unique_ptr<StaffLoginScreenModel> openPage(AppContext& context)
    {
        // A page that is not Ready is still returned; the warning then explains the failures that
        // follow in the test.
        auto page = std::make_unique<StaffLoginScreenModel>(context.services());
        if (page->status() != ScreenModel::Status::Ready)
            qWarning("the staff login page did not attach");
        return page;
    }

    // Types the PIN on the pad after the e-mail step and waits for the check to end.
    static bool signIn(StaffLoginScreenModel& page, const QString& email, const QString& pin)
    {
        // False means that the e-mail step was refused or the check did not end in time. True says
        // just that a check has ended, not that it succeeded, so callers look at the message or
        // the name afterwards. The fourth digit starts the check, so there is no submit call for
        // the PIN. A page already on the pad can be used again.
        page.setEmail(email);
        page.submitEmail();
        if (!page.pinStep())
            return false;
        for (const QChar digit : pin)
            page.digit(QString(digit));
        return QTest::qWaitFor([&] { return !page.busy(); }, hashWaitMs);
    }

    // Goes to the verifier without a page. On a refusal, staff is empty and refusal holds the text
    // to show, so callers may read through staff just where they expect success.
    StaffPinCheck check(AppContext& context, const QString& email, const QString& pin)
    {
        return awaitTask(context.services().get<const StaffLoginVerifier>().verify(email, pin));
    }

    // The failure counts kept on this device, as an object keyed by lower-cased e-mail. No entry
    // in the device store reads as an empty object.
    QJsonObject attempts() const
    {
        const std::optional<QString> text = m_store->device().string(PinAttemptLimiter::key);
        return text ? QJsonDocument::fromJson(text->toUtf8()).object() : QJsonObject();
    }

private slots:
    void initTestCase()
    {
        m_cook = staffMember("s1", "Kavya", "cook@example.com", StaffRole::chef).withPin("1234");
        // Has the same PIN as the cook, so a sign-in with it is refused for the inactive record
        // and not for wrong digits.
        m_gone = staffMember("s2", "Gone", "gone@example.com", StaffRole::waiter, false).withPin("1234");
    }

    void init()
    {
        // The till goes before the store it runs on. Neither is rebuilt here; live() and till() do
        // that on demand, which spares the tests that stay local.
        m_till.reset();
        m_live.reset();
        m_store = std::make_unique<PermissionTestStore>();
        seedStaff(m_cook);
        seedStaff(m_gone);
        seedStaff(staffMember("s3", "No Pin", "nopin@example.com", StaffRole::cashier));
        store().signInToStore1();
        store().publishKeys();
    }

    void theEmailStepNeedsAnAtSign_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<bool>("passes");
        QTest::newRow("empty") << "" << false;
        QTest::newRow("blank") << "   " << false;
        QTest::newRow("no at sign") << "cook.example.com" << false;
        // Passes without a dot or a full domain. The blanks around it serve the trimming check in
        // the test.
        QTest::newRow("any text with an at sign") << " a@b " << true;
    }
    void theEmailStepNeedsAnAtSign()
    {
        QFETCH(QString, email);
        QFETCH(bool, passes);
        const auto page = openPage();
        page->setEmail(email);
        page->submitEmail();
        QCOMPARE(page->pinStep(), passes);
        QCOMPARE(page->errorMessage(), passes ? QString() : StaffLoginScreenModel::invalidEmailMessage);
        if (passes) {
            QCOMPARE(page->shownEmail(), email.trimmed());
            // Gives the way back something to clear: the length falls from 1 to 0, while the
            // e-mail stays as typed, blanks included.
            page->digit("7");
            page->backToEmail();
            QVERIFY(!page->pinStep());
            QCOMPARE(page->pinLength(), 0);
            QCOMPARE(page->email(), email);
        }
    }

    // Four different causes have to end in one message, so that a refusal does not tell whether
    // the address is known, the member inactive, the PIN missing or just wrong.
    void refusedSignInsSayTheSame_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("pin");
        QTest::newRow("unknown e-mail") << "who@example.com" << "1234";
        QTest::newRow("wrong PIN") << "cook@example.com" << "4321";
        QTest::newRow("inactive member") << "gone@example.com" << "1234";
        QTest::newRow("member without a PIN") << "nopin@example.com" << "1234";
    }
    void refusedSignInsSayTheSame()
    {
        QFETCH(QString, email);
        QFETCH(QString, pin);
        const auto page = openPage(*till().context);
        QSignalSpy signedIn(page.get(), &StaffLoginScreenModel::signedIn);
        QVERIFY(signIn(*page, email, pin));
        QCOMPARE(page->errorMessage(), StaffLoginVerifier::invalidMessage);
        QCOMPARE(page->pinLength(), 0);
        // The page stays on the pad with its digits cleared, ready for another try without the
        // e-mail step.
        QVERIFY(page->pinStep());
        QCOMPARE(signedIn.count(), 0);
        QVERIFY(!till().device().contains(StaffSession::key));
        page->digit("1");
        QCOMPARE(page->errorMessage(), QString());   // shown until the next key
    }

    void theFourthDigitChecksAndAFifthDoesNothing()
    {
        const auto page = openPage(*till().context);
        QSignalSpy signedIn(page.get(), &StaffLoginScreenModel::signedIn);
        page->setEmail(" Cook@Example.com ");
        page->submitEmail();
        // The fourth digit starts the check at once, so the fifth meets a busy page and is
        // dropped; the length stays at 4.
        for (const QString digit : {"1", "2", "3", "4", "5"})
            page->digit(digit);
        QVERIFY(page->busy());
        QCOMPARE(page->pinLength(), 4);
        QVERIFY(QTest::qWaitFor([&] { return !page->busy(); }, hashWaitMs));
        QCOMPARE(signedIn.count(), 1);
        // The signal carries the route to open, which for a chef is the kitchen. The e-mail had
        // blanks and capitals and matched all the same.
        QCOMPARE(signedIn.first().first().toString(), QStringLiteral("/kitchen"));
        QCOMPARE(till().context->shellSnackBar().text(), QStringLiteral("Welcome, Kavya! (Chef)"));
        // The name may arrive after the check has ended, so it is waited for.
        QVERIFY(QTest::qWaitFor([&] { return page->signedInName() == "Kavya"; }));
    }

    void emailsMatchTrimmedAndLowerCasedAndTheFirstIdWins()
    {
        QCOMPARE(check(*till().context, " Cook@Example.com ", "1234").staff->id, QStringLiteral("s1"));
        // A second record with the same PIN, whose address matches once trimmed and lower-cased.
        // Now both fit, and "s0" has to win because it sorts before "s1", although it was added
        // later.
        StaffModel shouting = m_cook;
        shouting.id = "s0";
        shouting.email = "COOK@EXAMPLE.COM ";
        live().seedStaff(shouting);
        QCOMPARE(check(*till().context, "cook@example.com", "1234").staff->id, QStringLiteral("s0"));

        // The demo's own check matches alike.
        seedStaff(shouting);
        const std::optional<StaffModel> found =
            awaitTask(store().context().services().get<const StaffService>().verifyEmailAndPin("cook@example.com", "1234"));
        QVERIFY(found);
        QCOMPARE(found->id, QStringLiteral("s0"));
    }

    // Up to 119 the text counts seconds, with a singular for 1. From 120 on it counts minutes,
    // rounded up so that it does not promise too short a wait: 121 is two minutes and a second,
    // shown as 3 minutes.
    void lockMessages_data()
    {
        QTest::addColumn<int>("seconds");
        QTest::addColumn<QString>("message");
        QTest::newRow("first lock") << 30 << "Too many wrong PINs. Try again in 30 seconds.";
        QTest::newRow("one second") << 1 << "Too many wrong PINs. Try again in 1 second.";
        QTest::newRow("just under two minutes") << 119 << "Too many wrong PINs. Try again in 119 seconds.";
        QTest::newRow("two minutes") << 120 << "Too many wrong PINs. Try again in 2 minutes.";
        QTest::newRow("a part minute counts") << 121 << "Too many wrong PINs. Try again in 3 minutes.";
        QTest::newRow("longest") << 900 << "Too many wrong PINs. Try again in 15 minutes.";
    }
    void lockMessages()
    {
        QFETCH(int, seconds);
        QFETCH(QString, message);
        QCOMPARE(StaffPinLock::message(std::chrono::seconds(seconds)), message);
    }

    // Four failures do not lock. The fifth gives 30 seconds and the time doubles from there: six
    // gives 60 and nine gives 30 times 16, which is 480. Ten would give 960 and is held at 900, as
    // is any count in these rows beyond it.
    void locksDouble_data()
    {
        QTest::addColumn<int>("failures");
        QTest::addColumn<int>("seconds");
        QTest::newRow("four") << 4 << 0;
        QTest::newRow("five") << 5 << 30;
        QTest::newRow("six") << 6 << 60;
        QTest::newRow("nine") << 9 << 480;
        QTest::newRow("ten, capped") << 10 << 900;
        QTest::newRow("forty") << 40 << 900;
    }
    void locksDouble()
    {
        QFETCH(int, failures);
        QFETCH(int, seconds);
        QCOMPARE(StaffPinLock::lockFor(failures), std::chrono::milliseconds(std::chrono::seconds(seconds)));
    }

    void theFifthWrongPinLocksEveryTill()
    {
        const QString locked30 = QStringLiteral("Too many wrong PINs. Try again in 30 seconds.");
        const auto page = openPage(*till().context);
        for (int attempt = 1; attempt <= 4; ++attempt) {
            QVERIFY(signIn(*page, "cook@example.com", "0000"));
            QCOMPARE(page->errorMessage(), StaffLoginVerifier::invalidMessage);
        }
        QVERIFY(signIn(*page, "cook@example.com", "0000"));
        QCOMPARE(page->errorMessage(), locked30);
        // This is the right PIN, refused because the lock still runs. The other spelling of the
        // address meets the same count, so changing capitals or blanks does not get round it.
        QVERIFY(signIn(*page, " COOK@example.com", "1234"));
        QCOMPARE(page->errorMessage(), locked30);
        QCOMPARE(page->signedInName(), QString());

        // Another till, with a device store of its own: the lock stands.
        const std::unique_ptr<ServedTill> again = live().till();
        // 10 of the 30 seconds pass, so the message has to say 20.
        live().clock.advance(std::chrono::seconds(10));
        const StaffPinCheck stillLocked = check(*again->context, "cook@example.com", "1234");
        QVERIFY(!stillLocked.staff);
        QCOMPARE(stillLocked.refusal, QStringLiteral("Too many wrong PINs. Try again in 20 seconds."));

        // It ends on the clock; the next wrong PIN locks for twice as long.
        live().clock.advance(std::chrono::seconds(20));
        // This is the sixth counted failure, hence 60 seconds. The two tries refused during the
        // lock were not counted; otherwise it would be the eighth, with 30 times 8, or 240
        // seconds.
        QCOMPARE(check(*again->context, "cook@example.com", "9999").refusal,
                 QStringLiteral("Too many wrong PINs. Try again in 60 seconds."));
        live().clock.advance(std::chrono::seconds(60));
        // Another e-mail was never locked, and leaves no count behind.
        QCOMPARE(check(*again->context, "who@example.com", "1234").refusal, StaffLoginVerifier::invalidMessage);

        // A success clears the count.
        QCOMPARE(check(*again->context, "cook@example.com", "1234").staff->id, QStringLiteral("s1"));
        QCOMPARE(live().stored("users/store1/staffPins/s1")->value("failures").toInt(), 0);
        // The first failure of a new count, so the plain refusal. Had the success not cleared the
        // six before it, this would be the seventh and would lock.
        QCOMPARE(check(*again->context, "cook@example.com", "0000").refusal, StaffLoginVerifier::invalidMessage);
        QuerySpec counts;
        counts.path = "users/store1/staffPins";
        // The PIN documents of "s1" and "s2"; a third would mean that the unknown address had left
        // a count.
        QCOMPARE(awaitTask(live().served.cloud().store()->runQuery(counts)).size(), 2);
        // The wrong PINs typed on this till were counted in the store of record, so the device's
        // own limiter has no entry.
        QVERIFY(!till().device().contains(PinAttemptLimiter::key));
    }

    void theFifthWrongPinInADemoLocksTheDevice()
    {
        AppContext& context = store().context();
        // Loading the data, advancing the demo generation and syncing the scope keys together
        // bring the context into the demo. The other demo tests take the same steps in this order
        // before they use any service.
        awaitTask(context.demoData().loadDemoData());
        context.providers().advanceDemoGeneration();
        context.syncScopeKeys();
        const Database demo(context.database().demoDatabase());
        // Lower-cased because the limiter's entries are keyed that way and attempts() is searched
        // with this text below.
        const QString email =
            awaitTask(demo.doc("users/demo_restaurant/staff/staff_0001").get()).get("email").toString().toLower();
        const QString locked30 = QStringLiteral("Too many wrong PINs. Try again in 30 seconds.");
        for (int attempt = 1; attempt <= 4; ++attempt)
            QCOMPARE(check(context, email, "0000").refusal, StaffLoginVerifier::invalidMessage);
        QCOMPARE(check(context, email, "0000").refusal, locked30);
        // The right PIN of the demo member, refused by the lock alone: the same call succeeds once
        // the 30 seconds are over.
        QCOMPARE(check(context, email, "4101").refusal, locked30);
        QVERIFY(attempts().contains(email));

        store().clock().advance(std::chrono::seconds(30));
        QCOMPARE(check(context, email, "4101").staff->id, QStringLiteral("staff_0001"));
        // The device limiter drops the entry after a success, where the live store keeps its
        // document and sets the count to 0.
        QVERIFY(!attempts().contains(email));
    }

    void theSessionHoldsNoPinMaterial()
    {
        AppContext& context = *till().context;
        const auto page = openPage(context);
        QVERIFY(signIn(*page, "cook@example.com", "1234"));
        const std::optional<QString> text = till().device().string(StaffSession::key);
        QVERIFY(text);
        const QJsonObject session = QJsonDocument::fromJson(text->toUtf8()).object();
        QCOMPARE(session.value("id").toString(), QStringLiteral("s1"));
        QVERIFY(!session.contains("pin"));
        QVERIFY(!session.contains("pinHash"));
        // Searches the raw text too, so a hash saved under another key or deeper in the object is
        // also found by its algorithm name.
        QVERIFY(!text->contains("argon2"));
        const ProviderHandle<LoggedInStaffProvider> shown = context.providers().watch<LoggedInStaffProvider>();
        QVERIFY(QTest::qWaitFor([&] { return shown->value().has_value(); }));
        QCOMPARE(shown->value()->id, QStringLiteral("s1"));
        QVERIFY(!shown->value()->hasPin());

        // The saved entry has to be gone when logout() returns, while the provider may follow
        // later; hence a direct check first and then a wait.
        context.services().get<LoggedInStaffNotifier>().logout();
        QVERIFY(!till().device().contains(StaffSession::key));
        QVERIFY(QTest::qWaitFor([&] { return !shown->value().has_value(); }));
    }

    void aDemoSignInSavesNothingAndFollowsTheRecord()
    {
        AppContext& context = store().context();
        awaitTask(context.demoData().loadDemoData());
        context.providers().advanceDemoGeneration();
        context.syncScopeKeys();
        QVERIFY(context.database().isDemo());
        const Database demo(context.database().demoDatabase());
        const QString path = "users/demo_restaurant/staff/staff_0001";
        const QString email = awaitTask(demo.doc(path).get()).get("email").toString();
        const auto page = openPage();
        QVERIFY(signIn(*page, email, "4101"));
        QCOMPARE(page->errorMessage(), QString());
        QVERIFY(!store().device().contains(StaffSession::key));

        const ProviderHandle<LoggedInStaffProvider> shown = context.providers().watch<LoggedInStaffProvider>();
        QVERIFY(QTest::qWaitFor([&] { return shown->value().has_value(); }));
        QCOMPARE(shown->value()->id, QStringLiteral("staff_0001"));
        QVERIFY(!shown->value()->hasPin());

        // The open session follows the staff record: a new name shows without another sign-in, and
        // making the member inactive ends the session.
        awaitTask(demo.doc(path).update({{"name", "Renamed Cook"}}));
        QVERIFY(QTest::qWaitFor([&] { return shown->value() && shown->value()->name == "Renamed Cook"; }));
        awaitTask(demo.doc(path).update({{"isActive", false}}));
        QVERIFY(QTest::qWaitFor([&] { return !shown->value().has_value(); }));
        QVERIFY(!store().device().contains(StaffSession::key));
    }

    // Both rows revoke just create. Outside a demo the stored list gains view beside it; in a demo
    // it is stored as given.
    void revokingAChangeRevokesSeeingItOutsideADemo_data()
    {
        QTest::addColumn<bool>("demo");
        QTest::addColumn<QStringList>("revoked");
        QTest::newRow("outside a demo") << false << QStringList{"view", "create"};
        QTest::newRow("in a demo") << true << QStringList{"create"};
    }
    void revokingAChangeRevokesSeeingItOutsideADemo()
    {
        QFETCH(bool, demo);
        QFETCH(QStringList, revoked);
        AppContext& context = store().context();
        QString path = "users/store1/staff/s1";
        QString staffId = "s1";
        if (demo) {
            awaitTask(context.demoData().loadDemoData());
            context.providers().advanceDemoGeneration();
            context.syncScopeKeys();
            path = "users/demo_restaurant/staff/staff_0001";
            staffId = "staff_0001";
        }
        const PermissionMap custom{{"/tables", {"view"}}};
        // One write grants view on "/tables" and revokes create on "/billing". Just the revoked
        // part is expected to differ between the rows.
        awaitTask(context.services().get<const StaffService>().updatePermissionConfig(staffId, custom, PermissionMode::rolePlusCustom,
                                                                 PermissionMap{{"/billing", {"create"}}}));
        const DocumentSnapshot record = awaitTask(context.database().database().doc(path).get());
        const QVariantMap stored = record.get("revokedPermissions").toMap();
        QCOMPARE(stored.size(), 1);
        QStringList actions = stored.first().toStringList();
        // The order of the stored actions does not matter, so both lists are sorted: view, create
        // becomes create, view.
        actions.sort();
        revoked.sort();
        QCOMPARE(actions, revoked);
        // The custom grants are written to two fields, which have to hold the same map.
        QCOMPARE(record.get("permissions"), record.get("customPermissions"));
        QCOMPARE(record.get("permissionMode").toString(), permissionModeKey(PermissionMode::rolePlusCustom));
    }

    void theStaffStreamFollowsTheRecords()
    {
        AppContext& context = store().context();
        QList<QStringList> seen;
        // Declared after seen, which the callback writes to, so the subscription is destroyed
        // first.
        const StreamSubscription following = context.services().get<const StaffService>().staffStream().listen(this, [&](const QList<StaffModel>& staff) {
            QStringList names;
            for (const StaffModel& record : staff)
                names.append(record.name);
            seen.append(names);
        });
        // The first list may come after listen() has returned, and seen.last() needs at least one
        // entry.
        QVERIFY(QTest::qWaitFor([&] { return !seen.isEmpty(); }));
        // Sorted by name, not by id, which would put Kavya of "s1" first. The inactive member is
        // listed as well.
        QCOMPARE(seen.last(), (QStringList{"Gone", "Kavya", "No Pin"}));
        seedStaff(staffMember("s4", "Arjun", "arjun@example.com", StaffRole::waiter));
        QVERIFY(QTest::qWaitFor([&] { return seen.last().size() == 4; }));
        // Added last and with the highest id, yet first by name.
        QCOMPARE(seen.last().first(), QStringLiteral("Arjun"));
    }
};

// The page is driven through its model without a window, so a core application is enough.
QTEST_GUILESS_MAIN(TestStaffPin)
#include "tst_staff_pin.moc"
