/*
 * Tests the shop set-up page's model and its reminder banner on an AuthSession in which the Server
 * struct plays the cloud functions. SetupSession stores a profile, sets the identity and installs
 * the function handler before it starts the session; a test then adjusts the server, builds a
 * model, acts on it, and settles or advances the clock. Results are read from the model and its
 * signals, the draft on the device, the calls the server kept and the verification events in the
 * database.
 */
#include "auth_session.h"

#include "features/auth/screens/shop_setup_screen_model.h"
#include "features/auth/widgets/shop_setup_reminder_banner_model.h"
#include "core/data/db/query.h"
#include "core/modules/service_set.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

namespace {

using namespace std::chrono_literals;

// The same uid is written out in the draft key, in the path read by events() and in the skip flag
// stored by banner(), so these have to change together.
const QString setupUid = QStringLiteral("u1");
const QString draftKey = QStringLiteral("restaurant_setup_draft_u1");

// An owner who has registered but not set up a shop: the name is known, the shop name is empty.
// The page takes its first value for the owner's name from here.
QVariantMap newOwner()
{
    return {{"ownerUid", setupUid}, {"ownerName", "Asha Rao"}, {"email", "asha@spice.in"}, {"shopName", ""},
            {"isShopSetupComplete", false}};
}

// The cloud functions as the server answers them; each call is kept.
struct Server
{
    QList<std::pair<QString, QVariantMap>> calls;
    // The reply to createPhoneVerificationHandoff. Its expiry is in milliseconds on the session's
    // clock, so a test that wants polling sets it relative to clock.nowMilliseconds().
    QVariantMap handoff{{"nonce", "n-1"}, {"expiresAtMs", 0.0}};
    // Read at the time of each call, so a test can turn it on between two polls.
    bool phoneVerified = false;
    QString phone = QStringLiteral("+919876543210");
    bool setupFails = false;

    int count(const QString& name) const
    {
        int n = 0;
        for (const auto& call : calls)
            n += call.first == name;
        return n;
    }
    // Searches from the end, so the latest call of that name wins. Without one the map is empty,
    // and a comparison with its values fails without a crash.
    QVariantMap last(const QString& name) const
    {
        for (auto it = calls.crbegin(); it != calls.crend(); ++it)
            if (it->first == name)
                return it->second;
        return {};
    }
};

struct SetupSession : AuthSession
{
    Server server;

    // A verified phone is the identity account's number, which the profile takes.
    explicit SetupSession(QVariantMap stored = {}, QVariantMap profile = newOwner(), bool phoneVerified = false)
        : AuthSession(std::move(stored))
    {
        // Profile, identity and handler are in place before start(), so the session finds an owner
        // who is already signed in.
        put("users/" + setupUid, profile);
        IdentityUser user = identityUser(setupUid, "asha@spice.in");
        if (phoneVerified)
            user.phoneNumber = QStringLiteral("+919876543210");
        identity.setCurrentUser(user);
        // The handler captures this, so a session has to stay at the address where it was built.
        functions = [this](const QString& name, const QVariantMap& data) -> QCoro::Task<QVariantMap> {
            server.calls.append({name, data});
            if (name == "createPhoneVerificationHandoff")
                co_return server.handoff;
            // The call has been recorded by now, so a failed set-up still counts in server.calls.
            // The exception travels through the coroutine to whoever awaits it.
            if (name == "completeHotelSetup" && server.setupFails)
                throw std::runtime_error("unavailable");
            // One reply serves the remaining functions, the successful set-up and the verification
            // sync among them. The phone stays empty until the server counts it as verified.
            co_return QVariantMap{{"emailVerified", true}, {"phoneVerified", server.phoneVerified},
                                  {"phone", server.phoneVerified ? server.phone : QString()}, {"success", true}};
        };
        start();
        // Calls made while the session was starting are dropped, so the counts in the tests begin
        // at zero.
        server.calls.clear();
    }

