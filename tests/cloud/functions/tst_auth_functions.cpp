/*
 * Calls the account functions over HTTP on one local cloud and checks the replies together with
 * what the calls leave in the accounts and the document store. The fixture, the client and the
 * clock are set up once and shared, so documents and accounts of earlier tests stay in place and
 * each test signs up its own. Codes sent by mail or text are read back from the cloud's outbox
 * folder. Time stands still unless a test advances the fake clock, which is how lifetimes are
 * tested without waiting.
 */
#include "store/document_store_thread.h"
#include "support/cloud_call_client.h"
#include "support/cloud_function_test_setup.h"
#include "support/database_test_support.h"
#include "support/fake_clock.h"
#include "support/outbox_texts.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTest>

namespace {

using namespace std::chrono_literals;

using Reply = CloudCallClient::Reply;
using SignedInAccount = CloudCallClient::SignedIn;

// Two different hand-off secrets of 64 characters each, so that a test can present the wrong one
// in a well-formed shape. A secret such as "short" is refused before any session is made.
const QString secretA = QString(64, QLatin1Char('a'));
const QString secretB = QString(64, QLatin1Char('b'));

}

// The account functions of the local cloud over loopback HTTP: each takes its caller from the
// checked ID token, keeps its secrets as digests in the server's memory, and refuses with the
// phrases the app's screens recognise.
class TestAuthFunctions : public QObject
{
    Q_OBJECT

    FakeClock m_clock;
    // Members are destroyed in reverse order, so the client goes first, then the fixture, and last
    // the clock the fixture was built with. Keep the three declared in this order.
    std::unique_ptr<LocalCloudFixture> m_fixture;
    std::unique_ptr<CloudCallClient> m_client;
    // Goes up with every sign-up and is not reset between tests, so no two accounts of a run share
    // an address. It also supplies the last digits of a phone number further down.
    int m_counter = 0;

    // Dereferences the fixture, so it may be used only once initTestCase() has built it.
    LocalCloud& cloud() { return m_fixture->cloud; }

    // Leaving out the token makes an anonymous request; the status pointer is needed only where a
    // test checks the HTTP status as well as the body.
    QJsonObject post(const QString& path, const QJsonObject& body, int* status = nullptr,
                     const std::optional<QString>& token = std::nullopt)
    {
        return m_client->post(path, body, status, token);
    }

    Reply call(const QString& name, const QJsonObject& data, const std::optional<QString>& token = std::nullopt)
    {
        return m_client->call(name, data, token);
    }

    SignedInAccount signUp()
    {
        return m_client->signUp(QStringLiteral("cook%1@example.com").arg(++m_counter));
    }

    // Asks the server for the account as it stands now, rather than trusting what the sign-up
    // returned. A reply without a "users" entry becomes an empty object, whose fields read as
    // false or as an empty string.
    QJsonObject lookup(const SignedInAccount& account)
    {
        return post("/v1/accounts:lookup?key=" + cloud().webApiKey(), {{"idToken", account.idToken}})
            .value("users").toArray().first().toObject();
    }

    // The code of the newest e-mail to the address.
    QString mailedCode(const QString& email) { return ::mailedCode(cloud().outboxFolder(), email); }

    // Reads the store directly, without going through a function. An empty result means that there
    // is no document at the path, which is what the "nothing was written" checks rely on; use ->
    // on it only where the document must exist.
    std::optional<QVariantMap> stored(const QString& path)
    {
        const std::optional<StoredDocument> document = awaitTask(cloud().store()->getDocument(path));
        return document ? std::optional<QVariantMap>(document->data) : std::nullopt;
    }

    // Commits straight to the store, so a test can plant documents, such as referral codes or
    // members, that none of its function calls would create.
    void put(const QString& path, const QVariantMap& data)
    {
        CommitRequest request;
        request.writes = {WriteOperation::set(path, data, {})};
        awaitTask(cloud().store()->commit(request));
    }

    QString textedCode(const QString& phone) { return ::textedCode(cloud().outboxFolder(), phone); }

