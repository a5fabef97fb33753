#include "app/app_context_parts.h"
#include "features/permissions/providers/logged_in_staff_provider.h"
#include "features/permissions/services/staff_session.h"
#include "features/staff/screens/staff_login_screen_model.h"
#include "features/staff/services/pin_attempt_limiter.h"
#include "features/staff/services/staff_login_verifier.h"
#include "features/staff/services/staff_service.h"
#include "../permissions/permission_test_store.h"
#include "core/data/app_database.h"
#include "core/services/demo/demo_data_service.h"
#include "core/modules/service_set.h"
#include "features/staff/providers/logged_in_staff_notifier.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

namespace {

constexpr int hashWaitMs = 60000;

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

}  // namespace

// The PIN sign-in of staff: the e-mail step, the check of e-mail and PIN with the attempt limit
// of this device, the session it opens (outside a demo in the device store, in a demo in memory)
// and the staff record writes behind the permission editor.
class TestStaffPin : public QObject
{
    Q_OBJECT

    // Hashed once: argon2id is slow by design.
    StaffModel m_cook;
    StaffModel m_gone;
    std::unique_ptr<PermissionTestStore> m_store;

    PermissionTestStore& store() { return *m_store; }

    void seedStaff(const StaffModel& staff) { store().seed("users/store1/staff/" + staff.id, staff.toFirestore()); }

    std::unique_ptr<StaffLoginScreenModel> openPage()
    {
        auto page = std::make_unique<StaffLoginScreenModel>(store().context().services());
        if (page->status() != ScreenModel::Status::Ready)
            qWarning("the staff login page did not attach");
        return page;
    }

    // Types the PIN on the pad after the e-mail step and waits for the check to end.
    static bool signIn(StaffLoginScreenModel& page, const QString& email, const QString& pin)
    {
        page.setEmail(email);
        page.submitEmail();
        if (!page.pinStep())
            return false;
        for (const QChar digit : pin)
            page.digit(QString(digit));
        return QTest::qWaitFor([&] { return !page.busy(); }, hashWaitMs);
    }

    StaffPinCheck check(AppContext& context, const QString& email, const QString& pin)
    {
        return awaitTask(context.services().get<const StaffLoginVerifier>().verify(email, pin));
    }

    QJsonObject attempts() const
    {
        const std::optional<QString> text = m_store->device().string(PinAttemptLimiter::key);
        return text ? QJsonDocument::fromJson(text->toUtf8()).object() : QJsonObject();
    }

private slots:
    void initTestCase()
    {
        m_cook = staffMember("s1", "Kavya", "cook@example.com", StaffRole::chef).withPin("1234");
        m_gone = staffMember("s2", "Gone", "gone@example.com", StaffRole::waiter, false).withPin("1234");
    }

