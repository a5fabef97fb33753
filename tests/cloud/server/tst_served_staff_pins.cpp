/*
 * Runs setStaffPin and verifyStaffPin against a served store and checks who may call them, what
 * wrong attempts lead to and what a client can read back. The fixture, the call client and the
 * owner's token are made once in initTestCase and shared by the tests, so each test adds its own
 * staff member through newStaff. Results are seen from three sides: a till's sign-in page
 * (signIn), a direct call (verify) and the server's own store (stored). Server and tills are given
 * the same m_clock, so advancing it runs a lock out without waiting.
 */
#include "network_store_link.h"

#include "app/app_context_parts.h"
#include "core/modules/service_set.h"
#include "features/permissions/services/staff_session.h"
#include "features/staff/screens/staff_login_screen_model.h"
#include "features/staff/services/staff_login_verifier.h"

#include "support/cloud_call_client.h"
#include "support/database_test_support.h"
#include "support/fake_clock.h"
#include "support/served_store_fixture.h"
#include "support/served_till.h"
#include "support/store_rules_requests.h"
#include "support/store_rules_table.h"

#include <QSignalSpy>
#include <QTest>
#include <memory>

using StoreRulesTable::isRefusal;
using StoreRulesTable::oneWrite;

namespace {

using namespace std::chrono_literals;

const QString store = QStringLiteral("users/ownerA");
const QString lockedFor30 = QStringLiteral("Too many wrong PINs. Try again in 30 seconds.");
// Real milliseconds, unlike m_clock: the wait covers the actual hashing of a PIN, which no advance
// of the fake clock can shorten.
constexpr int hashWaitMs = 60000;

// Holds neither pin nor pinHash. A test that wants one in the record adds it itself, so finding
// one anywhere else means the server put it there.
QVariantMap staffRecord(const QString& name, const QString& email)
{
    return {{"name", name},         {"email", email},
            {"role", "chef"},       {"isActive", true},
            {"permissionMode", "role_only"}, {"createdAt", QVariant::fromValue(Timestamp::fromMilliseconds(1797304564000))}};
}

}  // namespace

// Staff PINs are checked by the served store's handler: the attempt limit is the store of
// record's, so a second till or a restart does not reset it, and no client read carries a PIN.
class TestServedStaffPins : public QObject
{
    Q_OBJECT

    FakeClock m_clock;
    std::unique_ptr<ServedStoreFixture> m_served;
    // Declared after m_served and so destroyed before it, since it is built on the fixture's
    // cloud.
    std::unique_ptr<CloudCallClient> m_calls;
    QString m_ownerToken;
    int m_made = 0;

    const StoreRulesTable::Caller& owner() { return StoreRulesTable::callerNamed("owner"); }

    // Each call makes a new till on the same store and clock, so what one till learns of another's
    // attempts has to come through the store.
    std::unique_ptr<ServedTill> till()
    {
        return std::make_unique<ServedTill>(*m_served, m_clock, owner().uid, owner().email, "ownerA");
    }

    // A staff member of the store with a fresh e-mail; their PIN set through the handler when given.
    QString newStaff(const QString& pin = {}, QVariantMap extra = {})
    {
        const QString id = QStringLiteral("s%1").arg(++m_made);
        QVariantMap record = staffRecord("Kavya", QStringLiteral("cook%1@example.com").arg(m_made));
        // Keys in extra replace those of the same name in the record, so a test can override a
        // default as well as add a field.
        record.insert(extra);
        m_served->put({{store + "/staff/" + id, record}});
        if (!pin.isEmpty()) {
            const CloudCallClient::Reply set =
                m_calls->call("setStaffPin", {{"storeId", "ownerA"}, {"staffId", id}, {"pin", pin}}, m_ownerToken);
            // Only a warning, because QVERIFY returns without a value and cannot stand in a
            // function that returns a QString. The test then fails at its own first check of the
            // PIN.
            if (set.status != 200)
                qWarning("setStaffPin: %s", qPrintable(set.errorMessage()));
        }
        return id;
    }
    // The staff member must exist: the optional is dereferenced without a look.
    QString emailOf(const QString& id) { return stored(store + "/staff/" + id)->value("email").toString(); }

    CloudCallClient::Reply verify(const QString& email, const QString& pin, const QString& token = {})
    {
        // An empty token stands for the owner's. A call with no token at all cannot be made from
        // here and goes through m_calls directly.
        return m_calls->call("verifyStaffPin", {{"storeId", "ownerA"}, {"email", email}, {"pin", pin}},
                             token.isEmpty() ? m_ownerToken : token);
    }

