/*
 * Takes the auth notifier of an AccountsCloud through the stages of an owner's account and
 * compares two views of the result: the state held in memory and the documents that stored() reads
 * back. Each test that needs an account builds its own cloud and calls registerOwner() with its
 * own address; most then complete the set-up with the data from cafe(). Some writes follow after a
 * call has already returned, so these are awaited with waitFor() before they are compared.
 */
#include "accounts_cloud.h"

#include "core/utils/store_slugs.h"
#include "core/config/remote_config_state.h"
#include "core/data/active_store_manager.h"

#include <QTest>

// The owner's shop profile and account against the local cloud: the first set-up, later
// details, pictures and the account's deletion, each as the server then holds it.
class TestShopProfile : public QObject
{
    Q_OBJECT

    static constexpr auto password = "secret-1";

    // Returns only when the state is logged in and no longer loading, because the callers read
    // state().firebaseUser right afterwards. It returns void since QVERIFY leaves the function it
    // stands in with a plain return.
    static void registerOwner(AccountsCloud& s, const QString& email)
    {
        s.start();
        QVERIFY(awaitTask(s.auth().registerAccount(email, "Asha Rao", password)));
        QVERIFY(s.waitFor([&] { return s.state().isLoggedIn && !s.state().isLoading; }));
    }

    // Values in order: shop name, owner's name, phone, address and GST number. The accent, the
    // blanks and the exclamation mark give the slug something to replace.
    static FirebaseAuthNotifier::ShopSetup cafe()
    {
        return {QStringLiteral("Café Delhi 6!"), QStringLiteral("Asha Rao"), QStringLiteral("+919876543210"),
                QStringLiteral("12 MG Road"), QStringLiteral("22AAAAA0000A1Z5")};
    }

private slots:
    void slugKeepsEveryCharacter()
    {
        // Each character that is not a plain letter or digit becomes one hyphen, and none are
        // merged or cut off: thirteen characters go in and thirteen come out, with é and the blank
        // after it giving the double hyphen.
        QCOMPARE(invitationSlug(QStringLiteral("Café Delhi 6!")), QStringLiteral("caf--delhi-6-"));
    }

    void firstSetUpGoesThroughTheServer()
    {
        AccountsCloud s;
        registerOwner(s, "setup@example.com");
        const QString uid = s.state().firebaseUser->uid;
        // Confirms the starting point, so that the flag being false after the set-up is a real
        // change.
        QVERIFY(s.state().requiresShopSetup);
        QVERIFY(awaitTask(s.auth().completeShopSetup(cafe())));
        QVERIFY(s.state().isShopSetupComplete);
        QVERIFY(!s.state().requiresShopSetup);
        QVERIFY(!s.state().error);
        QCOMPARE(s.state().user->shopName, QStringLiteral("Café Delhi 6!"));
        QCOMPARE(s.state().user->phone, QStringLiteral("+919876543210"));

        // A missing document becomes an empty map, so the comparisons below fail in the normal way
        // instead of dereferencing an empty optional.
        const QVariantMap profile = s.stored("users/" + uid).value_or(QVariantMap());
        QCOMPARE(profile.value("shopName").toString(), QStringLiteral("Café Delhi 6!"));
        QCOMPARE(profile.value("ownerUid").toString(), uid);
        QCOMPARE(profile.value("isShopSetupComplete").toBool(), true);
        QCOMPARE(profile.value("gstNumber").toString(), QStringLiteral("22AAAAA0000A1Z5"));
        // The entry in the owner's list may arrive after completeShopSetup() has returned, and the
        // next line dereferences it. The uid stands twice in the path because the owner's first
        // store has the owner's uid as its id.
        QVERIFY(s.waitFor([&] { return s.stored("user_hotels/" + uid + "/hotels/" + uid).has_value(); }));
        const QVariantMap entry = *s.stored("user_hotels/" + uid + "/hotels/" + uid);
        QCOMPARE(entry.value("slug").toString(), QStringLiteral("caf--delhi-6-"));
        QCOMPARE(entry.value("role").toString(), QStringLiteral("owner"));
        // The referral code follows without being waited for.
        QVERIFY(s.waitFor([&] {
            // The digits at the end of the code vary, so only its opening, the first four
            // characters of the uid in upper case, is compared.
            return s.stored("users/" + uid).value_or(QVariantMap()).value("referralCode").toString().startsWith(uid.left(4).toUpper());
        }));
    }

