#include "../auth/web_app_cloud.h"

#include "core/data/active_store_manager.h"
#include "core/data/current_hotel_id_provider.h"
#include "core/data/db/timestamp.h"
#include "core/providers/provider_scope.h"
#include "features/auth/screens/verify_phone_screen_model.h"
#include "features/settings/screens/contact_verification_models.h"
#include "features/settings/screens/settings_web_screen_model.h"

#include <QDir>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include "support/task_probe.h"

// The settings workspace against the local cloud over HTTP: the e-mailed code verifies the
// owner's address, the texted code on the web app's phone page verifies the number, the store
// profile refuses another account's writes, and a referral code redeemed rewards its owner once.
class TestSettingsVerification : public QObject
{
    Q_OBJECT

    static constexpr auto password = "secret-1";

    static void registerOwner(AccountsCloud& s, const QString& email)
    {
        QVERIFY(awaitTask(s.auth().registerAccount(email, "Asha Rao", password)));
        QVERIFY(s.waitFor([&] { return s.state().isLoggedIn && !s.state().isLoading; }));
    }

private slots:
    void theMailedCodeTurnsTheChipVerified()
    {
        AccountsCloud s;
        s.start();
        const QString email = QStringLiteral("verify.owner@example.com");
        registerOwner(s, email);
        const FirebaseAuthNotifier::ShopSetup shop{QStringLiteral("Spice Route"), QStringLiteral("Asha Rao"),
                                                   QStringLiteral("+919876543210"), QStringLiteral("12 MG Road"), QString()};
        QVERIFY(awaitTask(s.auth().completeShopSetup(shop)));
        const QString uid = s.state().firebaseUser->uid;

        SettingsWebScreenModel workspace(s.context->services());
        QVERIFY(s.waitFor([&] { return workspace.shownUid() == uid; }));
        QVERIFY(!workspace.emailVerified());
        QVERIFY(workspace.emailVerifiable());

        // The dialog's steps, as a user takes them: the code sent, a wrong one refused with the
        // server's reason, the mailed one accepted and the address marked verified.
        EmailVerificationDialogModel dialog(s.context->services());
        QSignalSpy verified(&dialog, &EmailVerificationDialogModel::verified);
        dialog.begin();
        QCOMPARE(dialog.email(), email);
        dialog.sendOtp();
        QVERIFY(s.waitFor([&] { return dialog.codeSent() && !dialog.sending(); }));
        QVERIFY2(dialog.error().isEmpty(), qPrintable(dialog.error()));
        QCOMPARE(dialog.countdown(), EmailVerificationDialogModel::resendSeconds);
        const QString code = QRegularExpression("code is (\\d{6})").match(s.lastMailTo(email)).captured(1);
        QCOMPARE(code.size(), 6);
        dialog.verifyOtp(code == "000000" ? "111111" : "000000");
        QVERIFY(s.waitFor([&] { return !dialog.verifying(); }));
        QCOMPARE(dialog.error(), QStringLiteral("Invalid code"));
        QVERIFY(verified.isEmpty());
        dialog.verifyOtp(code);
        QVERIFY(s.waitFor([&] { return !verified.isEmpty(); }));
        QVERIFY(dialog.error().isEmpty());
        QVERIFY(s.waitFor([&] { return workspace.emailVerified(); }));
        QVERIFY(!workspace.emailVerifiable());
        QVERIFY(s.emailVerifiedOnServer({uid, email, password, {}}));
        // The referral code the workspace loads (its transaction may pause to try again) comes
        // before the cloud goes.
        QVERIFY(QTest::qWaitFor([&] {
            s.clock.advance(std::chrono::milliseconds(100));
            return !workspace.referralCode().isEmpty();
        }, 10000));
    }