    // Opens a hand-off with a fixed number. That number does not bind the later text message: a
    // test below has its code sent to another number, and it is that other number which ends up on
    // the account.
    QString phoneNonce(const SignedInAccount& account)
    {
        const QJsonObject reply =
            call("createPhoneVerificationHandoff", {{"phone", "9876543210"}, {"platform", "windows"}}, account.idToken).result();
        return reply.value("nonce").toString();
    }

    // Returns the link code, or an empty string when the call is refused. Without a token the
    // session starts with no account attached; onboarding needs one.
    QString startHandoff(const QString& secret, const std::optional<QString>& token = std::nullopt, bool onboarding = false)
    {
        return call("createDesktopLoginSession", {{"secret", secret}, {"onboarding", onboarding}, {"registration", false}},
                    token).result().value("linkCode").toString();
    }

private slots:
    // Qt Test runs this once before the first test. The cloud is started before the client is
    // built on it, and every helper above depends on both.
    void initTestCase()
    {
        m_fixture = std::make_unique<LocalCloudFixture>(m_clock);
        cloud().start();
        m_client = std::make_unique<CloudCallClient>(cloud());
    }

    void exchangeGivesASingleUseCustomTokenForAValidIdTokenOnly()
    {
        const SignedInAccount cook = signUp();
        const Reply exchanged = call("exchangeIdToken", {{"idToken", cook.idToken}});
        QCOMPARE(exchanged.status, 200);
        const QString customToken = exchanged.result().value("customToken").toString();
        QVERIFY(!customToken.isEmpty());
        const QString path = "/v1/accounts:signInWithCustomToken?key=" + cloud().webApiKey();
        int status = 0;
        QCOMPARE(post(path, {{"token", customToken}, {"returnSecureToken", true}}, &status).value("localId").toString(), cook.uid);
        QCOMPARE(status, 200);
        // The same token that just signed in is sent again unchanged, so only its earlier use can
        // explain the 400.
        post(path, {{"token", customToken}, {"returnSecureToken", true}}, &status);
        QCOMPARE(status, 400);

        // One added character is enough to spoil the ID token. A missing token, below, gets the
        // same 401 and not an invalid-argument error.
        const Reply forged = call("exchangeIdToken", {{"idToken", cook.idToken + "x"}});
        QCOMPARE(forged.status, 401);
        QCOMPARE(forged.errorStatus(), QStringLiteral("UNAUTHENTICATED"));
        QCOMPARE(call("exchangeIdToken", {}).status, 401);
    }

    void emailCodeEarnsAProofOnlyTheAddressOwnerCanRedeem()
    {
        const SignedInAccount owner = signUp();
        const SignedInAccount other = signUp();
        QCOMPARE(call("sendRegistrationOTP", {{"email", "  " + owner.email.toUpper() + " "}}).result().value("success"), true);
        const QString code = mailedCode(owner.email);
        QCOMPARE(code.size(), 6);

        // The guess must differ from the real code: it is "000000" unless that happens to be the
        // code, and then "111111". One wrong try does not use the code up, as the match below
        // shows.
        const Reply wrong = call("verifyRegistrationOTP", {{"email", owner.email}, {"otp", code == "000000" ? "111111" : "000000"}});
        QCOMPARE(wrong.result().value("success"), false);
        QCOMPARE(wrong.result().value("error").toString(), QStringLiteral("Invalid code"));

        const Reply matched = call("verifyRegistrationOTP", {{"email", owner.email}, {"otp", code}});
        QCOMPARE(matched.result().value("success"), true);
        const QString proof = matched.result().value("verificationProof").toString();
        QCOMPARE(proof.size(), 64);
        // The code is spent with its match.
        QCOMPARE(call("verifyRegistrationOTP", {{"email", owner.email}, {"otp", code}}).result().value("success"), false);

        // Neither the anonymous call nor the one from another account spends the proof; the owner
        // can still redeem it afterwards. The refused account must also stay unverified.
        QCOMPARE(call("redeemEmailVerificationProof", {{"proof", proof}}).status, 401);
        const Reply stolen = call("redeemEmailVerificationProof", {{"proof", proof}}, other.idToken);
        QCOMPARE(stolen.errorStatus(), QStringLiteral("PERMISSION_DENIED"));
        QCOMPARE(lookup(other).value("emailVerified").toBool(), false);

        QCOMPARE(call("redeemEmailVerificationProof", {{"proof", proof}}, owner.idToken).status, 200);
        QCOMPARE(lookup(owner).value("emailVerified").toBool(), true);
        // The rightful owner's second attempt fails too, with a status that differs from the one
        // for a wrong account.
        QCOMPARE(call("redeemEmailVerificationProof", {{"proof", proof}}, owner.idToken).errorStatus(),
                 QStringLiteral("FAILED_PRECONDITION"));
    }