    void aSecondSetUpMergesWithoutTheServer()
    {
        AccountsCloud s;
        registerOwner(s, "merge@example.com");
        const QString uid = s.state().firebaseUser->uid;
        QVERIFY(awaitTask(s.auth().completeShopSetup(cafe())));
        const int sentBefore = s.http.sent;
        FirebaseAuthNotifier::ShopSetup again = cafe();
        again.shopName = QStringLiteral("Grand Palace");
        // Cleared on purpose: the second set-up carries a new name and no phone, so both the
        // change and what is left alone can be seen.
        again.phone.clear();
        QVERIFY(awaitTask(s.auth().completeShopSetup(again)));
        // Outstanding calls end before lastRequest is read, as a later request would replace it.
        QVERIFY(s.settleCalls());
        QVERIFY(!s.http.lastRequest.url.path().endsWith("/completeHotelSetup"));
        QVERIFY(s.http.sent > sentBefore);
        QVERIFY(s.waitFor([&] { return s.stored("users/" + uid).value_or(QVariantMap()).value("shopName") == "Grand Palace"; }));
        // An empty phone leaves the stored one alone.
        QCOMPARE(s.stored("users/" + uid)->value("phone").toString(), QStringLiteral("+919876543210"));
        // Both an absent flag and a true one pass; what the merge must not do is write false over
        // a finished set-up.
        QVERIFY(!s.stored("users/" + uid)->contains("isShopSetupComplete") || s.stored("users/" + uid)->value("isShopSetupComplete").toBool());
        // The referral claim the set-up started ends before the cloud goes.
        QVERIFY(s.waitFor([&] { return s.stored("users/" + uid).value_or(QVariantMap()).contains("referralCode"); }));
    }

    void theServerRefusesASetUpWithoutAName()
    {
        AccountsCloud s;
        registerOwner(s, "noname@example.com");
        FirebaseAuthNotifier::ShopSetup blank = cafe();
        // A name made of blanks alone counts as no name. The call answers false, puts a general
        // message into the state and leaves the set-up incomplete.
        blank.shopName = QStringLiteral("  ");
        QVERIFY(!awaitTask(s.auth().completeShopSetup(blank)));
        QCOMPARE(*s.state().error, QStringLiteral("Failed to save restaurant details. Please check your internet and try again."));
        QVERIFY(!s.state().isShopSetupComplete);
    }

    void shopDetails()
    {
        AccountsCloud s;
        registerOwner(s, "details@example.com");
        const QString uid = s.state().firebaseUser->uid;
        QVERIFY(awaitTask(s.auth().completeShopSetup(cafe())));

        // Nothing given: nothing written.
        const int sent = s.http.sent;
        // An empty update still answers saved: the result means that nothing was refused, not that
        // something was sent, and the unchanged request count shows the difference.
        QCOMPARE(awaitTask(s.auth().updateShopInfo({})), FirebaseAuthNotifier::ShopInfoSaved::saved);
        QCOMPARE(s.http.sent, sent);

        FirebaseAuthNotifier::ShopInfo info;
        info.shopName = QStringLiteral("Spice Route");
        info.upiId = QStringLiteral("spice@upi");
        info.receiptFooter = QStringLiteral("Come again");
        info.taxRate = 12.0;
        info.gstEnabled = false;
        QCOMPARE(awaitTask(s.auth().updateShopInfo(info)), FirebaseAuthNotifier::ShopInfoSaved::saved);
        QCOMPARE(s.state().user->shopName, QStringLiteral("Spice Route"));
        QCOMPARE(s.state().user->settings.gstEnabled, false);
        QCOMPARE(s.state().user->settings.receiptFooter, QStringLiteral("Come again"));
        QCOMPARE(s.state().user->settings.taxRate, 12.0);
        // The payment id is checked in the remote config, so the same call has to carry it there
        // as well as save the profile.
        QCOMPARE(s.context->remoteConfig()->payeeUpiId(), QStringLiteral("spice@upi"));
        const QVariantMap profile = s.stored("users/" + uid).value_or(QVariantMap());
        QCOMPARE(profile.value("settings").toMap().value("gstEnabled").toBool(), false);
        QCOMPARE(profile.value("settings").toMap().value("receiptFooter").toString(), QStringLiteral("Come again"));
        // The slug in the owner's list follows the new name with a delay: "Spice Route" becomes
        // "spice-route".
        QVERIFY(s.waitFor([&] {
            return s.stored("user_hotels/" + uid + "/hotels/" + uid).value_or(QVariantMap()).value("slug") == "spice-route";
        }));

        // A store the user has no right to: the store refuses, and the answer says so.
        s.context->activeStore().setChosenStoreId(QStringLiteral("someone-elses-store"));
        // A single field is enough here, since the update goes to the chosen store. After the
        // refusal the loaded profile must still show the former owner's name, so memory does not
        // run ahead of the store.
        FirebaseAuthNotifier::ShopInfo foreign;
        foreign.ownerName = QStringLiteral("Intruder");
        QCOMPARE(awaitTask(s.auth().updateShopInfo(foreign)), FirebaseAuthNotifier::ShopInfoSaved::refused);
        QCOMPARE(s.state().user->ownerName, QStringLiteral("Asha Rao"));
        // Without a chosen store the updates below go to the owner's own store again.
        s.context->activeStore().setChosenStoreId(std::nullopt);

        // The GST switch and the rate alone reach the profile the till taxes by.
        FirebaseAuthNotifier::ShopInfo gst;
        gst.gstEnabled = true;
        QCOMPARE(awaitTask(s.auth().updateShopInfo(gst)), FirebaseAuthNotifier::ShopInfoSaved::saved);
        QCOMPARE(s.state().user->settings.gstEnabled, true);
        // Only the rate is set. The receipt footer saved earlier is compared afterwards, because
        // members left unset must not be written as blanks or defaults.
        FirebaseAuthNotifier::ShopInfo rate;
        rate.taxRate = 18.0;
        QCOMPARE(awaitTask(s.auth().updateShopInfo(rate)), FirebaseAuthNotifier::ShopInfoSaved::saved);
        QCOMPARE(s.state().user->settings.taxRate, 18.0);
        QCOMPARE(s.state().user->settings.receiptFooter, QStringLiteral("Come again"));

        // The logo removed becomes the empty text, in the document and the loaded profile.
        QVERIFY(awaitTask(s.auth().updateShopLogo(QStringLiteral("http://127.0.0.1/logo.jpg"))));
        QCOMPARE(s.state().user->shopLogoPath, std::optional<QString>(QStringLiteral("http://127.0.0.1/logo.jpg")));
        QVERIFY(awaitTask(s.auth().updateShopLogo(QString())));
        // The optional has to hold an empty text; one without a value would not compare equal.
        QCOMPARE(s.state().user->shopLogoPath, std::optional<QString>(QString()));
        QCOMPARE(s.stored("users/" + uid)->value("shopLogoPath"), QVariant(QString()));
        QVERIFY(awaitTask(s.auth().updateProfileImage(QStringLiteral("http://127.0.0.1/me.jpg"))));
        QCOMPARE(s.stored("users/" + uid)->value("profileImagePath").toString(), QStringLiteral("http://127.0.0.1/me.jpg"));
    }

