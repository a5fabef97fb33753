#include "auth_session.h"

#include "support/held_calls.h"
#include "core/data/current_hotel_id_provider.h"
#include "features/hotels/providers/hotel_providers.h"
#include "support/task_probe.h"
#include "core/data/active_store_manager.h"

#include <QRegularExpression>
#include <QTest>

using namespace std::chrono_literals;

namespace {

const QString notifierUid = QStringLiteral("u1");
const QString email = QStringLiteral("asha@spice.in");

QVariantMap ownerDocument(const QString& shopName)
{
    return {{"shopName", shopName}, {"ownerName", "Asha"}, {"ownerUid", notifierUid}, {"upiId", "asha@upi"}};
}

using Documents = QMap<QString, QVariantMap>;

}

Q_DECLARE_METATYPE(Documents)

class TestAuthNotifier : public QObject
{
    Q_OBJECT
private slots:
    void signedOutAtFiveSecondsWhenNoEventComes()
    {
        AuthSession s;
        s.identity.setDeliverOnListen(false);
        s.start();
        QVERIFY(s.state().isLoading);
        s.advance(4900ms);
        QVERIFY(s.state().isLoading);
        s.advance(100ms);
        QCOMPARE(s.state(), AuthState::signedOut());
    }

    void fiveSecondCheckLoadsAUserTheServiceHolds()
    {
        AuthSession s;
        s.identity.setDeliverOnListen(false);
        s.identity.setCurrentUser(identityUser(notifierUid, email));
        s.put("users/u1", ownerDocument("Spice Route"));
        s.start();
        s.advance(5s);
        QVERIFY(s.state().isLoggedIn);
        QCOMPARE(s.state().user->shopName, QStringLiteral("Spice Route"));
    }

    void slowProfileIsSignedOutAtTenSecondsThenTheLoadDecides()
    {
        AuthSession s;
        s.identity.setCurrentUser(identityUser(notifierUid, email));
        s.cloud->documentDelay = [](const QString& path) -> std::optional<std::chrono::milliseconds> {
            if (path == "users/u1")
                return 12s;
            return std::nullopt;
        };
        s.start();
        s.advance(9900ms);
        QVERIFY(s.state().isLoading);
        s.advance(100ms);
        // The check signs out at 10 s; the profile read's own 10 s limit then ends the load.
        QVERIFY(s.history.contains(AuthState::signedOut()));
        QVERIFY(s.state().isLoggedIn);
        QCOMPARE(s.state().error, QStringLiteral("Failed to load user profile"));
        QVERIFY(!s.state().isEmailVerified);
        QVERIFY(!s.state().user);
        s.advance(5s);   // the late read finishes and changes nothing
        QCOMPARE(s.state().error, QStringLiteral("Failed to load user profile"));
    }

    void loads_data()
    {
        QTest::addColumn<Documents>("documents");
        QTest::addColumn<QStringList>("providers");
        QTest::addColumn<bool>("identityVerified");
        QTest::addColumn<bool>("hasProfile");
        QTest::addColumn<QString>("shopName");
        QTest::addColumn<bool>("setupComplete");
        QTest::addColumn<bool>("emailVerified");
        QTest::addColumn<QVariant>("ownerUidAfter");   // of users/u1; invalid: no document
        QTest::addColumn<QVariant>("appTypeAfter");

        const QStringList password{"password"};
        QTest::newRow("owner") << Documents{{"users/u1", ownerDocument("Spice Route")}} << password << true << true
                               << "Spice Route" << true << true << QVariant(notifierUid) << QVariant();
        QTest::newRow("owner, blank shop name") << Documents{{"users/u1", ownerDocument("   ")}} << password << true
                                                << true << "   " << false << true << QVariant(notifierUid) << QVariant();
        QTest::newRow("google owner, unverified flag")
            << Documents{{"users/u1", ownerDocument("Spice Route")}} << QStringList{"google.com"} << false << true
            << "Spice Route" << true << true << QVariant(notifierUid) << QVariant();
        QTest::newRow("owner without ownerUid who owns a listed store")
            << Documents{{"users/u1", {{"shopName", "Spice Route"}}},
                         {"user_hotels/u1/hotels/u1", {{"name", "Spice Route"}, {"role", "owner"}}}}
            << password << true << true << "Spice Route" << true << true << QVariant(notifierUid) << QVariant();
        QTest::newRow("ghost store document")
            << Documents{{"users/u1", {{"shopName", "Old Name"}}}} << password << true << true << "" << true << true
            << QVariant() << QVariant();
        QTest::newRow("member by store list")
            << Documents{{"user_hotels/u1/hotels/s9", {{"name", "Other"}, {"role", "cashier"}}}} << password << true
            << true << "" << true << true << QVariant() << QVariant();
        QTest::newRow("member by invitation")
            << Documents{{"pending_member_invites/i1", {{"email", email}, {"ownerId", "s9"}}}} << password << true
            << true << "" << true << true << QVariant() << QVariant();
        QTest::newRow("new owner") << Documents{} << password << false << true << "" << false << false << QVariant(notifierUid)
                                   << QVariant("hotels");
    }