    // Gives each stored event as "event:nonce"; an event without a nonce ends at the colon. The
    // names are sorted, so a test does not depend on the order in which documents are returned.
    QStringList events()
    {
        QStringList names;
        const QuerySnapshot snapshot =
            awaitTask(Database(cloud->inner()).collection("users/u1/verification_events").get());
        for (const DocumentSnapshot& doc : snapshot.docs())
            names << doc.data()->value("event").toString() + ":" + doc.data()->value("nonce").toString();
        names.sort();
        return names;
    }
};

// An empty argument is written as an empty text, not left out, which differs from the rows with
// missing members further down.
QString draftOf(const QString& shop, const QString& owner, const QString& phone, const QString& address, const QString& gst)
{
    const QJsonObject draft{{"shopName", shop}, {"ownerName", owner}, {"phone", phone}, {"address", address}, {"gstNumber", gst}};
    return QString::fromUtf8(QJsonDocument(draft).toJson(QJsonDocument::Compact));
}

// The order matches the expected lists in draftResume_data(); draftResume() relies on the owner's
// name being at index 1.
QStringList fieldsOf(const ShopSetupScreenModel& model)
{
    return {model.shopName(), model.ownerName(), model.phone(), model.address(), model.gstNumber()};
}

// The blanks around the values are there to be trimmed when the set-up is sent. No phone is set,
// because the tests that use this open a session whose phone is already verified.
void fillValid(ShopSetupScreenModel& model)
{
    model.setShopName("  Spice Route ");
    model.setOwnerName(" Asha Rao ");
    model.setAddress(" 12 MG Road ");
}

}

class TestShopSetup : public QObject
{
    Q_OBJECT
private slots:
    void draftResume_data()
    {
        QTest::addColumn<QString>("draft");
        QTest::addColumn<bool>("phoneVerified");
        QTest::addColumn<QStringList>("fields");
        // What the page shows when no draft can be used: just the owner's name, from the stored
        // profile.
        const QStringList profile{"", "Asha Rao", "", "", ""};
        // A null text, unlike an empty one, tells draftResume() to store no draft at all.
        QTest::newRow("no draft") << QString() << false << profile;
        QTest::newRow("whole draft, raw text")
            << draftOf(" Spice ", "Ravi", "98765", "MG Road", "22aaaaa") << false
            << QStringList{" Spice ", "Ravi", "98765", "MG Road", "22aaaaa"};
        // The account's +919876543210 is shown as its ten digits without the country code and
        // takes the place of the draft's 98765.
        QTest::newRow("phone of a draft not applied once verified")
            << draftOf("Spice", "Ravi", "98765", "", "") << true << QStringList{"Spice", "Ravi", "9876543210", "", ""};
        QTest::newRow("not JSON") << "{shopName: Spice" << false << profile;
        QTest::newRow("not an object") << "[\"Spice\"]" << false << profile;
        QTest::newRow("missing members leave the fields")
            << R"({"ownerName":"Ravi"})" << false << QStringList{"", "Ravi", "", "", ""};
        // The shop name is applied, then the number 7 stops the reading. The phone and address
        // after it stay empty although they are valid texts, and what was applied before is not
        // taken back.
        QTest::newRow("read up to the first member that is not text")
            << R"({"shopName":"Spice","ownerName":7,"phone":"111","address":"x"})" << false
            << QStringList{"Spice", "Asha Rao", "", "", ""};
    }

    void draftResume()
    {
        QFETCH(QString, draft);
        QFETCH(bool, phoneVerified);
        QFETCH(QStringList, fields);
        QVariantMap stored;
        if (!draft.isNull())
            stored.insert(draftKey, draft);
        SetupSession s(stored, newOwner(), phoneVerified);
        ShopSetupScreenModel model(s.context->services());
        QCOMPARE(fieldsOf(model), fields);
        QCOMPARE(model.phoneVerified(), phoneVerified);
        // Opening writes no draft; typing does, with the raw text.
        QCOMPARE(s.device.string(draftKey), draft.isNull() ? std::nullopt : std::optional<QString>(draft));
        QVERIFY(!model.hasProfile() || model.profileName() == "Asha Rao");
        model.setAddress(" Lane 4 ");
        s.settle();
        const QJsonObject written = QJsonDocument::fromJson(s.device.string(draftKey).value_or("").toUtf8()).object();
        QCOMPARE(written.value("address").toString(), QStringLiteral(" Lane 4 "));
        // One edit writes the whole draft, so the owner's name is in it as shown, even where it
        // came from the profile and was not typed.
        QCOMPARE(written.value("ownerName").toString(), fields.at(1));
    }