    void deletionLeavesNobodySignedIn()
    {
        AccountsCloud s;
        registerOwner(s, "leaving@example.com");
        const QString uid = s.state().firebaseUser->uid;
        QVERIFY(awaitTask(s.auth().completeShopSetup(cafe())));
        // The list entry must exist before the deletion, otherwise its absence afterwards would
        // prove nothing.
        QVERIFY(s.waitFor([&] { return s.stored("user_hotels/" + uid + "/hotels/" + uid).has_value(); }));
        // The chosen store and the remembered one are both filled in first, so the checks below
        // show that the deletion clears them and not that they were empty from the start.
        s.context->activeStore().setChosenStoreId(uid);
        awaitTask(s.preferences.setString("last_hotel_id", uid));

        QVERIFY(awaitTask(s.auth().deleteAccount()));
        QVERIFY(!s.state().isLoggedIn);
        QVERIFY(!s.state().firebaseUser);
        QVERIFY(!s.identity->currentUser());
        QVERIFY(!s.context->activeStore().chosenStoreId());
        QVERIFY(!s.preferences.contains("last_hotel_id"));
        // On the server: the account and its list are gone, the store is kept, archived.
        int status = 0;
        // Signs in over REST with the password that worked before. The 400 shows that the account
        // itself is gone, not merely the session in this app.
        s.rest("signInWithPassword", {{"email", "leaving@example.com"}, {"password", password}, {"returnSecureToken", true}}, &status);
        QCOMPARE(status, 400);
        QVERIFY(!s.stored("user_hotels/" + uid + "/hotels/" + uid));
        QCOMPARE(s.stored("users/" + uid).value_or(QVariantMap()).value("status").toString(), QStringLiteral("archived"));
        QCOMPARE(s.stored("users/" + uid).value_or(QVariantMap()).value("shopName").toString(), QStringLiteral("Café Delhi 6!"));
    }

    void aRefusedDeletionNamesTheServersAnswer()
    {
        AccountsCloud s;
        registerOwner(s, "stays@example.com");
        const QString uid = s.state().firebaseUser->uid;
        // Turned off by an operator: its tokens no longer count.
        s.callAs(QString(), "testDisableAccount", {{"uid", uid}});
        // The app still holds the signed-in user, so the deletion gets as far as the server and is
        // refused there with 401.
        QVERIFY(!awaitTask(s.auth().deleteAccount()));
        // The message joins a fixed opening with the server's answer, so it is checked in parts.
        // It has to stay on one line, and the refusal must also end the loading state and leave
        // the stored profile in place.
        QVERIFY(s.state().error->startsWith("Failed to delete account: "));
        QVERIFY(s.state().error->contains("deleteUserAccount returned 401"));
        QVERIFY(!s.state().error->contains('\n'));
        QVERIFY(!s.state().isLoading);
        QVERIFY(s.stored("users/" + uid).has_value());
    }
};

QTEST_GUILESS_MAIN(TestShopProfile)

#include "tst_shop_profile.moc"