    void codeDiesAtItsFifthWrongTryAndAfterTenMinutes()
    {
        const SignedInAccount cook = signUp();
        call("sendRegistrationOTP", {{"email", cook.email}});
        const QString code = mailedCode(cook.email);
        const QString wrong = code == "000000" ? "111111" : "000000";
        // All five wrong tries get the same answer, the fifth included, so the reply does not tell
        // the caller that the code is now dead. Only the right code failing as the sixth try shows
        // it.
        for (int i = 0; i < 5; ++i)
            QCOMPARE(call("verifyRegistrationOTP", {{"email", cook.email}, {"otp", wrong}}).result().value("error").toString(),
                     QStringLiteral("Invalid code"));
        QCOMPARE(call("verifyRegistrationOTP", {{"email", cook.email}, {"otp", code}}).result().value("success"), false);

        // A new code is requested so that the expiry check starts from one without wrong tries;
        // otherwise the refusal could come from the try limit.
        call("sendRegistrationOTP", {{"email", cook.email}});
        const QString fresh = mailedCode(cook.email);
        // One millisecond past the ten minutes. An expired code has a message of its own, unlike a
        // wrong one, and it is compared in full.
        m_clock.advance(10min + 1ms);
        const Reply late = call("verifyRegistrationOTP", {{"email", cook.email}, {"otp", fresh}});
        QCOMPARE(late.result().value("success"), false);
        QCOMPARE(late.result().value("error").toString(), QStringLiteral("This code has expired. Please request a new code."));
    }

    void syncWritesOnlyTheServersVerificationIntoAnExistingProfile()
    {
        const SignedInAccount cook = signUp();
        // No profile: none is made (a member has none).
        QCOMPARE(call("syncAccountVerification", {}, cook.idToken).result().value("emailVerified"), false);
        // The call above still answers with the flags, but must not create a profile as a side
        // effect.
        QVERIFY(!stored("users/" + cook.uid));
        QCOMPARE(call("syncAccountVerification", {}).status, 401);

        // The planted profile claims both verifications, and the request repeats the claim for the
        // e-mail. The account has proved neither, so the reply and the stored profile must both
        // come back as false.
        CommitRequest claim;
        claim.writes.append(WriteOperation::set("users/" + cook.uid, {{"emailVerified", true}, {"phoneVerified", true}}, {}));
        awaitTask(cloud().store()->commit(claim));
        const Reply synced = call("syncAccountVerification", {{"emailVerified", true}}, cook.idToken);
        QCOMPARE(synced.result().value("emailVerified"), false);
        QCOMPARE(synced.result().value("phoneVerified"), false);
        QCOMPARE(stored("users/" + cook.uid)->value("emailVerified"), QVariant(false));
        QCOMPARE(stored("users/" + cook.uid)->value("phoneVerified"), QVariant(false));
    }