    std::optional<QVariantMap> stored(const QString& path)
    {
        // Asks the server's store itself, not a link, so it can read the staffPins documents that
        // a client is refused.
        const std::optional<StoredDocument> document = awaitTask(m_served->cloud().store()->getDocument(path));
        return document ? std::optional<QVariantMap>(document->data) : std::nullopt;
    }

    // Types the e-mail and the PIN on a till's sign-in page; what the page then shows.
    static QString signIn(ServedTill& till, const QString& email, const QString& pin)
    {
        StaffLoginScreenModel page(till.context->services());
        page.setEmail(email);
        page.submitEmail();
        // Nothing submits the PIN after this loop: entering the digits is what starts the check,
        // and busy clears when it is done.
        for (const QChar digit : pin)
            page.digit(QString(digit));
        if (!QTest::qWaitFor([&] { return !page.busy(); }, hashWaitMs))
            return QStringLiteral("still busy");
        if (!page.errorMessage().isEmpty())
            return page.errorMessage();
        // The page shows whom the device's session holds once the session takes them.
        QTest::qWaitFor([&] { return !page.signedInName().isEmpty(); }, 5000);
        // The wait's result is not looked at. If no name turns up in time, the text ends after "as
        // " and the caller's comparison fails on it.
        return QStringLiteral("signed in as ") + page.signedInName();
    }

private slots:
    void initTestCase()
    {
        m_served = std::make_unique<ServedStoreFixture>(m_clock);
        m_served->put(StoreRulesTable::seed());
        m_calls = std::make_unique<CloudCallClient>(m_served->cloud());
        m_ownerToken = m_served->idTokenFor(owner().uid, owner().email);
    }

    void fiveWrongPinsOnOneTillLockTheRightOneOnAnother()
    {
        const QString email = emailOf(newStaff("1234"));
        const auto tillA = till();
        // Attempts one to four get the ordinary message. The fifth is itself answered with the
        // lock, so no sixth is needed to see it.
        for (int attempt = 1; attempt <= 4; ++attempt)
            QCOMPARE(signIn(*tillA, email, "0000"), StaffLoginVerifier::invalidMessage);
        QCOMPARE(signIn(*tillA, email, "0000"), lockedFor30);

        // Another till, and one started afresh, are held by the same lock.
        const auto tillB = till();
        QCOMPARE(signIn(*tillB, email, "1234"), lockedFor30);
        // The refused sign-in must leave nothing on the device either, or the till could take the
        // staff member as signed in later.
        QVERIFY(!tillB->device().contains(StaffSession::key));
        m_clock.advance(10s);
        // 10 of the 30 seconds are gone, so 20 are left. That also shows that tillB's attempt
        // during the lock did not start it anew. The unnamed till lives until the comparison is
        // done.
        QCOMPARE(signIn(*till(), email, "1234"), QStringLiteral("Too many wrong PINs. Try again in 20 seconds."));

        // Once it ends the right PIN signs in, and the count starts again.
        m_clock.advance(20s);
        // 10 s and 20 s make exactly 30: the lock is over at its last second, not one after it.
        QCOMPARE(signIn(*tillB, email, "1234"), QStringLiteral("signed in as Kavya"));
        QVERIFY(tillB->device().contains(StaffSession::key));
        // Without the reset by the good sign-in this would be one more failure on top of five, and
        // not the plain message.
        QCOMPARE(signIn(*tillA, email, "0000"), StaffLoginVerifier::invalidMessage);
    }

    void noClientReadReturnsAPin_data()
    {
        // The test picks its branch from the words of request: "legacy" at the end, "query" at the
        // start, or the whole text. A request it does not know falls through to the write branch,
        // so a new kind of row needs a branch of its own.
        QTest::addColumn<QString>("request");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("a staff record after its PIN was set") << "get staff" << true;
        QTest::newRow("the staff list") << "query staff" << true;
        QTest::newRow("the staff list, listened to") << "listen staff" << true;
        QTest::newRow("the PIN's hash and count") << "get pins" << false;
        QTest::newRow("every PIN of the store") << "query pins" << false;
        QTest::newRow("every PIN of every store") << "group pins" << false;
        QTest::newRow("a record that still holds its hash") << "get legacy" << false;
        QTest::newRow("a list with a record that still holds its PIN") << "query legacy" << false;
        QTest::newRow("a hash written into a staff record") << "write hash" << false;
        QTest::newRow("a PIN written into a staff record") << "write pin" << false;
        QTest::newRow("a hash written where the handlers keep it") << "write pins" << false;
    }

