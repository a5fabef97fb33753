/*
 * Exercises HotelService against a scripted AuthSession: a test seeds documents, signs in "u1" or
 * nobody, starts the session, runs a service call and then checks the result, the error text, the
 * stored documents or what reached the cloud functions. Coroutines and streams are turned into
 * plain values by firstList and finish, which let the session settle up to 50 times and abort if
 * nothing came. Documents are seeded before start(), while function replies are captured by
 * reference so that a test can change them between calls. Sessions are local to a test, so no data
 * passes from one test to the next.
 */
#include "features/auth/auth_session.h"
#include "core/utils/store_slugs.h"
#include "features/hotels/services/hotel_service.h"
#include "support/task_probe.h"
#include "core/data/app_database.h"
#include "core/modules/service_set.h"

#include <QTest>

namespace {

// The seeded paths spell this id out ("user_hotels/u1/hotels/..."), so changing it here alone
// would leave the signed-in user without any of the seeded entries.
const QString uid = QStringLiteral("u1");

// The slug is the constant "x", so a test that checks a real slug has to get it from the service
// and not from a seeded entry.
QVariantMap entry(const QString& name, const QString& role, const QString& status = QStringLiteral("active"),
                  qint64 createdMs = 1000)
{
    return {{"name", name}, {"slug", "x"}, {"role", role}, {"status", status},
            {"createdAt", QVariant::fromValue(Timestamp::fromMilliseconds(createdMs))}};
}

// The first list the stream delivers.
QList<HotelInfo> firstList(AuthSession& s)
{
    // The optional tells "nothing delivered yet" from a delivered empty list, which is a proper
    // answer when nobody is signed in.
    std::optional<QList<HotelInfo>> got;
    StreamSubscription subscription =
        s.context->services().get<const HotelService>().hotelsStream().listen(nullptr, [&got](const QList<HotelInfo>& list) {
            // Later deliveries are dropped, so a list that was corrected by a second delivery
            // still fails its test.
            if (!got)
                got = list;
        });
    for (int i = 0; i < 50 && !got; ++i)
        s.settle();
    // The callback holds a reference to the local result, so the subscription has to end before
    // this function returns.
    subscription.cancel();
    // QVERIFY returns without a value and cannot be used in a function that returns one; qFatal
    // ends the whole test program instead.
    if (!got)
        qFatal("the store list delivered nothing");
    return *got;
}

// Runs a task to its end and returns its value. A task that failed gives a default-constructed T,
// with the reason in error when the caller passed a pointer; callers that pass none judge by the
// documents or calls left behind.
template <typename T>
T finish(AuthSession& s, QCoro::Task<T> task, QString* error = nullptr)
{
    TaskProbe<T> probe(std::move(task));
    for (int i = 0; i < 50 && !probe.isDone(); ++i)
        s.settle();
    if (!probe.isDone())
        qFatal("the operation did not finish");
    // Written on success too, which clears the text of an earlier failure. Tests that use one
    // error variable for several calls depend on this.
    if (error)
        *error = probe.errorText();
    // For a void task this branch is discarded at compile time, since neither a value nor T{}
    // could be returned.
    if constexpr (!std::is_void_v<T>)
        return probe.hasValue() ? probe.value() : T{};
}

void signIn(AuthSession& s, const QString& email = QStringLiteral("asha@spice.in"))
{
    s.identity.setCurrentUser(identityUser(uid, email));
}

}