    // A code names its owner in referral_codes; a caller redeems another's code once, the reward
    // recorded under the caller's uid, and every other case is refused with its reason.
    void redeemReferralCodeRewardsAnotherOwnersCodeOnce()
    {
        const SignedInAccount referrer = signUp();
        const SignedInAccount newcomer = signUp();
        put("referral_codes/REFA1234", {{"userId", referrer.uid}});
        put("referral_codes/NEWC5678", {{"userId", newcomer.uid}});
        // Gives HTTP status, error status and message as one list, so a single comparison covers
        // all three; checks that need only a part take it with mid() or at().
        const auto refusal = [&](const QString& code, const std::optional<QString>& token) {
            const Reply reply = call("redeemReferralCode", {{"code", code}}, token);
            return QStringList{QString::number(reply.status), reply.errorStatus(), reply.errorMessage()};
        };
        QCOMPARE(refusal("REFA1234", std::nullopt).mid(0, 2), (QStringList{"401", "UNAUTHENTICATED"}));
        QCOMPARE(refusal("REFA12", newcomer.idToken),
                 (QStringList{"400", "INVALID_ARGUMENT", "A referral code has 8 characters."}));
        // This code has exactly 8 characters, so the length rule alone would let it through. Its
        // slashes would turn "referral_codes/" plus the code into a deeper document path, hence
        // the separate refusal.
        QCOMPARE(refusal("ab/cd/ef", newcomer.idToken).at(1), QStringLiteral("INVALID_ARGUMENT"));
        QCOMPARE(refusal("ZZZZ0000", newcomer.idToken),
                 (QStringList{"404", "NOT_FOUND", "This referral code does not exist."}));
        QCOMPARE(refusal("NEWC5678", newcomer.idToken),
                 (QStringList{"400", "INVALID_ARGUMENT", "You cannot use your own referral code."}));
        // Checked after all the refusals above, so none of them may have left a reward behind.
        QVERIFY(!stored("referral_rewards/" + newcomer.uid));

        // Typed in lower case, the code is still another owner's.
        QCOMPARE(call("redeemReferralCode", {{"code", "refa1234"}}, newcomer.idToken).status, 200);
        // The reward is stored under the uid of the caller, not of the code's owner, so an account
        // has one place for one reward. The code is kept in upper case although it was sent in
        // lower case.
        const std::optional<QVariantMap> reward = stored("referral_rewards/" + newcomer.uid);
        QVERIFY(reward);
        QCOMPARE(reward->value("referrerId").toString(), referrer.uid);
        QCOMPARE(reward->value("refereeId").toString(), newcomer.uid);
        QCOMPARE(reward->value("code").toString(), QStringLiteral("REFA1234"));
        QVERIFY(reward->value("createdAt").isValid());

        // A second redemption, of the same code or another, changes nothing.
        put("referral_codes/THRD0001", {{"userId", signUp().uid}});
        // The second code exists and belongs to a third account, so neither the unknown-code nor
        // the own-code refusal can apply; the 409 must come from the reward already recorded.
        for (const QString& again : {QStringLiteral("REFA1234"), QStringLiteral("THRD0001")})
            QCOMPARE(refusal(again, newcomer.idToken),
                     (QStringList{"409", "ALREADY_EXISTS", "You have already used a referral code."}));
        // The refused attempt with the third account's code must not replace the first referrer.
        QCOMPARE(stored("referral_rewards/" + newcomer.uid)->value("referrerId").toString(), referrer.uid);
        // The referrer may still redeem someone else's code.
        QCOMPARE(call("redeemReferralCode", {{"code", "NEWC5678"}}, referrer.idToken).status, 200);
    }