    void noClientReadReturnsAPin()
    {
        QFETCH(QString, request);
        QFETCH(bool, allowed);
        const QString id = newStaff("1234");
        const QString staff = store + "/staff/" + id;
        const QString pins = store + "/staffPins/" + id;
        // Makes sure there is a hash to hide. Without it the checks for absent fields could pass
        // with no PIN stored at all.
        QVERIFY(stored(pins)->value("pinHash").toString().startsWith("$argon2id$"));
        const bool legacy = request.endsWith("legacy");
        // This store has the caller's own uid as ownerUid, so that a refusal is about the pinHash
        // in "older" and not about whose store it is. The record "old" has none: one record with a
        // hash is enough to have the whole list refused.
        const QString legacyStore = QStringLiteral("users/ownerL");
        if (legacy)
            m_served->put({{legacyStore, {{"shopName", "Legacy"}, {"ownerUid", owner().uid}}},
                           {legacyStore + "/staff/old", staffRecord("Old", "old@example.com")},
                           {legacyStore + "/staff/older", [] {
                                QVariantMap record = staffRecord("Older", "older@example.com");
                                record.insert("pinHash", "$argon2id$v=19$m=1,t=1,p=1$c2FsdA$aGFzaA");
                                return record;
                            }()}});
        const std::shared_ptr<NetworkStoreLink> link = m_served->linkAs(owner().uid, owner().email, m_clock);
        QuerySpec spec;
        std::optional<DatabaseError> error;
        std::optional<QVariantMap> read;
        if (request == "get staff") {
            // errorOf hands back only the error, so an allowed read is made a second time to get
            // at its data.
            error = errorOf([&] { return link->getDocument(staff); });
            if (!error)
                read = awaitTask(link->getDocument(staff))->data;
        } else if (request == "get pins") {
            error = errorOf([&] { return link->getDocument(pins); });
        } else if (request == "get legacy") {
            error = errorOf([&] { return link->getDocument(legacyStore + "/staff/older"); });
        } else if (request.startsWith("query") || request == "group pins") {
            // A group query takes the bare collection name and spans all stores, while the others
            // take a full path.
            spec.path = request == "query staff" ? store + "/staff"
                      : request == "query pins"  ? store + "/staffPins"
                      : request == "group pins"  ? QStringLiteral("staffPins")
                                                 : legacyStore + "/staff";
            spec.group = request == "group pins";
            error = errorOf([&] { return link->runQuery(spec); });
            if (!error)
                for (const StoredDocument& document : awaitTask(link->runQuery(spec)))
                    QVERIFY2(!document.data.contains("pinHash") && !document.data.contains("pin"), qPrintable(document.path));
        } else if (request == "listen staff") {
            spec.path = store + "/staff";
            error = errorOf([&] { return link->changesSince(ListenTarget::ofQuery(spec), 0); });
            if (!error)
                QVERIFY(!awaitTask(link->changesSince(ListenTarget::ofQuery(spec), 0)).changes.isEmpty());
        } else {
            const QString path = request == "write pins" ? pins : staff;
            const QVariantMap data = request == "write pin" ? QVariantMap{{"pin", "0000"}}
                                                            : QVariantMap{{"pinHash", "$argon2id$v=19$m=1,t=1,p=1$c2FsdA$aGFzaA"}};
            // The update goes to an existing document with a valid token, so what is left to
            // refuse is the field or the place it is written to.
            error = errorOf([&] { return link->commit(oneWrite(WriteOperation::update(path, data))); });
            // The PIN that was set still signs in.
            QCOMPARE(verify(emailOf(id), "1234").result().value("staffId").toString(), id);
        }
        if (allowed) {
            QVERIFY2(!error, error ? qPrintable(error->message()) : "");
        } else {
            QVERIFY2(isRefusal(error), error ? qPrintable(error->message()) : "allowed");
        }
        // Filled by "get staff" alone. The name is compared too, because an empty record would
        // pass both checks for absent fields.
        if (read) {
            QVERIFY(!read->contains("pinHash"));
            QVERIFY(!read->contains("pin"));
            QCOMPARE(read->value("name").toString(), QStringLiteral("Kavya"));
        }
    }