    // The phone dialog's hand-off opens the phone page in this machine's web app, whose session
    // starts signed out: its sign-in first (another account refused there), then the page with
    // the hand-off's query, where the texted code verifies the number. A nonce changed on the
    // way, or opened again once it has verified, texts and verifies nothing.
    void thePhonePageInTheWebAppVerifiesTheNumber()
    {
        WebAppCloud cloud;
        cloud.startBoth();
        const QString email = QStringLiteral("phone.owner@example.com");
        QVERIFY(AccountSteps::registerVerified(cloud.auth(), cloud.cloud().outboxFolder(), email, "Asha Rao", password));
        QVERIFY(cloud.waitFor([&] { return cloud.state().isLoggedIn && !cloud.state().isLoading; }));
        QVERIFY(awaitTask(cloud.auth().completeShopSetup(
            {QStringLiteral("Spice Route"), QStringLiteral("Asha Rao"), QString(), std::nullopt, std::nullopt})));
        const QString uid = cloud.state().firebaseUser->uid;
        const QString number = QStringLiteral("+919876543210");

        PhoneVerificationDialogModel dialog(cloud.context->services());
        QStringList said;
        QObject::connect(&dialog, &ScreenModel::message, &dialog, [&said](const QString& text) { said << text; });
        const auto refreshed = [&] {
            const qsizetype before = said.size();
            dialog.refreshVerificationStatus();
            return cloud.waitAdvancing([&] { return said.size() > before; }) ? said.last() : QString();
        };
        dialog.setPhone(QStringLiteral(" 98765 43210"));
        dialog.openBrowserVerification();
        QVERIFY(cloud.waitAdvancing([&] { return cloud.webHost && cloud.webHost->windows().size() == 1; }));
        QQuickView* window = cloud.lastWindow();
        cloud.startWeb();

        // Signed out there: the web app's sign-in, handed the page's account, then the page itself.
        DesktopLoginBridgeScreenModel* bridge = nullptr;
        QVERIFY(cloud.waitAdvancing([&] {
            return (bridge = WebAppDesktop::modelIn<DesktopLoginBridgeScreenModel>(window, "desktopLoginBridgeScreen"));
        }));
        QCOMPARE(bridge->uid().toString(), uid);
        // Another account signed in there is refused before any call; the page's account is not.
        const AccountsCloud::Account other = cloud.signUp(QStringLiteral("someone.else@example.com"));
        QVERIFY(WebAppDesktop::signInOnThePage(window, other.email, other.password));
        QVERIFY(cloud.waitAdvancing([&] { return WebAppDesktop::shows(window, "errorBox"); }));
        QCOMPARE(bridge->pageError(), QStringLiteral("Use the same account that is signed in on Windows."));
        QVERIFY(!WebAppDesktop::shows(window, "verifyPhoneScreen"));
        QVERIFY(AccountSteps::click(window, "useAnotherAccountButton"));
        // Signed out once the red box has gone.
        QVERIFY(cloud.waitAdvancing([&] {
            return WebAppDesktop::shows(window, "signInWithEmailButton") && !WebAppDesktop::shows(window, "errorBox");
        }));
        QVERIFY(WebAppDesktop::signInOnThePage(window, email, password));
        QVERIFY(cloud.waitAdvancing([&] { return WebAppDesktop::shows(window, "verifyPhoneScreen"); }));
        auto* page = WebAppDesktop::modelIn<VerifyPhoneScreenModel>(window, "verifyPhoneScreen");
        QVERIFY(page);
        const QString nonce = page->nonce().toString();
        QCOMPARE(nonce.size(), 64);
        QCOMPARE(page->phoneDigits(), QStringLiteral("9876543210"));
        QCOMPARE(refreshed(), QStringLiteral("Phone is not verified yet. Complete OTP in browser, then refresh."));

        // The page opened with another nonce, or with this one once spent, sends no code.
        const QDir outbox(cloud.cloud().outboxFolder());
        const auto pageRefused = [&](const QString& withNonce) {
            const qsizetype texts = outbox.entryList({"*.json"}, QDir::Files).size();
            const QString address = DesktopLoginBridgeScreenModel::phonePageAddress(
                cloud.cloud().origin(), {{"source", "windows"}, {"uid", uid}, {"nonce", withNonce}, {"phone", number}});
            if (!cloud.webHost->open(QUrl(address)))
                return QString();
            QQuickView* other = cloud.lastWindow();
            if (!cloud.waitAdvancing([&] { return WebAppDesktop::shows(other, "verifyPhoneScreen"); })
                || !AccountSteps::click(other, "sendPhoneCodeButton")
                || !cloud.waitAdvancing([&] { return WebAppDesktop::shows(other, "phoneErrorBox"); })
                || outbox.entryList({"*.json"}, QDir::Files).size() != texts)
                return QString();
            return findItem(other, "phoneErrorText")->property("text").toString();
        };
        QString changed = nonce;
        changed[0] = changed[0] == QLatin1Char('a') ? QLatin1Char('b') : QLatin1Char('a');
        const QString expired = QStringLiteral("⚠  This verification link has expired. Please start again from the desktop app.");
        QCOMPARE(pageRefused(changed), expired);
        QCOMPARE(refreshed(), QStringLiteral("Phone is not verified yet. Complete OTP in browser, then refresh."));

        // The texted code confirmed on the page; "I Verified, Refresh" sees the number verified.
        const QString code = cloud.sendPhoneCode(window, number);
        QCOMPARE(code.size(), 6);
        QVERIFY(cloud.confirmPhoneCode(window, code));
        QSignalSpy verified(&dialog, &PhoneVerificationDialogModel::verified);
        QCOMPARE(refreshed(), QStringLiteral("Phone verified successfully!"));
        QCOMPARE(verified.count(), 1);
        QCOMPARE(cloud.state().user->phone, number);

        QCOMPARE(pageRefused(nonce), expired);
    }