    void phoneCodeRecordsTheNumberOnTheNoncesAccountOnly()
    {
        const SignedInAccount owner = signUp();
        const SignedInAccount other = signUp();
        QCOMPARE(call("createPhoneVerificationHandoff", {{"phone", "9876543210"}}).status, 401);
        const Reply created = call("createPhoneVerificationHandoff", {{"phone", "9876543210"}, {"platform", "windows"}},
                                   owner.idToken);
        const QString nonce = created.result().value("nonce").toString();
        QCOMPARE(nonce.size(), 64);
        // The expiry can be compared exactly because the fake clock does not move during the call:
        // now plus 600000 ms.
        QCOMPARE(qint64(created.result().value("expiresAtMs").toDouble()), m_clock.nowMilliseconds() + 10 * 60 * 1000);

        // Another account may neither have a code texted nor confirm one for this hand-off.
        QCOMPARE(call("sendPhoneVerificationCode", {{"nonce", nonce}, {"phone", "+919876543210"}}, other.idToken).errorStatus(),
                 QStringLiteral("PERMISSION_DENIED"));
        // Five digits are too few for a phone number, and the refusal leaves the hand-off usable
        // for the next call.
        QCOMPARE(call("sendPhoneVerificationCode", {{"nonce", nonce}, {"phone", "98765"}}, owner.idToken).errorStatus(),
                 QStringLiteral("INVALID_ARGUMENT"));
        // The number is accepted with spaces and returned without them: "+91 98765 43210" becomes
        // "+919876543210". The outbox is searched by this compact form.
        const Reply sent = call("sendPhoneVerificationCode", {{"nonce", nonce}, {"phone", "+91 98765 43210"}}, owner.idToken);
        QCOMPARE(sent.result().value("phone").toString(), QStringLiteral("+919876543210"));
        const QString code = textedCode("+919876543210");
        QCOMPARE(code.size(), 6);
        QCOMPARE(call("confirmPhoneVerification", {{"nonce", nonce}, {"code", code}}, other.idToken).errorStatus(),
                 QStringLiteral("PERMISSION_DENIED"));
        // The refused confirmation must not have put the number on the account that tried it; a
        // missing field reads as an empty string here.
        QCOMPARE(lookup(other).value("phoneNumber").toString(), QString());

        const Reply wrong = call("confirmPhoneVerification", {{"nonce", nonce}, {"code", code == "000000" ? "111111" : "000000"}},
                                 owner.idToken);
        QCOMPARE(wrong.result().value("error").toString(), QStringLiteral("Invalid code"));
        // Having a code texted proves nothing yet: until the right code is confirmed the account
        // counts as unverified.
        QCOMPARE(call("syncAccountVerification", {}, owner.idToken).result().value("phoneVerified"), false);

        const Reply confirmed = call("confirmPhoneVerification", {{"nonce", nonce}, {"code", code}}, owner.idToken);
        QCOMPARE(confirmed.result().value("success"), true);
        const QJsonObject synced = call("syncAccountVerification", {}, owner.idToken).result();
        QCOMPARE(synced.value("phoneVerified"), true);
        QCOMPARE(synced.value("phone").toString(), QStringLiteral("+919876543210"));
        // The hand-off is spent with its match: its nonce neither checks a code nor texts one again.
        QCOMPARE(call("confirmPhoneVerification", {{"nonce", nonce}, {"code", code}}, owner.idToken).errorStatus(),
                 QStringLiteral("FAILED_PRECONDITION"));
        QCOMPARE(call("sendPhoneVerificationCode", {{"nonce", nonce}, {"phone", "+919812345678"}}, owner.idToken).errorStatus(),
                 QStringLiteral("FAILED_PRECONDITION"));
        // The refused request for a second number leaves the confirmed one on the account.
        QCOMPARE(lookup(owner).value("phoneNumber").toString(), QStringLiteral("+919876543210"));
    }

    void phoneCodeDiesAtItsFifthWrongTryAfterTenMinutesAndWithItsHandoff()
    {
        const SignedInAccount owner = signUp();
        // The last three digits come from the sign-up counter, padded with zeros: a counter of 7
        // gives +919812345007. A number of its own keeps this test from reading a code texted in
        // the previous one.
        const QString phone = QStringLiteral("+919812345%1").arg(m_counter % 1000, 3, 10, QLatin1Char('0'));
        QString nonce = phoneNonce(owner);
        call("sendPhoneVerificationCode", {{"nonce", nonce}, {"phone", phone}}, owner.idToken);
        const QString code = textedCode(phone);
        const QString wrong = code == "000000" ? "111111" : "000000";
        for (int i = 0; i < 5; ++i)
            QCOMPARE(call("confirmPhoneVerification", {{"nonce", nonce}, {"code", wrong}}, owner.idToken)
                         .result().value("error").toString(),
                     QStringLiteral("Invalid code"));
        // The dead code gets a normal reply with success false, not the FAILED_PRECONDITION of a
        // finished hand-off. The five tries end the code and not the nonce.
        QCOMPARE(call("confirmPhoneVerification", {{"nonce", nonce}, {"code", code}}, owner.idToken).result().value("success"),
                 false);

        // The clock stands still between calls, so without this step both texts to this number
        // would be sent at the same fake time.
        m_clock.advance(1ms);
        call("sendPhoneVerificationCode", {{"nonce", nonce}, {"phone", phone}}, owner.idToken);
        const QString fresh = textedCode(phone);
        // The hand-off was opened 1 ms before this text was sent, so it is now 10 min 2 ms old and
        // the code 10 min 1 ms.
        m_clock.advance(10min + 1ms);
        // Past ten minutes the hand-off itself is over.
        QCOMPARE(call("confirmPhoneVerification", {{"nonce", nonce}, {"code", fresh}}, owner.idToken).errorStatus(),
                 QStringLiteral("FAILED_PRECONDITION"));

        // Within its ten minutes a code of a live hand-off still matches.
        nonce = phoneNonce(owner);
        m_clock.advance(1ms);
        call("sendPhoneVerificationCode", {{"nonce", nonce}, {"phone", phone}}, owner.idToken);
        const QString late = textedCode(phone);
        // The hand-off is now 9 min 1 ms old and the code 9 min, both inside their ten minutes.
        m_clock.advance(9min);
        QCOMPARE(call("confirmPhoneVerification", {{"nonce", nonce}, {"code", late}}, owner.idToken).result().value("success"),
                 true);
        // A nonce that was never issued is answered like a spent or expired one.
        QCOMPARE(call("confirmPhoneVerification", {{"nonce", "forged"}, {"code", late}}, owner.idToken).errorStatus(),
                 QStringLiteral("FAILED_PRECONDITION"));
        // The recorded number is the one the code was texted to, not the one named when the
        // hand-off was opened.
        QCOMPARE(call("syncAccountVerification", {}, owner.idToken).result().value("phone").toString(), phone);
    }