    void aClearPinIsHashedAtTheFirstGoodSignIn()
    {
        // The empty PIN skips setStaffPin, and the clear one is put straight into the record.
        const QString id = newStaff({}, {{"pin", "4321"}});
        const QString email = emailOf(id);
        QCOMPARE(verify(email, "1111").result().value("error").toString(), StaffLoginVerifier::invalidMessage);
        // A wrong attempt must not convert or drop the clear PIN, which is still the only copy.
        QCOMPARE(stored(store + "/staff/" + id)->value("pin").toString(), QStringLiteral("4321"));

        QCOMPARE(verify(email, "4321").result().value("staffId").toString(), id);
        QVERIFY(!stored(store + "/staff/" + id)->contains("pin"));
        const QVariantMap pins = *stored(store + "/staffPins/" + id);
        QVERIFY(pins.value("pinHash").toString().startsWith("$argon2id$"));
        // The wrong 1111 from before the good sign-in must not stay counted.
        QCOMPARE(pins.value("failures").toInt(), 0);
        // From then on the hash is what signs in.
        QCOMPARE(verify(email, "4321").result().value("staffId").toString(), id);
        QCOMPARE(verify(email, "1111").result().value("error").toString(), StaffLoginVerifier::invalidMessage);
    }

    void attemptsForAnUnknownEmailLeaveNoLock()
    {
        QuerySpec pins;
        pins.path = store + "/staffPins";
        // Other tests leave their own staffPins documents in the shared store, so the size is
        // compared with an earlier one and not with zero.
        const qsizetype before = awaitTask(m_served->cloud().store()->runQuery(pins)).size();
        // Six attempts are one more than the five that lock a known e-mail, so a lock kept for
        // this one would show in the last answer.
        for (int attempt = 1; attempt <= 6; ++attempt)
            QCOMPARE(verify("nobody@example.com", "0000").result().value("error").toString(),
                     StaffLoginVerifier::invalidMessage);
        QCOMPARE(awaitTask(m_served->cloud().store()->runQuery(pins)).size(), before);
    }

    void pinsAreSetAndCheckedOnlyWithTheRights_data()
    {
        QTest::addColumn<QString>("caller");
        QTest::addColumn<QString>("function");
        QTest::addColumn<QString>("pin");
        QTest::addColumn<QString>("status");   // empty: answered
        QTest::newRow("the owner sets a PIN") << "owner" << "setStaffPin" << "2468" << "";
        // Four characters long, so the row tests the digits and not the length.
        QTest::newRow("a PIN that is not four digits") << "owner" << "setStaffPin" << "12a4" << "INVALID_ARGUMENT";
        QTest::newRow("a cashier sets a PIN") << "cashier" << "setStaffPin" << "2468" << "PERMISSION_DENIED";
        QTest::newRow("another store's owner sets a PIN") << "another owner" << "setStaffPin" << "2468" << "PERMISSION_DENIED";
        // 1234 is the right PIN here, so the refusal can only be about the caller.
        QTest::newRow("another store's owner checks a PIN") << "another owner" << "verifyStaffPin" << "1234" << "PERMISSION_DENIED";
        QTest::newRow("nobody signed in checks a PIN") << "anonymous" << "verifyStaffPin" << "1234" << "UNAUTHENTICATED";
    }

    void pinsAreSetAndCheckedOnlyWithTheRights()
    {
        QFETCH(QString, caller);
        QFETCH(QString, function);
        QFETCH(QString, pin);
        QFETCH(QString, status);
        const QString id = newStaff("1234");
        const StoreRulesTable::Caller& who = StoreRulesTable::callerNamed(caller);
        // A caller without a uid sends no token, which is not the same as sending an empty one.
        const std::optional<QString> token =
            who.uid.isEmpty() ? std::nullopt : std::optional<QString>(m_served->idTokenFor(who.uid, who.email));
        const QJsonObject data = function == "setStaffPin"
                                     ? QJsonObject{{"storeId", "ownerA"}, {"staffId", id}, {"pin", pin}}
                                     : QJsonObject{{"storeId", "ownerA"}, {"email", emailOf(id)}, {"pin", pin}};
        const CloudCallClient::Reply reply = m_calls->call(function, data, token);
        QCOMPARE(reply.errorStatus(), status);
        // The PIN that signs in is the one set last.
        const QString signsIn = status.isEmpty() && function == "setStaffPin" ? pin : QStringLiteral("1234");
        // For the refused rows this is 1234: a refused 2468 or 12a4 must not have replaced it.
        QCOMPARE(verify(emailOf(id), signsIn).result().value("staffId").toString(), id);
        QVERIFY(!stored(store + "/staff/" + id)->contains("pinHash"));
    }
};

// A core application is enough, as the page's model runs without a window. The moc file has to be
// included below because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestServedStaffPins)
#include "tst_served_staff_pins.moc"