    // The store profile is its owner's: another signed-in account's save and GST switch are
    // refused by the store and change nothing there.
    void anotherAccountsWritesAreRefused()
    {
        AccountsCloud s;
        s.start();
        registerOwner(s, QStringLiteral("first.owner@example.com"));
        const QString owner = s.state().firebaseUser->uid;
        QVERIFY(awaitTask(s.auth().completeShopSetup(
            {QStringLiteral("Spice Route"), QStringLiteral("Asha Rao"), QString(), std::nullopt, std::nullopt})));
        awaitTask(s.auth().signOut());
        QVERIFY(s.waitFor([&] { return !s.state().isLoggedIn; }));

        const AccountsCloud::Account other = s.signUp(QStringLiteral("second.owner@example.com"));
        QVERIFY(awaitTask(s.auth().signIn(other.email, other.password)));
        QVERIFY(s.waitFor([&] { return s.state().isLoggedIn && !s.state().isLoading; }));
        s.context->activeStore().setChosenStoreId(owner);
        // Each write is sent to the store, which refuses it; the device's answer may still be
        // "queued" when the refusal comes after the save's limit.
        const auto refusedOrQueued = [&](FirebaseAuthNotifier::ShopInfo info) {
            TaskProbe<FirebaseAuthNotifier::ShopInfoSaved> probe(s.auth().updateShopInfo(info));
            QTest::qWaitFor([&] {
                s.advance(std::chrono::seconds(1));
                return probe.isDone();
            }, 20000);
            return probe.isDone() && probe.value() != FirebaseAuthNotifier::ShopInfoSaved::saved;
        };
        FirebaseAuthNotifier::ShopInfo info;
        info.shopName = QStringLiteral("Taken Over");
        QVERIFY(refusedOrQueued(info));
        FirebaseAuthNotifier::ShopInfo gst;
        gst.gstEnabled = false;
        QVERIFY(refusedOrQueued(gst));
        QVERIFY(s.settleCalls());
        const QVariantMap stored = s.stored("users/" + owner).value_or(QVariantMap());
        QCOMPARE(stored.value("shopName").toString(), QStringLiteral("Spice Route"));
        QVERIFY(stored.value("settings").toMap().value("gstEnabled", true).toBool());
    }

    // Each owner's card gets its own code; the second owner's redemption of the first's is
    // counted for the first, and every other redemption is refused with the server's reason.
    void redeemingAnotherOwnersCodeCountsOnce()
    {
        AccountsCloud s;
        s.start();
        registerOwner(s, QStringLiteral("first.referrer@example.com"));
        QStringList said;
        const auto open = [&] {
            auto workspace = std::make_unique<SettingsWebScreenModel>(s.context->services());
            QObject::connect(workspace.get(), &ScreenModel::message, workspace.get(),
                             [&said](const QString& text) { said << text; });
            return workspace;
        };
        std::unique_ptr<SettingsWebScreenModel> first = open();
        QVERIFY(s.waitFor([&] { return !first->referralCode().isEmpty(); }));
        const QString firstCode = first->referralCode();
        QCOMPARE(firstCode.size(), 8);
        first.reset();
        awaitTask(s.auth().signOut());
        QVERIFY(s.waitFor([&] { return !s.state().isLoggedIn; }));

        registerOwner(s, QStringLiteral("second.referee@example.com"));
        std::unique_ptr<SettingsWebScreenModel> second = open();
        QVERIFY(s.waitFor([&] { return !second->referralCode().isEmpty(); }));
        QVERIFY(second->referralCode() != firstCode);
        const auto redeemed = [&](const QString& code) {
            const qsizetype before = said.size();
            second->redeemReferral(code);
            return s.waitFor([&] { return said.size() > before; }) ? said.last() : QString();
        };
        QCOMPARE(redeemed(second->referralCode()), QStringLiteral("Could not apply code: You cannot use your own referral code."));
        QCOMPARE(redeemed(QStringLiteral("ZZZZ9999")), QStringLiteral("Could not apply code: This referral code does not exist."));
        QCOMPARE(redeemed(firstCode.toLower()), QStringLiteral("Referral code applied! 🎉"));
        QCOMPARE(redeemed(firstCode), QStringLiteral("Could not apply code: You have already used a referral code."));
        // The one reward, written by the server under the redeeming account.
        const QString secondUid = s.state().firebaseUser->uid;
        const QVariantMap reward = s.stored("referral_rewards/" + secondUid).value_or(QVariantMap());
        QCOMPARE(reward.value("refereeId").toString(), secondUid);
        QCOMPARE(reward.value("code").toString(), firstCode);
        QCOMPARE(reward.value("createdAt").typeId(), qMetaTypeId<Timestamp>());
        second.reset();
        awaitTask(s.auth().signOut());
        QVERIFY(s.waitFor([&] { return !s.state().isLoggedIn; }));

        QVERIFY(awaitTask(s.auth().signIn(QStringLiteral("first.referrer@example.com"), password)));
        QVERIFY(s.waitFor([&] { return s.state().isLoggedIn && !s.state().isLoading; }));
        first = open();
        QVERIFY(s.waitFor([&] { return first->referralCount() == 1; }));
        QCOMPARE(first->referralCode(), firstCode);
        QCOMPARE(reward.value("referrerId").toString(), s.state().firebaseUser->uid);
    }
};

QTEST_MAIN(TestSettingsVerification)
#include "tst_settings_verification.moc"