    void createRestaurantWritesTheStoreForTheCallerInOneCommit()
    {
        const SignedInAccount owner = signUp();
        const SignedInAccount other = signUp();
        QCOMPARE(call("createRestaurant", {{"name", "Grand Palace"}}).status, 401);
        // A name of spaces only is empty once trimmed, so it is refused like a missing one.
        QCOMPARE(call("createRestaurant", {{"name", "   "}}, owner.idToken).errorStatus(), QStringLiteral("INVALID_ARGUMENT"));

        // The request names another account as owner. The server must take the owner from the ID
        // token and ignore the field, which the checks on both accounts below confirm.
        const Reply made = call("createRestaurant", {{"name", "  Grand Palace "}, {"ownerUid", other.uid}}, owner.idToken);
        QCOMPARE(made.status, 200);
        const QJsonObject hotel = made.result().value("hotel").toObject();
        const QString storeId = hotel.value("id").toString();
        QVERIFY(storeId.startsWith("hotel_"));
        QCOMPARE(hotel.value("name").toString(), QStringLiteral("Grand Palace"));
        QCOMPARE(hotel.value("slug").toString(), QStringLiteral("grand-palace"));
        QCOMPARE(hotel.value("role").toString(), QStringLiteral("owner"));

        // Creating a store leaves three linked documents: its profile under users, the owner's
        // entry under user_hotels and the owner's member record inside the store. A change to one
        // of these paths has to be followed in the status tests too.
        const std::optional<QVariantMap> profile = stored("users/" + storeId);
        QVERIFY(profile);
        QCOMPARE(profile->value("ownerUid").toString(), owner.uid);
        QCOMPARE(profile->value("shopName").toString(), QStringLiteral("Grand Palace"));
        QCOMPARE(stored(QStringLiteral("user_hotels/%1/hotels/%2").arg(owner.uid, storeId))->value("role").toString(),
                 QStringLiteral("owner"));
        QCOMPARE(stored(QStringLiteral("users/%1/members/%2").arg(storeId, owner.uid))->value("role").toString(),
                 QStringLiteral("owner"));
        // The account named in the request body gets neither a list entry nor a membership.
        QVERIFY(!stored(QStringLiteral("user_hotels/%1/hotels/%2").arg(other.uid, storeId)));
        QVERIFY(!stored(QStringLiteral("users/%1/members/%2").arg(storeId, other.uid)));
    }