    void loads()
    {
        QFETCH(Documents, documents);
        QFETCH(QStringList, providers);
        QFETCH(bool, identityVerified);
        AuthSession s;
        for (auto it = documents.begin(); it != documents.end(); ++it)
            s.put(it.key(), it.value());
        IdentityUser user = identityUser(notifierUid, email, providers);
        user.emailVerified = identityVerified;
        s.identity.setCurrentUser(user);
        s.start();

        const AuthState& state = s.state();
        QVERIFY(!state.isLoading);
        QVERIFY(state.isLoggedIn);
        QCOMPARE(state.status, AuthStatus::authenticated);
        QVERIFY(!state.error);
        QFETCH(bool, hasProfile);
        QCOMPARE(bool(state.user), hasProfile);
        QFETCH(QString, shopName);
        QCOMPARE(state.user->shopName, shopName);
        QFETCH(bool, setupComplete);
        QCOMPARE(state.isShopSetupComplete, setupComplete);
        QVERIFY(!state.requiresShopSetup);   // a plain sign-in, not a registration
        QFETCH(bool, emailVerified);
        QCOMPARE(state.isEmailVerified, emailVerified);
        QCOMPARE(state.firebaseUser->uid, notifierUid);

        s.settle();
        const std::optional<QVariantMap> profile = s.read("users/u1");
        QFETCH(QVariant, ownerUidAfter);
        QFETCH(QVariant, appTypeAfter);
        if (!ownerUidAfter.isValid() && !documents.contains("users/u1")) {
            QVERIFY(!profile);
        } else {
            QVERIFY(profile);
            QCOMPARE(profile->value("ownerUid"), ownerUidAfter);
            QCOMPARE(profile->value("appType"), appTypeAfter);
        }
    }

    void aFailedMembershipCheckNeverMakesANewOwner()
    {
        AuthSession s;
        s.cloud->failQuery = [](const QString& path) { return path == "user_hotels/u1/hotels"; };
        s.identity.setCurrentUser(identityUser(notifierUid, email));
        s.start();
        QVERIFY(s.state().isLoading);   // the check is tried again after a pause
        s.advance(FirebaseAuthNotifier::membershipRetryDelay);
        QCOMPARE(s.state().error, QStringLiteral("Failed to load user profile"));
        QVERIFY(!s.read("users/u1"));
    }

    void aMembershipCheckThatRecoversOnRetryServesTheMember()
    {
        AuthSession s;
        s.put("user_hotels/u1/hotels/s9", {{"name", "Other"}, {"role", "cashier"}});
        int failures = 1;
        s.cloud->failQuery = [&failures](const QString& path) {
            return path == "user_hotels/u1/hotels" && failures-- > 0;
        };
        s.identity.setCurrentUser(identityUser(notifierUid, email));
        s.start();
        s.advance(FirebaseAuthNotifier::membershipRetryDelay);
        QVERIFY(s.state().isLoggedIn);
        QVERIFY(!s.state().error);
        QVERIFY(s.state().isShopSetupComplete);
        QVERIFY(!s.read("users/u1"));
    }