    void init()
    {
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
            page->digit("7");
            page->backToEmail();
            QVERIFY(!page->pinStep());
            QCOMPARE(page->pinLength(), 0);
            QCOMPARE(page->email(), email);
        }
    }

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
        const auto page = openPage();
        QSignalSpy signedIn(page.get(), &StaffLoginScreenModel::signedIn);
        QVERIFY(signIn(*page, email, pin));
        QCOMPARE(page->errorMessage(), StaffLoginVerifier::invalidMessage);
        QCOMPARE(page->pinLength(), 0);
        QVERIFY(page->pinStep());
        QCOMPARE(signedIn.count(), 0);
        QVERIFY(!store().device().contains(StaffSession::key));
        page->digit("1");
        QCOMPARE(page->errorMessage(), QString());   // shown until the next key
    }

    void theFourthDigitChecksAndAFifthDoesNothing()
    {
        const auto page = openPage();
        QSignalSpy signedIn(page.get(), &StaffLoginScreenModel::signedIn);
        page->setEmail(" Cook@Example.com ");
        page->submitEmail();
        for (const QString digit : {"1", "2", "3", "4", "5"})
            page->digit(digit);
        QVERIFY(page->busy());
        QCOMPARE(page->pinLength(), 4);
        QVERIFY(QTest::qWaitFor([&] { return !page->busy(); }, hashWaitMs));
        QCOMPARE(signedIn.count(), 1);
        QCOMPARE(signedIn.first().first().toString(), QStringLiteral("/kitchen"));
        QCOMPARE(store().context().shellSnackBar().text(), QStringLiteral("Welcome, Kavya! (Chef)"));
        QVERIFY(QTest::qWaitFor([&] { return page->signedInName() == "Kavya"; }));
    }

    void emailsMatchTrimmedAndLowerCasedAndTheFirstIdWins()
    {
        QCOMPARE(check(store().context(), " Cook@Example.com ", "1234").staff->id, QStringLiteral("s1"));
        StaffModel shouting = m_cook;
        shouting.id = "s0";
        shouting.email = "COOK@EXAMPLE.COM ";
        seedStaff(shouting);
        const std::optional<StaffModel> found =
            awaitTask(store().context().services().get<const StaffService>().verifyEmailAndPin("cook@example.com", "1234"));
        QVERIFY(found);
        QCOMPARE(found->id, QStringLiteral("s0"));
    }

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
        QCOMPARE(PinAttemptLimiter::lockMessage(std::chrono::seconds(seconds)), message);
    }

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
        QCOMPARE(PinAttemptLimiter::lockFor(failures), std::chrono::milliseconds(std::chrono::seconds(seconds)));
    }

    void theFifthWrongPinLocksTheDevice()
    {
        const QString locked30 = QStringLiteral("Too many wrong PINs. Try again in 30 seconds.");
        const auto page = openPage();
        for (int attempt = 1; attempt <= 4; ++attempt) {
            QVERIFY(signIn(*page, "cook@example.com", "0000"));
            QCOMPARE(page->errorMessage(), StaffLoginVerifier::invalidMessage);
        }
        QVERIFY(signIn(*page, "cook@example.com", "0000"));
        QCOMPARE(page->errorMessage(), locked30);
        QVERIFY(signIn(*page, " COOK@example.com", "1234"));
        QCOMPARE(page->errorMessage(), locked30);
        QCOMPARE(page->signedInName(), QString());

        // A new context on the same device store: the lock stands.
        AppContext again(AppContext::Parts{store().clock(), store().device(), DeploymentSettings::load({}), store().cloudEngine()});
        awaitTask(again.offlineStorage().initialize());
        again.activeStore().setSignedInUserSource(&store().user);
        again.activeStore().setChosenStoreId("store1");
        store().clock().advance(std::chrono::seconds(10));
        const StaffPinCheck stillLocked = check(again, "cook@example.com", "1234");
        QVERIFY(!stillLocked.staff);
        QCOMPARE(stillLocked.refusal, QStringLiteral("Too many wrong PINs. Try again in 20 seconds."));

        // It ends on the clock; the next wrong PIN locks for twice as long.
        store().clock().advance(std::chrono::seconds(20));
        QCOMPARE(check(again, "cook@example.com", "9999").refusal,
                 QStringLiteral("Too many wrong PINs. Try again in 60 seconds."));
        store().clock().advance(std::chrono::seconds(60));
        // Another e-mail was never locked.
        QCOMPARE(check(again, "who@example.com", "1234").refusal, StaffLoginVerifier::invalidMessage);

        // A success clears the count.
        QCOMPARE(check(again, "cook@example.com", "1234").staff->id, QStringLiteral("s1"));
        QVERIFY(!attempts().contains("cook@example.com"));
        QVERIFY(attempts().contains("who@example.com"));
        QCOMPARE(check(again, "cook@example.com", "0000").refusal, StaffLoginVerifier::invalidMessage);
    }

    void theSessionHoldsNoPinMaterial()
    {
        const auto page = openPage();
        QVERIFY(signIn(*page, "cook@example.com", "1234"));
        const std::optional<QString> text = store().device().string(StaffSession::key);
        QVERIFY(text);
        const QJsonObject session = QJsonDocument::fromJson(text->toUtf8()).object();
        QCOMPARE(session.value("id").toString(), QStringLiteral("s1"));
        QVERIFY(!session.contains("pin"));
        QVERIFY(!session.contains("pinHash"));
        QVERIFY(!text->contains("argon2"));
        const ProviderHandle<LoggedInStaffProvider> shown = store().context().providers().watch<LoggedInStaffProvider>();
        QVERIFY(QTest::qWaitFor([&] { return shown->value().has_value(); }));
        QCOMPARE(shown->value()->id, QStringLiteral("s1"));
        QVERIFY(!shown->value()->hasPin());

        store().context().services().get<LoggedInStaffNotifier>().logout();
        QVERIFY(!store().device().contains(StaffSession::key));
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

        awaitTask(demo.doc(path).update({{"name", "Renamed Cook"}}));
        QVERIFY(QTest::qWaitFor([&] { return shown->value() && shown->value()->name == "Renamed Cook"; }));
        awaitTask(demo.doc(path).update({{"isActive", false}}));
        QVERIFY(QTest::qWaitFor([&] { return !shown->value().has_value(); }));
        QVERIFY(!store().device().contains(StaffSession::key));
    }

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
        awaitTask(context.services().get<const StaffService>().updatePermissionConfig(staffId, custom, PermissionMode::rolePlusCustom,
                                                                 PermissionMap{{"/billing", {"create"}}}));
        const DocumentSnapshot record = awaitTask(context.database().database().doc(path).get());
        const QVariantMap stored = record.get("revokedPermissions").toMap();
        QCOMPARE(stored.size(), 1);
        QStringList actions = stored.first().toStringList();
        actions.sort();
        revoked.sort();
        QCOMPARE(actions, revoked);
        QCOMPARE(record.get("permissions"), record.get("customPermissions"));
        QCOMPARE(record.get("permissionMode").toString(), permissionModeKey(PermissionMode::rolePlusCustom));
    }

    void theStaffStreamFollowsTheRecords()
    {
        AppContext& context = store().context();
        QList<QStringList> seen;
        const StreamSubscription following = context.services().get<const StaffService>().staffStream().listen(this, [&](const QList<StaffModel>& staff) {
            QStringList names;
            for (const StaffModel& record : staff)
                names.append(record.name);
            seen.append(names);
        });
        QVERIFY(QTest::qWaitFor([&] { return !seen.isEmpty(); }));
        QCOMPARE(seen.last(), (QStringList{"Gone", "Kavya", "No Pin"}));
        seedStaff(staffMember("s4", "Arjun", "arjun@example.com", StaffRole::waiter));
        QVERIFY(QTest::qWaitFor([&] { return seen.last().size() == 4; }));
        QCOMPARE(seen.last().first(), QStringLiteral("Arjun"));
    }
};

QTEST_GUILESS_MAIN(TestStaffPin)
#include "tst_staff_pin.moc"