    void checksAndGstSaved_data()
    {
        QTest::addColumn<QString>("gst");
        QTest::addColumn<QString>("error");
        // Compared only in rows without an error, since the others end before anything is sent.
        QTest::addColumn<QString>("saved");
        QTest::newRow("empty") << "" << "" << "";
        QTest::newRow("upper case") << "22AAAAA0000A1Z5" << "" << "22AAAAA0000A1Z5";
        QTest::newRow("lower case saved upper") << "22aaaaa0000a1z5" << "" << "22AAAAA0000A1Z5";
        // Unlike the shop name and the address, the GST number is not trimmed, so a single blank
        // at either end is an error.
        QTest::newRow("leading blank") << " 22AAAAA0000A1Z5" << "Invalid GST format (e.g. 22AAAAA0000A1Z5)" << "";
        QTest::newRow("trailing blank") << "22AAAAA0000A1Z5 " << "Invalid GST format (e.g. 22AAAAA0000A1Z5)" << "";
        // The fourteenth character has to be Z; here it is Y.
        QTest::newRow("no Z") << "22AAAAA0000A1Y5" << "Invalid GST format (e.g. 22AAAAA0000A1Z5)" << "";
        QTest::newRow("fourteen characters") << "22AAAAA0000A1Z" << "Invalid GST format (e.g. 22AAAAA0000A1Z5)" << "";
    }

    void checksAndGstSaved()
    {
        QFETCH(QString, gst);
        QFETCH(QString, error);
        QFETCH(QString, saved);
        SetupSession s({}, newOwner(), true);
        ShopSetupScreenModel model(s.context->services());
        QSignalSpy completed(&model, &ShopSetupScreenModel::completed);
        fillValid(model);
        model.setGstNumber(gst);
        model.setUp();
        s.settle();
        QCOMPARE(model.gstError(), error);
        // A number that fails the check must stop the set-up before the server is called, hence no
        // call for those rows.
        QCOMPARE(s.server.count("completeHotelSetup"), error.isEmpty() ? 1 : 0);
        if (!error.isEmpty())
            return;
        const QVariantMap sent = s.server.last("completeHotelSetup");
        QCOMPARE(sent.value("gstNumber").toString(), saved);
        QCOMPARE(sent.value("shopName").toString(), QStringLiteral("Spice Route"));
        QCOMPARE(sent.value("address").toString(), QStringLiteral("12 MG Road"));
        QCOMPARE(completed.size(), 1);
    }

    void fieldChecks_data()
    {
        QTest::addColumn<QString>("shop");
        QTest::addColumn<QString>("owner");
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QStringList>("errors");
        QTest::newRow("blanks") << "  " << " " << "   "
                                << QStringList{"Please enter your restaurant name", "Please enter your name",
                                               "Phone number is required"};
        QTest::newRow("nine digits") << "Spice" << "Asha" << "987654321" << QStringList{"", "", "Enter 10-digit number"};
        // Digits are counted, not characters: the text has twelve characters, ten of them digits.
        QTest::newRow("ten digits among other characters") << "Spice" << "Asha" << "98765-4321 0" << QStringList{"", "", ""};
    }

    void fieldChecks()
    {
        QFETCH(QString, shop);
        QFETCH(QString, owner);
        QFETCH(QString, phone);
        QFETCH(QStringList, errors);
        // The extra parentheses keep the commas in the braced list from being taken as separators
        // of the macro's arguments.
        QCOMPARE((QStringList{ShopSetupScreenModel::checkShopName(shop), ShopSetupScreenModel::checkOwnerName(owner),
                              ShopSetupScreenModel::checkPhone(phone)}),
                 errors);
    }

    void aFailedSetUpKeepsTheDraftASuccessfulOneRemovesIt()
    {
        SetupSession s({}, newOwner(), true);
        s.server.setupFails = true;
        ShopSetupScreenModel model(s.context->services());
        QSignalSpy messages(&model, &ScreenModel::message);
        QSignalSpy completed(&model, &ShopSetupScreenModel::completed);
        fillValid(model);
        // The draft is written before the set-up is tried, so finding it after the failure means
        // it was kept.
        s.settle();
        QVERIFY(s.device.contains(draftKey));
        model.setUp();
        s.settle();
        QVERIFY(!model.saving());
        QVERIFY(s.device.contains(draftKey));
        QCOMPARE(completed.size(), 0);
        // The signal carries the text first and the tone second.
        QCOMPARE(messages.last().at(0).toString(), QStringLiteral("Failed to save restaurant details. Please try again."));
        QCOMPARE(messages.last().at(1).value<SnackBarTone>(), SnackBarTone::error);

        s.server.setupFails = false;
        // The same model tries again with its fields untouched, so a failure must leave it able to
        // save without retyping.
        model.setUp();
        s.settle();
        QVERIFY(!s.device.contains(draftKey));
        QCOMPARE(completed.size(), 1);
    }