    void setHotelStatusIsForOwnersAndChangesEveryCopyAtOnce()
    {
        const SignedInAccount owner = signUp();
        const SignedInAccount coOwner = signUp();
        const SignedInAccount manager = signUp();
        const QString storeId =
            call("createRestaurant", {{"name", "Spice Route"}}, owner.idToken).result().value("hotel").toObject().value("id").toString();
        const QString ownerEntry = QStringLiteral("user_hotels/%1/hotels/%2").arg(owner.uid, storeId);
        // The other members are planted directly. The co-owner gets both a member record and a
        // list entry, but the manager only a member record, so that a later check can tell whether
        // a call created the missing entry.
        put(QStringLiteral("users/%1/members/%2").arg(storeId, coOwner.uid), {{"role", "owner"}, {"status", "active"}});
        put(QStringLiteral("user_hotels/%1/hotels/%2").arg(coOwner.uid, storeId), {{"role", "owner"}, {"status", "active"}});
        put(QStringLiteral("users/%1/members/%2").arg(storeId, manager.uid), {{"role", "manager"}, {"status", "active"}});

        QCOMPARE(call("setHotelStatus", {{"storeId", storeId}, {"status", "suspended"}}).status, 401);
        QCOMPARE(call("setHotelStatus", {{"storeId", storeId}, {"status", "closed"}}, owner.idToken).errorStatus(),
                 QStringLiteral("INVALID_ARGUMENT"));
        // A slash in the id would point the document path somewhere else, so it is refused as an
        // argument even though the caller owns a store.
        QCOMPARE(call("setHotelStatus", {{"storeId", "a/b"}, {"status", "active"}}, owner.idToken).errorStatus(),
                 QStringLiteral("INVALID_ARGUMENT"));
        const Reply refused = call("setHotelStatus", {{"storeId", storeId}, {"status", "suspended"}}, manager.idToken);
        QCOMPARE(refused.status, 403);
        // The store has been active since its creation, and the manager's refused call must leave
        // it so.
        QCOMPARE(stored("users/" + storeId)->value("status").toString(), QStringLiteral("active"));
        QVERIFY(!stored(QStringLiteral("user_hotels/%1/hotels/%2").arg(manager.uid, storeId)));

        QCOMPARE(call("setHotelStatus", {{"storeId", storeId}, {"status", "suspended"}}, owner.idToken).status, 200);
        QCOMPARE(stored("users/" + storeId)->value("status").toString(), QStringLiteral("suspended"));
        QCOMPARE(stored(ownerEntry)->value("status").toString(), QStringLiteral("suspended"));
        QCOMPARE(stored(ownerEntry)->value("name").toString(), QStringLiteral("Spice Route"));   // merged, not replaced

        // Another owner of the store turns it back on, the owner's entry too.
        QCOMPARE(call("setHotelStatus", {{"storeId", storeId}, {"status", "active"}}, coOwner.idToken).status, 200);
        QCOMPARE(stored("users/" + storeId)->value("status").toString(), QStringLiteral("active"));
        QCOMPARE(stored(ownerEntry)->value("status").toString(), QStringLiteral("active"));
        // The caller's own list entry follows as well, so the profile and both owners' entries
        // agree again.
        QCOMPARE(stored(QStringLiteral("user_hotels/%1/hotels/%2").arg(coOwner.uid, storeId))->value("status").toString(),
                 QStringLiteral("active"));
    }