    void loadsAreSingleFlightAlsoForAnotherUser()
    {
        AuthSession s;
        s.put("users/u1", ownerDocument("Spice Route"));
        s.put("users/u2", ownerDocument("Other Shop"));
        s.cloud->documentDelay = [](const QString&) -> std::optional<std::chrono::milliseconds> { return 2s; };
        s.identity.setCurrentUser(identityUser(notifierUid, email));
        s.identity.passwordUser = identityUser("u2", "b@x.in");
        s.http.answer = [](const HttpRequest&) { return ScriptedHttpClient::json(200, {{"idToken", "id-u2"}}); };
        s.start();
        QVERIFY(s.state().isLoading);
        TaskProbe<bool> signIn(s.auth().signIn("b@x.in", "secret1"));
        s.settle();
        s.advance(2s);
        QVERIFY(signIn.isDone());
        // One profile read, for the running load's user; the settings refresh after it is no load.
        const QStringList profileReads = s.cloud->documentPaths.filter(QRegularExpression(QStringLiteral("^users/[^/]+$")));
        QCOMPARE(profileReads, QStringList{QStringLiteral("users/u1")});
        QCOMPARE(s.state().user->id, notifierUid);   // the running load's user; the second loaded nothing
    }

    void emptyEventWhileTheServiceHoldsAUserChangesNothing()
    {
        AuthSession s;
        s.put("users/u1", ownerDocument("Spice Route"));
        s.identity.setCurrentUser(identityUser(notifierUid, email));
        s.start();
        const AuthState before = s.state();
        s.identity.emitEvent(std::nullopt);
        s.settle();
        QCOMPARE(s.state(), before);
    }

    void transientPhoneIdentity_data()
    {
        QTest::addColumn<QString>("mail");
        QTest::addColumn<QStringList>("providers");
        QTest::addColumn<bool>("transient");
        QTest::newRow("phone and firebase") << "" << QStringList{"phone", "firebase"} << true;
        QTest::newRow("blank e-mail, padded ids") << "  " << QStringList{" phone ", ""} << true;
        QTest::newRow("with e-mail") << "a@b.in" << QStringList{"phone"} << false;
        QTest::newRow("password provider") << "" << QStringList{"phone", "password"} << false;
        QTest::newRow("no providers") << "" << QStringList{} << false;
    }

    void transientPhoneIdentity()
    {
        QFETCH(QString, mail);
        QFETCH(QStringList, providers);
        QFETCH(bool, transient);
        QCOMPARE(FirebaseAuthNotifier::isTransientPhoneOnlyAuth(identityUser("p1", mail, providers)), transient);
    }

    void errorsAreSetAndCleared()
    {
        AuthSession s;
        s.put("users/u1", ownerDocument("Spice Route"));
        s.identity.setCurrentUser(identityUser(notifierUid, email));
        s.start();
        const AuthState loaded = s.state();
        s.auth().setError("Failed to send reset email. Please try again.");
        QCOMPARE(s.state().error, QStringLiteral("Failed to send reset email. Please try again."));
        s.auth().clearError();
        QCOMPARE(s.state(), loaded);
    }

    // No sign-in step waits for ever on a server that does not answer.
    void unansweredMembershipQueriesEndTheLoad()
    {
        AuthSession s;
        s.cloud->queryDelay = [](const QString&) { return std::optional<std::chrono::milliseconds>(24h); };
        s.identity.setCurrentUser(identityUser(notifierUid, email));
        s.start();
        for (int second = 0; second < 60; ++second)
            s.advance(1s);
        QVERIFY(s.state().isLoggedIn);
        QCOMPARE(s.state().error, QStringLiteral("Failed to load user profile"));
        QVERIFY(!s.read("users/u1"));   // an unanswered check never makes a new owner
    }

    void unconfirmedNewOwnerWriteEndsTheLoad()
    {
        AuthSession s;
        s.cloud->commitDelay = 24h;
        s.identity.setCurrentUser(identityUser(notifierUid, email));
        s.start();
        s.advance(FirebaseAuthNotifier::newOwnerWriteLimit - 1s);
        QVERIFY(!s.state().error);
        s.advance(2s);
        QVERIFY(s.state().isLoggedIn);
        QVERIFY(!s.state().isLoading);
        QCOMPARE(s.state().error, QStringLiteral("Failed to load user profile"));
    }