    void signingOutKeepsTheDraft()
    {
        SetupSession s;
        {
            // The model lives in an inner block and is gone before the device is read, so the
            // draft has to outlast both the sign-out and the page.
            ShopSetupScreenModel model(s.context->services());
            model.setShopName("Spice Route");
            s.settle();
            // On this page going back signs the user out, which the check on firebaseUser below
            // confirms.
            model.back();
            s.settle();
        }
        QVERIFY(!s.state().firebaseUser);
        QCOMPARE(QJsonDocument::fromJson(s.device.string(draftKey)->toUtf8()).object().value("shopName").toString(),
                 QStringLiteral("Spice Route"));
    }

    void handoffAddressEncodesEveryValue()
    {
        // A blank becomes %20, an ampersand %26 and a plus %2B, so no value can split the query or
        // be read back differently. The ten digits receive +91 in front.
        QCOMPARE(ShopSetupScreenModel::handoffAddress("http://127.0.0.1:5", "u 1", "n&1", "a+b@spice.in", "9876543210"),
                 QStringLiteral("http://127.0.0.1:5/desktop-login?source=windows&uid=u%201&nonce=n%261"
                                "&email=a%2Bb%40spice.in&phone=%2B919876543210"));
        // An empty e-mail or phone drops its parameter altogether.
        QCOMPARE(ShopSetupScreenModel::handoffAddress("https://w", "u1", "n1", "", ""),
                 QStringLiteral("https://w/desktop-login?source=windows&uid=u1&nonce=n1"));
    }

    void pollStopsWhenVerified()
    {
        SetupSession s;
        // Ten minutes is far beyond the 45 seconds this test advances, so the poll can stop only
        // because the phone is verified.
        s.server.handoff["expiresAtMs"] = double(s.clock.nowMilliseconds() + 10 * 60 * 1000);
        ShopSetupScreenModel model(s.context->services());
        model.setPhone("9876543210");
        model.openPhoneVerificationInBrowser();
        s.settle();
        QCOMPARE(s.server.last("createPhoneVerificationHandoff").value("phone").toString(), QStringLiteral("9876543210"));
        QCOMPARE(s.urls.launched.size(), 1);
        QVERIFY(s.urls.launched.first().toString().contains("nonce=n-1"));
        QVERIFY(model.polling());
        s.advance(5s);
        s.advance(5s);
        QCOMPARE(s.server.count("syncAccountVerification"), 2);
        QVERIFY(!model.phoneVerified());
        s.server.phoneVerified = true;
        s.advance(5s);
        QVERIFY(model.phoneVerified());
        QVERIFY(!model.polling());
        // Six more ticks would fit into these 30 seconds; the count staying at 3 shows that the
        // timer has really ended.
        s.advance(30s);
        QCOMPARE(s.server.count("syncAccountVerification"), 3);
        // The two polls that found nothing left no event: only the opening and the success are
        // stored, both with the nonce of the hand-off.
        QCOMPARE(s.events(), (QStringList{"browser_opened:n-1", "verification_synced:n-1"}));
    }

    void pollStopsAtExpiry()
    {
        SetupSession s;
        s.server.handoff["expiresAtMs"] = double(s.clock.nowMilliseconds() + 12000);
        ShopSetupScreenModel model(s.context->services());
        model.setPhone("9876543210");
        model.openPhoneVerificationInBrowser();
        s.settle();
        // Six steps reach 30 seconds, well past the expiry at 12, so a poll that ran on would show
        // in the count.
        for (int i = 0; i < 6; ++i)
            s.advance(5s);
        // Ticks at 5 and 10 s; the one at 15 s is past the expiry.
        QCOMPARE(s.server.count("syncAccountVerification"), 2);
        QVERIFY(!model.polling());
        QVERIFY(!model.phoneVerified());
    }