    void handoffIsReadyOnlyAfterABrowserSignInAndHandsItsTokenOutOnce()
    {
        const SignedInAccount browser = signUp();
        const QString code = startHandoff(secretA);
        // The link code has 8 characters from A to Z and 2 to 9, without I, O, 0 and 1. The
        // "pending" poll that follows does not use the session up.
        QVERIFY(QRegularExpression("^[A-HJ-NP-Z2-9]{8}$").match(code).hasMatch());
        QCOMPARE(call("redeemDesktopLoginSession", {{"linkCode", code}, {"secret", secretA}}).result().value("status").toString(),
                 QStringLiteral("pending"));

        const Reply anonymous = call("generateDesktopToken", {{"linkCode", code}});
        QVERIFY(anonymous.errorMessage().contains("must be authenticated"));
        // "ABC" is refused for its form, while "ZZZZZZZZ" is well formed but belongs to no
        // session, so the two get different phrases.
        QVERIFY(call("generateDesktopToken", {{"linkCode", "ABC"}}, browser.idToken).errorMessage().contains("invalid link code"));
        QVERIFY(call("generateDesktopToken", {{"linkCode", "ZZZZZZZZ"}}, browser.idToken).errorMessage().contains("session not found"));
        // Lower case is accepted, so a user may type the code either way. This call attaches the
        // browser's account to the session and makes it ready.
        const Reply completed = call("generateDesktopToken", {{"linkCode", code.toLower()}}, browser.idToken);
        QCOMPARE(completed.result().value("success"), true);
        QCOMPARE(completed.result().value("requiresPhoneVerification"), false);

        // A wrong secret learns nothing and takes nothing.
        const Reply guessed = call("redeemDesktopLoginSession", {{"linkCode", code}, {"secret", secretB}});
        // A wrong secret gets the same phrase as an unknown code, so the reply does not reveal
        // that the session exists.
        QVERIFY(guessed.errorMessage().contains("session not found"));
        QVERIFY(!guessed.result().contains("customToken"));

        const Reply ready = call("redeemDesktopLoginSession", {{"linkCode", code}, {"secret", secretA}});
        QCOMPARE(ready.result().value("status").toString(), QStringLiteral("ready"));
        const QString token = ready.result().value("customToken").toString();
        int status = 0;
        // The desktop started without an account; the token it receives signs it in as the account
        // that approved the code in the browser.
        QCOMPARE(post("/v1/accounts:signInWithCustomToken?key=" + cloud().webApiKey(), {{"token", token}}, &status)
                     .value("localId").toString(), browser.uid);
        // Once the token is handed out, both sides are turned away: the desktop cannot fetch it
        // again and the browser cannot approve the same code again.
        QVERIFY(call("redeemDesktopLoginSession", {{"linkCode", code}, {"secret", secretA}}).errorMessage().contains("already been used"));
        QVERIFY(call("generateDesktopToken", {{"linkCode", code}}, browser.idToken).errorMessage().contains("already been used"));
    }

    void handoffExpiresCancelsAndBindsOnboardingToTheDesktopsAccount()
    {
        const SignedInAccount desktop = signUp();
        const SignedInAccount stranger = signUp();
        QCOMPARE(call("createDesktopLoginSession", {{"secret", "short"}}).errorStatus(), QStringLiteral("INVALID_ARGUMENT"));
        // The secret is valid here, so the 401 comes from asking for onboarding without an account
        // to bind it to.
        QCOMPARE(call("createDesktopLoginSession", {{"secret", secretA}, {"onboarding", true}}).status, 401);

        // The session is tied to the account that opened it. The stranger's refusal does not spoil
        // it: the desktop's own account completes it right after.
        const QString onboarding = startHandoff(secretA, desktop.idToken, true);
        QCOMPARE(call("generateDesktopToken", {{"linkCode", onboarding}}, stranger.idToken).errorStatus(),
                 QStringLiteral("PERMISSION_DENIED"));
        QCOMPARE(call("generateDesktopToken", {{"linkCode", onboarding}}, desktop.idToken).status, 200);

        const QString cancelled = startHandoff(secretA);
        // Cancelling needs the session's secret. With the wrong one the call gets 404 and the
        // session stays, so the next call can still cancel it; after that the code reads as never
        // issued.
        QCOMPARE(call("redeemDesktopLoginSession", {{"linkCode", cancelled}, {"secret", secretB}, {"cancel", true}}).status, 404);
        QCOMPARE(call("redeemDesktopLoginSession", {{"linkCode", cancelled}, {"secret", secretA}, {"cancel", true}}).status, 200);
        QVERIFY(call("generateDesktopToken", {{"linkCode", cancelled}}, desktop.idToken).errorMessage().contains("session not found"));

        const QString expiring = startHandoff(secretA);
        // An expired session has its own phrase, unlike a cancelled one, and both the desktop and
        // the browser get it.
        m_clock.advance(10min + 1ms);
        QVERIFY(call("redeemDesktopLoginSession", {{"linkCode", expiring}, {"secret", secretA}}).errorMessage().contains("session expired"));
        QVERIFY(call("generateDesktopToken", {{"linkCode", expiring}}, desktop.idToken).errorMessage().contains("session expired"));
    }
};

QTEST_GUILESS_MAIN(TestAuthFunctions)
#include "tst_auth_functions.moc"