class TestHotelService : public QObject
{
    Q_OBJECT
private slots:
    // The two slug rules differ in how they treat characters outside letters and digits. The store
    // slug joins a run of them into one hyphen and drops it at the end; the invitation slug writes
    // one hyphen for each. So ", " becomes "-" in the first and "--" in the second, and the final
    // "." vanishes from the first but leaves "-" in the second.
    void slugs_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("storeSlug");
        QTest::addColumn<QString>("invitationSlug");
        QTest::newRow("punctuation") << "Grand Palace, Main St." << "grand-palace-main-st" << "grand-palace--main-st-";
        QTest::newRow("two blanks") << "Spice  Route 2" << "spice-route-2" << "spice--route-2";
        // The accented letter is not turned into "e" but treated like punctuation: trimmed from
        // the end of one slug, a hyphen in the other.
        QTest::newRow("accent") << "Café" << "caf" << "caf-";
        QTest::newRow("symbols only") << "@#!" << "" << "---";
    }

    void slugs()
    {
        QFETCH(QString, name);
        QFETCH(QString, storeSlug);
        QCOMPARE(HotelService::generateSlug(name), storeSlug);
        QFETCH(QString, invitationSlug);
        // The leading :: is needed because QFETCH has just declared a local variable of the same
        // name, which hides the function.
        QCOMPARE(::invitationSlug(name), invitationSlug);
    }

    // Without a user only creation is an error. The stream still delivers an empty list, and the
    // other two operations end quietly without one.
    void nobodySignedIn()
    {
        AuthSession s;
        s.start();
        QCOMPARE(firstList(s), QList<HotelInfo>());
        QString error;
        finish(s, s.context->services().get<const HotelService>().createHotel("Spice Route"), &error);
        QCOMPARE(error, QStringLiteral("No authenticated user"));
        finish(s, s.context->services().get<const HotelService>().setHotelStatus("s1", "suspended"), &error);
        QCOMPARE(error, QString());
        finish(s, s.context->services().get<const HotelService>().ensureDefaultHotel(), &error);
        QCOMPARE(error, QString());
    }

    void hydrationTakesLiveValuesAndKeepsStoredOnesWhenAReadFails()
    {
        AuthSession s;
        signIn(s);
        s.put("user_hotels/u1/hotels/a", entry("Stored A", "owner", "active", 1000));
        s.put("users/a", {{"shopName", " Live A "}, {"status", "  Locked "}});
        // The stored status is "suspended" and the live one "active", so the result shows which of
        // the two was used.
        s.put("user_hotels/u1/hotels/b", entry("Stored B", "owner", "suspended", 2000));
        s.put("users/b", {{"shopName", QVariant(qint64(42))}, {"status", "active"}});   // not text: the read fails
        QVariantMap member = entry("Stored C", "cashier", "active", 3000);
        // Entries c and d both carry this name and both lose it: c because its live member
        // document has none, d although it keeps its stored role.
        member.insert("customRoleName", "Till Lead");
        s.put("user_hotels/u1/hotels/c", member);
        s.put("users/c/members/u1", {{"role", " manager "}});
        s.put("user_hotels/u1/hotels/d", member);   // no member document
        s.put("user_hotels/u1/hotels/e", entry("Stored E", "staff", "active", 4000));
        s.put("users/e", {{"status", ""}});
        s.start();

        // Only the first delivery is looked at, so the live values must already be merged in when
        // the list first appears.
        const QList<HotelInfo> list = firstList(s);
        QCOMPARE(list.size(), 5);
        QCOMPARE(list[0].name, QStringLiteral("Live A"));
        QCOMPARE(list[0].status, HotelStatus::suspended);
        QCOMPARE(list[1].name, QStringLiteral("Stored B"));
        QCOMPARE(list[1].status, HotelStatus::suspended);   // stored values stay from the failing field on
        QCOMPARE(list[2].role, QStringLiteral("manager"));
        QVERIFY(!list[2].customRoleName);
        QCOMPARE(list[3].id, QStringLiteral("d"));
        QCOMPARE(list[3].role, QStringLiteral("cashier"));
        QVERIFY(!list[3].customRoleName);
        QCOMPARE(list[4].status, HotelStatus::active);   // an empty profile status leaves the entry's
    }

    void creation()
    {
        AuthSession s;
        QVariantMap reply;
        QVariantMap sent;
        s.functions = [&reply, &sent](const QString& name, const QVariantMap& data) -> QCoro::Task<QVariantMap> {
            sent = data;
            // The function's name is put in among its arguments, so one comparison of the whole
            // map checks both and also catches an unexpected extra argument.
            sent.insert("function", name);
            co_return QVariantMap(reply);
        };
        signIn(s);
        s.start();

        QString error;
        // The reply is still empty here: a call that succeeds but brings no "hotel" counts as a
        // failed creation.
        finish(s, s.context->services().get<const HotelService>().createHotel("Grand Palace"), &error);
        QCOMPARE(error, QStringLiteral("Failed to create restaurant"));
        QCOMPARE(sent, (QVariantMap{{"function", "createRestaurant"}, {"name", "Grand Palace"}}));

        reply = {{"hotel", QVariantMap{{"id", "h7"}, {"name", "Grand Palace"}}}};
        // The reply holds only an id and a name; the slug, the owner role and the active status
        // are filled in on this side.
        const HotelInfo created = finish(s, s.context->services().get<const HotelService>().createHotel("Grand Palace"), &error);
        QCOMPARE(error, QString());
        QCOMPARE(created.id, QStringLiteral("h7"));
        QCOMPARE(created.slug, QStringLiteral("grand-palace"));
        QCOMPARE(created.role, QStringLiteral("owner"));
        QCOMPARE(created.status, HotelStatus::active);
    }

    void creationIsRefusedDuringADemo()
    {
        AuthSession s;
        signIn(s);
        s.start();
        // The demo begins after start(), which creates the context. No function handler is set, as
        // the refusal has to come before any call goes out.
        s.context->database().beginDemo();
        QString error;
        finish(s, s.context->services().get<const HotelService>().createHotel("Grand Palace"), &error);
        QCOMPARE(error, QStringLiteral("Cloud action \"createRestaurant\" is unavailable in the local demo. "
                                       "No external request was sent."));
    }

    void theStatusIsSetByTheServerAndItsRefusalReachesTheCaller()
    {
        AuthSession s;
        QVariantMap sent;
        bool refuse = false;
        // One handler serves both halves: it accepts while refuse is false and throws once the
        // flag is set. The exception travels inside the task and comes out as the error text in
        // finish.
        s.functions = [&sent, &refuse](const QString& name, const QVariantMap& data) -> QCoro::Task<QVariantMap> {
            sent = data;
            sent.insert("function", name);
            if (refuse)
                throw FirebaseFunctionsException("permission-denied", "Only the store's owner may change its status.");
            co_return QVariantMap{{"status", data.value("status")}};
        };
        signIn(s);
        // The entry's role is "manager", yet the call is sent all the same: the decision is left
        // to the server.
        s.put("user_hotels/u1/hotels/s9", entry("Other", "manager"));
        s.start();
        QString error;
        finish(s, s.context->services().get<const HotelService>().setHotelStatus("s9", "suspended"), &error);
        QCOMPARE(error, QString());
        QCOMPARE(sent, (QVariantMap{{"function", "setHotelStatus"}, {"storeId", "s9"}, {"status", "suspended"}}));
        // The client writes no copy of the status itself.
        QCOMPARE(s.read("user_hotels/u1/hotels/s9")->value("status"), QVariant("active"));

        refuse = true;
        finish(s, s.context->services().get<const HotelService>().setHotelStatus("s9", "active"), &error);
        QVERIFY(error.contains("Only the store's owner may change its status."));
    }

    // An entry with the owner role stays if the store's document names an ownerUid, here "u1";
    // another role stays if the user has a member document under the store. Each rule gets one
    // entry that passes and one that does not.
    void pruningDropsEntriesThatGiveNoAccess()
    {
        AuthSession s;
        signIn(s);
        s.put("user_hotels/u1/hotels/u1", entry("Mine", "owner"));
        s.put("users/u1", {{"ownerUid", "u1"}, {"shopName", "Mine"}});
        s.put("user_hotels/u1/hotels/ghost", entry("Ghost", "owner"));
        s.put("users/ghost", {{"shopName", "Ghost"}});   // no ownerUid
        s.put("user_hotels/u1/hotels/left", entry("Left", "cashier"));   // no member document
        s.put("user_hotels/u1/hotels/kept", entry("Kept", "cashier"));
        s.put("users/kept/members/u1", {{"role", "cashier"}});
        s.start();
        finish(s, s.context->services().get<const HotelService>().pruneInvalidHotels());
        QVERIFY(s.read("user_hotels/u1/hotels/u1"));
        QVERIFY(!s.read("user_hotels/u1/hotels/ghost"));
        QVERIFY(!s.read("user_hotels/u1/hotels/left"));
        QVERIFY(s.read("user_hotels/u1/hotels/kept"));
    }

    void theDefaultStoreIsRegisteredOnlyForAnOwnerWithoutEntries()
    {
        AuthSession s;
        signIn(s);
        s.put("users/u1", {{"shopName", "Spice Route"}, {"ownerUid", "u1"}});
        s.put("users/s2", {{"shopName", "Second Shop"}, {"ownerUid", "u1"}});
        s.start();
        // The store whose id equals the user's own gets an entry with a slug made from its name,
        // and s2 gets one because its ownerUid is the same user.
        finish(s, s.context->services().get<const HotelService>().ensureDefaultHotel());
        QCOMPARE(s.read("user_hotels/u1/hotels/u1")->value("slug"), QVariant("spice-route"));
        QCOMPARE(s.read("user_hotels/u1/hotels/s2")->value("name"), QVariant("Second Shop"));   // recovered

        // The second session lacks both conditions: the profile names no ownerUid, and an entry
        // for another store is already there.
        AuthSession other;
        signIn(other);
        other.put("users/u1", {{"shopName", "Spice Route"}});
        other.put("user_hotels/u1/hotels/s9", entry("Other", "cashier"));
        other.start();
        finish(other, other.context->services().get<const HotelService>().ensureDefaultHotel());
        QVERIFY(!other.read("user_hotels/u1/hotels/u1"));
    }

    void invitationsAreResolvedByTheServerAndWhatItDidIsLogged()
    {
        AuthSession s;
        QStringList called;
        QVariantMap reply;
        s.functions = [&called, &reply](const QString& name, const QVariantMap&) -> QCoro::Task<QVariantMap> {
            called.append(name);
            co_return QVariantMap(reply);
        };
        signIn(s, QString());
        s.start();
        finish(s, s.context->services().get<const HotelService>().resolvePendingInvites());
        QCOMPARE(called, QStringList());   // no e-mail, nothing to resolve

        AuthSession invited;
        // The copied handler still refers to the same called and reply, so calls from both
        // sessions collect in one list, which the first half left empty.
        invited.functions = s.functions;
        signIn(invited);
        invited.start();
        reply = {{"invites", 2}, {"placeholders", QVariantList{"o1"}}, {"placeholdersError", "store unavailable"}};
        // Expected messages are announced before the call, and Qt Test fails the test if one of
        // them does not appear.
        QTest::ignoreMessage(QtDebugMsg, "Resolved 2 pending invite(s)");
        QTest::ignoreMessage(QtDebugMsg, "Resolved placeholder member → o1");
        QTest::ignoreMessage(QtWarningMsg, "⚠️ resolvePendingInvites step 2 error: store unavailable");
        QString error;
        finish(invited, invited.context->services().get<const HotelService>().resolvePendingInvites(), &error);
        // The placeholder step's error is only logged as a warning; the operation as a whole still
        // ends without one.
        QCOMPARE(error, QString());
        QCOMPARE(called, QStringList{"acceptMemberInvites"});
    }
};

QTEST_GUILESS_MAIN(TestHotelService)
#include "tst_hotel_service.moc"