    void aNumberVerifiedOtherwiseDoesNotCount()
    {
        SetupSession s;
        s.server.phoneVerified = true;
        // The reply says verified and the digits agree, but the blanks make the text differ from
        // +919876543210, and the model then treats the phone as still pending.
        s.server.phone = QStringLiteral("+91 98765 43210");
        ShopSetupScreenModel model(s.context->services());
        model.setPhone("9876543210");
        QSignalSpy messages(&model, &ScreenModel::message);
        model.refreshPhoneVerificationStatus(false);
        s.settle();
        QVERIFY(!model.phoneVerified());
        QCOMPARE(messages.last().at(0).toString(), QStringLiteral("Phone is not verified yet. Complete OTP in browser and retry."));
        // No hand-off was opened in this test, so the event has no nonce and nothing follows the
        // colon.
        QCOMPARE(s.events(), QStringList{"verification_pending:"});
    }

    void aReplyWithoutExpiryOpenedThePageButStartsNoPoll()
    {
        SetupSession s;
        // The page is launched and its event stored before the missing expiry is noticed. The
        // attempt then ends in the message, and openingBrowser() must fall back to false.
        s.server.handoff.remove("expiresAtMs");
        ShopSetupScreenModel model(s.context->services());
        QSignalSpy messages(&model, &ScreenModel::message);
        model.openPhoneVerificationInBrowser();
        s.settle();
        QCOMPARE(s.urls.launched.size(), 1);
        QCOMPARE(s.events(), QStringList{"browser_opened:n-1"});
        QCOMPARE(messages.last().at(0).toString(), QStringLiteral("Could not start verification. Please retry."));
        QVERIFY(!model.polling());
        QVERIFY(!model.openingBrowser());
    }

    void aBrowserThatDidNotOpen()
    {
        SetupSession s;
        s.urls.launchFails = true;
        // The expiry is valid, so the failed launch alone is what keeps the poll from starting.
        s.server.handoff["expiresAtMs"] = double(s.clock.nowMilliseconds() + 60000);
        ShopSetupScreenModel model(s.context->services());
        QSignalSpy messages(&model, &ScreenModel::message);
        model.openPhoneVerificationInBrowser();
        s.settle();
        QCOMPARE(messages.last().at(0).toString(), QStringLiteral("Could not open browser. Please try again."));
        QCOMPARE(s.events(), QStringList{"browser_open_failed:n-1"});
        QVERIFY(!model.polling());
    }

    void banner_data()
    {
        QTest::addColumn<bool>("skipped");
        QTest::addColumn<QString>("shopName");
        QTest::addColumn<bool>("demo");
        QTest::addColumn<bool>("shown");
        QTest::newRow("skipped, no shop name") << true << "" << false << true;
        // A shop name of blanks alone counts as none, so the reminder is still due.
        QTest::newRow("skipped, blank shop name") << true << "   " << false << true;
        QTest::newRow("skipped, shop named") << true << "Spice Route" << false << false;
        QTest::newRow("not skipped") << false << "" << false << false;
        QTest::newRow("demo") << true << "" << true << false;
    }

    void banner()
    {
        QFETCH(bool, skipped);
        QFETCH(QString, shopName);
        QFETCH(bool, demo);
        QFETCH(bool, shown);
        QVariantMap stored;
        // When set-up was not skipped the key is absent, not stored as false.
        if (skipped)
            stored.insert("shop_setup_skipped_u1", true);
        QVariantMap profile = newOwner();
        profile["shopName"] = shopName;
        // Set-up counts as complete in each row, so the outcome depends on the skip flag, the shop
        // name and demo mode alone.
        profile["isShopSetupComplete"] = true;
        SetupSession s(stored, profile);
        if (demo) {
            // Demo mode starts with the skip flag still on the device, so it is the demo that
            // hides the banner.
            awaitTask(s.auth().startDemoModeForHotelSelection());
            s.settle();
        }
        ShopSetupReminderBannerModel banner(s.context->services());
        QCOMPARE(banner.shown(), shown);
        // Dismissing runs in the hidden rows too, where it must not bring the banner up.
        banner.dismiss();
        QVERIFY(!banner.shown());
    }
};

QTEST_MAIN(TestShopSetup)
#include "tst_shop_setup.moc"