    void failedSignInLeavesTheServicesMessage()
    {
        AuthSession s;
        s.refuseRest("INVALID_PASSWORD");
        s.start();
        TaskProbe<bool> signIn(s.auth().signIn("  b@x.in ", " secret "));
        s.settle();
        QVERIFY(signIn.isDone());
        QCOMPARE(signIn.value(), false);
        QCOMPARE(s.http.requests.size(), 1);
        const QJsonObject sent = ScriptedHttpClient::bodyOf(s.http.requests.first());
        QCOMPARE(sent.value("email").toString(), QStringLiteral("b@x.in"));
        QCOMPARE(sent.value("password").toString(), QStringLiteral(" secret "));
        QCOMPARE(s.http.requests.first().url.toString(),
                 QStringLiteral("http://127.0.0.1:9/v1/accounts:signInWithPassword?key=test-key"));
        QVERIFY(s.identity.passwordSignIns.isEmpty());
        QCOMPARE(s.state().error, QStringLiteral("Invalid email or password."));
        QVERIFY(!s.state().isLoading);
        QVERIFY(!s.state().isLoggedIn);
    }

    void signOutRunsInOrderAndAHangingTokenRemovalEndsAtFiveSeconds()
    {
        AuthSession s({{"last_hotel_id", "u1"}, {"last_route", "/billing"}, {"shop_setup_skipped_u1", true}});
        QStringList steps;
        const HeldCalls removals;
        s.session.removePushToken = [&s, &steps, removals](const QString& who) -> QCoro::Task<> {
            steps << "push token " + who;
            co_await removals.slow(s.clock, 1h);
        };
        s.session.stopNotifications = [&steps] { steps << "notifications"; };
        s.put("users/u1", ownerDocument("Spice Route"));
        s.identity.setCurrentUser(identityUser(notifierUid, email));
        s.start();
        const ProviderHandle<CurrentHotelIdProvider> chosen = s.context->providers().watch<CurrentHotelIdProvider>();
        QCOMPARE(chosen->value(), notifierUid);
        QCOMPARE(s.context->activeStore().chosenStoreId(), std::optional<QString>(notifierUid));

        TaskProbe<void> signOut(s.auth().signOut());
        const HeldCalls::Ending removalsEnd(removals);
        QCOMPARE(s.state(), AuthState::signedOut());   // at once, before any outside call
        QVERIFY(!s.context->activeStore().chosenStoreId());
        s.settle();
        QCOMPARE(s.identity.signOuts, 1);
        QCOMPARE(steps, QStringList{"push token u1"});
        QVERIFY(!signOut.isDone());
        s.advance(4900ms);
        QVERIFY(!signOut.isDone());
        s.advance(100ms);
        QVERIFY(signOut.isDone());
        QCOMPARE(steps, (QStringList{"push token u1", "notifications"}));
        QVERIFY(!s.device.stored().contains("last_hotel_id"));
        QVERIFY(!s.device.stored().contains("last_route"));
        QVERIFY(s.device.stored().contains("shop_setup_skipped_u1"));
        QCOMPARE(chosen->value(), notifierUid);   // the next session's list decides
        QCOMPARE(s.state(), AuthState::signedOut());
    }

    void aFailedIdentitySignOutSkipsTheRest()
    {
        AuthSession s({{"last_hotel_id", "u1"}});
        bool tokenRemoved = false;
        s.session.removePushToken = [&tokenRemoved](const QString&) -> QCoro::Task<> {
            tokenRemoved = true;
            co_return;
        };
        s.put("users/u1", ownerDocument("Spice Route"));
        s.identity.setCurrentUser(identityUser(notifierUid, email));
        s.identity.failSignOut = true;
        s.start();
        TaskProbe<void> signOut(s.auth().signOut());
        s.settle();
        QVERIFY(signOut.isDone());
        QVERIFY(!signOut.hasError());
        QCOMPARE(s.state(), AuthState::signedOut());
        QVERIFY(!tokenRemoved);
        QVERIFY(s.device.stored().contains("last_hotel_id"));
    }
};

QTEST_GUILESS_MAIN(TestAuthNotifier)
#include "tst_auth_notifier.moc"
