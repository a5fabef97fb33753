/*
 * Starts one seeded cloud and puts a cast of users before it: two real operators, and four callers
 * who each fall short of being one in a different way. initTestCase() seeds documents that refused
 * calls would change, and m_users keeps the sign-ins under an address or a role name. Table-driven
 * slots then cross those users with the operatorFunctions() table and sampleData(), and dump()
 * taken before and after proves that a refusal left the store alone. Changes made by calls that do
 * pass stay in place for later slots, which Qt Test runs in declaration order.
 */
#include "network_http_client.h"
#include "network_store_link.h"

#include "functions/operator/operator_functions.h"
#include "store/document_store_thread.h"

#include "core/data/db/database_error.h"
#include "support/cloud_call_client.h"
#include "support/database_test_support.h"
#include "support/fake_clock.h"
#include "support/operator_cloud.h"

#include <QJsonArray>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace {
using Reply = CloudCallClient::Reply;
using User = CloudCallClient::SignedIn;
namespace Fixture = OperatorFixture;

// What each function is handed when a refused caller tries it: data that would write if it
// were let through.
QJsonObject sampleData(const QString& name)
{
    // The ids must name documents that exist, or a call let through would have nothing to change:
    // entry_1 and lib_1 are seeded by initTestCase().
    static const QHash<QString, QJsonObject> samples{
        {"addAdminEmail", {{"email", "intruder@elsewhere.example"}}},
        {"removeAdminEmail", {{"email", Fixture::storedOperator}}},
        {"setStoreStatus", {{"storeId", "store_01"}, {"status", "suspended"}}},
        {"getUser", {{"storeId", "store_01"}}},
        {"getUsersRegisteredBetween", {{"from", 0}, {"to", 4102444800000.0}}},
        {"getAllUsers", {{"limit", 25}, {"searchQuery", "a"}}},
        {"markErrorResolved", {{"id", "entry_1"}}},
        {"markErrorGroupResolved", {{"ids", QJsonArray{"entry_1"}}}},
        {"createLibraryImage", {{"id", "x1"}, {"name", "Dosa"}, {"imageUrl", "https://library.test/x1.jpg"},
                                {"storagePath", "admin_image_library/x1.jpg"}}},
        {"updateLibraryImage", {{"id", "lib_1"}, {"name", "Renamed"}}},
        {"archiveLibraryImage", {{"id", "lib_1"}}},
        {"importLibraryImage", {{"id", "demo_x1"}, {"name", "Dosa"}, {"imageUrl", "https://library.test/x1.jpg"},
                                {"storagePath", "admin_image_library/demo_x1/photo.jpg"}, {"imageHash", QString(64, 'a')}}},
        {"sendNotificationToAll", {{"title", "Hi"}, {"body", "All of you"}, {"type", "announcement"}}},
        {"sendNotificationToUsers", {{"title", "Hi"}, {"body", "You"}, {"userIds", QJsonArray{"store_01"}}}},
    };
    // A name without a row yields an empty object. A function added to the table is therefore
    // still tried, though with no data that could reveal a write, until it gets a row here.
    return samples.value(name);
}

// A reply without an emails array gives an empty list, on which first() or last() must not be
// called; the slots that do so check the status beforehand.
QStringList emailsOf(const Reply& reply)
{
    QStringList emails;
    for (const QJsonValue& email : reply.result().value("emails").toArray())
        emails.append(email.toString());
    return emails;
}
}

// The operator console's functions over loopback against the real function host, identity and
// store: the gate refuses everyone but operators with a verified address before anything is
// read or written, the list's changes are the primary owner's, and the store itself refuses
// the operator records and other accounts to clients.
class TestOperatorFunctions : public QObject
{
    Q_OBJECT

    OperatorCloud m_operators;
    FakeClock& m_clock = m_operators.clock;
    NetworkHttpClient m_http;
    // Keyed by address for the two operators and the store user, and by role name for unverified,
    // impostor and anonymous. The data rows say "store user", which the slots translate to the
    // address.
    QHash<QString, User> m_users;

    LocalCloud& cloud() { return *m_operators.cloud; }
    CloudCallClient& caller() { return *m_operators.caller; }
    User signedIn(const QString& email) { return m_operators.signedIn(email); }

    // Every document the functions could touch, with its version.
    QMap<QString, qint64> dump()
    {
        QMap<QString, qint64> documents;
        // The flag marks collections to be gathered by name at whatever depth instead of at the
        // root. A function that writes to a collection not named here would escape the comparison,
        // so this list has to grow with the functions.
        for (const auto& [path, group] : {std::pair{"users", false}, {"app_config", false}, {"admins", false},
                                           {"hotels", true}, {"surveys", true},
                                           {"error_logs", false}, {"user_usage", false},
                                           {"admin_image_library", false}, {"notifications", true}}) {
            QuerySpec spec;
            spec.path = QString::fromLatin1(path);
            spec.group = group;
            for (const StoredDocument& document : awaitTask(cloud().store()->runQuery(spec)))
                documents.insert(document.path, document.version);
        }
        return documents;
    }

    // An empty token becomes no token at all, which is how the anonymous user's call goes out
    // without a credential.
    Reply call(const QString& name, const QJsonObject& data, const User& user)
    {
        return caller().call(name, data, user.idToken.isEmpty() ? std::nullopt : std::optional<QString>(user.idToken));
    }

    // Reads through a store link of its own, as a client would, so the store's access rules apply;
    // dump() and storedList() ask the store directly. An empty result means the read was allowed.
    // The token is copied into the lambda, which the link may call after it is built.
    std::optional<DatabaseError> readAs(const User& user, const QString& path)
    {
        const QString token = user.idToken;
        NetworkStoreLink link(QUrl(cloud().origin()), m_http,
                              [token]() -> QCoro::Task<std::optional<QString>> { co_return token; }, m_clock);
        return errorOf([&] { return link.getDocument(path); });
    }

    // Needs the list document, which initTestCase() writes, because the optional is dereferenced
    // as it is.
    QStringList storedList()
    {
        const std::optional<StoredDocument> list = awaitTask(cloud().store()->getDocument("app_config/super_admins"));
        QStringList emails;
        for (const QVariant& email : list->data.value("emails").toList())
            emails.append(email.toString());
        return emails;
    }

private slots:
    // Order matters here: the cloud must run before anyone signs in, and an account has to be
    // verified before the sign-in whose token is to count as verified.
    void initTestCase()
    {
        m_operators.start();
        for (const QString& email : {Fixture::deploymentOperator, Fixture::storedOperator, Fixture::storeUser})
            m_users.insert(email, signedIn(email));

        // An address on the stored list whose owner never proved it.
        CommitRequest listed;
        // The merge replaces the emails field as a whole and leaves other fields of the document,
        // so the two operators have to be named again beside the unproven address.
        listed.writes = {WriteOperation::set(
            "app_config/super_admins",
            {{"emails", QVariantList{Fixture::deploymentOperator, Fixture::storedOperator, "pending@quelmo.example"}}},
            SetOptions::merged())};
        awaitTask(cloud().store()->commit(listed));
        // An old unresolved error entry, which a resolve or a clean-up let through would change.
        CommitRequest logged;
        logged.writes = {WriteOperation::set(
            "error_logs/entry_1",
            {{"message", "Old failure"}, {"resolved", false},
             {"timestamp", QVariant::fromValue(Timestamp::fromDateTime(QDateTime(QDate(2026, 10, 1), QTime(9, 0))))}},
            {})};
        awaitTask(cloud().store()->commit(logged));
        CommitRequest pictured;
        pictured.writes = {WriteOperation::set("admin_image_library/lib_1", {{"name", "Dosa"}, {"isActive", true}}, {})};
        awaitTask(cloud().store()->commit(pictured));
        // No verify call follows for this account, so its token is one of an unproven address that
        // is nonetheless on the list.
        m_users.insert("unverified", caller().signUp("pending@quelmo.example", Fixture::password));
        // A store user whose own profile names the primary owner's address.
        const User impostor = caller().signUp("impostor@quelmo.example", Fixture::password);
        caller().call(Fixture::verifyFunction, {{"uid", impostor.uid}});
        CommitRequest profile;
        profile.writes = {WriteOperation::set("users/" + impostor.uid, {{"email", Fixture::deploymentOperator}}, {})};
        awaitTask(cloud().store()->commit(profile));
        // Signed in again after the verification: with a verified address of its own, the impostor
        // can be refused for nothing but not being on the list.
        m_users.insert("impostor", signedIn("impostor@quelmo.example"));
        m_users.insert("anonymous", User{});
    }

    void everyFunctionRefusesNonOperators_data()
    {
        QTest::addColumn<QString>("who");
        QTest::addColumn<QString>("function");
        for (const QString& who : {QStringLiteral("store user"), QStringLiteral("unverified"), QStringLiteral("impostor"),
                                   QStringLiteral("anonymous")}) {
            for (const CallableFunction* function : operatorFunctions())
                QTest::addRow("%s: %s", qPrintable(who), qPrintable(function->name)) << who << function->name;
        }
    }
    void everyFunctionRefusesNonOperators()
    {
        QFETCH(QString, who);
        QFETCH(QString, function);
        const User user = m_users.value(who == QLatin1String("store user") ? Fixture::storeUser : who);
        // QHash::value() gives a default User for an unknown key, and its empty token would make
        // the call anonymous and the refusal look right for the wrong reason. This stops such a
        // row.
        QVERIFY(who == QLatin1String("anonymous") || !user.idToken.isEmpty());
        const QMap<QString, qint64> before = dump();
        const Reply reply = call(function, sampleData(function), user);
        QCOMPARE(reply.errorStatus(), QStringLiteral("PERMISSION_DENIED"));
        QCOMPARE(reply.status, 403);
        QCOMPARE(dump(), before);
    }

    // Both kinds of operator get past the gate of every function; the list's changes, the
    // primary owner's alone, are tried below.
    void everyFunctionLetsOperatorsThrough_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("function");
        for (const QString& email : {Fixture::deploymentOperator, Fixture::storedOperator}) {
            for (const CallableFunction* function : operatorFunctions()) {
                if (function->name != QLatin1String("addAdminEmail") && function->name != QLatin1String("removeAdminEmail"))
                    QTest::addRow("%s: %s", qPrintable(email), qPrintable(function->name)) << email << function->name;
            }
        }
    }
    void everyFunctionLetsOperatorsThrough()
    {
        QFETCH(QString, email);
        QFETCH(QString, function);
        // These calls do go through and write. Just the gate is judged, so a different error, such
        // as the second operator creating an id the first has taken, does not fail the row.
        const Reply reply = call(function, sampleData(function), m_users.value(email));
        QVERIFY2(reply.errorStatus() != QLatin1String("PERMISSION_DENIED") && reply.status != 403,
                 qPrintable(QStringLiteral("%1 %2").arg(reply.status).arg(reply.errorStatus())));
    }

    // The table is the one place operator functions are named: every one is served.
    void theTableIsServed()
    {
        const QStringList served = cloud().functions().names();
        for (const CallableFunction* function : operatorFunctions())
            QVERIFY2(served.contains(function->name), qPrintable(function->name));
    }

    void operatorsPass_data()
    {
        QTest::addColumn<QString>("email");
        QTest::newRow("deployment") << Fixture::deploymentOperator;
        QTest::newRow("stored list") << Fixture::storedOperator;
    }
    void operatorsPass()
    {
        QFETCH(QString, email);
        const Reply list = call("getAdminEmails", {}, m_users.value(email));
        QCOMPARE(list.status, 200);
        QCOMPARE(emailsOf(list).first(), Fixture::deploymentOperator);
        QVERIFY(emailsOf(list).contains(Fixture::storedOperator));
        QCOMPARE(list.result().value("primaryOwner").toString(), Fixture::deploymentOperator);
        const Reply user = call("getUser", {{"storeId", "store_60"}}, m_users.value(email));
        QCOMPARE(user.result().value("user").toObject().value("shopName").toString(), QStringLiteral("Zafrani Darbar"));
    }

    void onlyThePrimaryOwnerChangesTheList_data()
    {
        QTest::addColumn<QString>("function");
        QTest::addColumn<QString>("email");
        // Both changes would succeed for the primary owner: the first address is well formed and
        // absent, the second is on the list. What is refused is therefore the caller.
        QTest::newRow("add") << "addAdminEmail" << "another@quelmo.example";
        QTest::newRow("remove") << "removeAdminEmail" << "pending@quelmo.example";
    }
    void onlyThePrimaryOwnerChangesTheList()
    {
        QFETCH(QString, function);
        QFETCH(QString, email);
        const QMap<QString, qint64> before = dump();
        const Reply reply = call(function, {{"email", email}}, m_users.value(Fixture::storedOperator));
        QCOMPARE(reply.errorStatus(), QStringLiteral("PERMISSION_DENIED"));
        QCOMPARE(dump(), before);
    }

    void listChangesAreChecked_data()
    {
        QTest::addColumn<QString>("function");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("status");
        // The rows separate the outcomes: malformed text is INVALID_ARGUMENT, an address already
        // held is ALREADY_EXISTS, and removal fails with FAILED_PRECONDITION for the primary owner
        // but NOT_FOUND for a stranger. Blanks and capitals do not count, so three spaces are an
        // empty address and a padded upper-case copy of a listed one is a duplicate.
        QTest::newRow("add empty") << "addAdminEmail" << "   " << "INVALID_ARGUMENT";
        QTest::newRow("add without @") << "addAdminEmail" << "ops.quelmo.example" << "INVALID_ARGUMENT";
        QTest::newRow("add without a domain") << "addAdminEmail" << "ops@quelmo" << "INVALID_ARGUMENT";
        QTest::newRow("add present, other case") << "addAdminEmail" << "  OPS@Quelmo.Example " << "ALREADY_EXISTS";
        QTest::newRow("add the primary owner") << "addAdminEmail" << "Owner@quelmo.example" << "ALREADY_EXISTS";
        QTest::newRow("remove the primary owner") << "removeAdminEmail" << " OWNER@quelmo.example" << "FAILED_PRECONDITION";
        QTest::newRow("remove an absent address") << "removeAdminEmail" << "nobody@quelmo.example" << "NOT_FOUND";
    }
    void listChangesAreChecked()
    {
        QFETCH(QString, function);
        QFETCH(QString, email);
        QFETCH(QString, status);
        const QMap<QString, qint64> before = dump();
        const Reply reply = call(function, {{"email", email}}, m_users.value(Fixture::deploymentOperator));
        QCOMPARE(reply.errorStatus(), status);
        QCOMPARE(dump(), before);
    }

    // A deployment address passes whatever the list says: removing it would change nothing.
    void aDeploymentAddressIsNotRemoved()
    {
        // Declared first so that it is destroyed last, after the cloud that was given its path has
        // gone.
        QTemporaryDir folder;
        LocalCloud::Options options = Fixture::options(folder.path());
        options.operatorEmails.append("second@quelmo.example");
        // A second cloud is needed because the deployment's addresses are part of the options a
        // cloud is built from. It is prepared before it starts and filled afterwards.
        LocalCloud other(options, m_clock);
        Fixture::prepare(other);
        other.start();
        Fixture::fill(other, m_clock.now());
        CloudCallClient otherCaller(other);
        const User owner = otherCaller.signIn(Fixture::deploymentOperator, Fixture::password).value();
        const Reply list = otherCaller.call("getAdminEmails", {}, owner.idToken);
        QVERIFY(emailsOf(list).contains("second@quelmo.example"));
        QVERIFY(list.result().value("deployment").toArray().contains(QJsonValue("second@quelmo.example")));
        const Reply removed = otherCaller.call("removeAdminEmail", {{"email", "Second@quelmo.example"}}, owner.idToken);
        QCOMPARE(removed.errorStatus(), QStringLiteral("FAILED_PRECONDITION"));
    }

    // Each change is judged on the list as it stands when it lands.
    void twoAddsAtOnceBothHold()
    {
        // The requests are posted by hand because CloudCallClient::call() returns a finished
        // reply, which leaves no way to have two under way at once.
        const QString token = m_users.value(Fixture::deploymentOperator).idToken;
        const auto post = [this, token](const QString& email) {
            const HttpHeaders headers{{"Content-Type", "application/json"}, {"Authorization", "Bearer " + token.toUtf8()}};
            const QJsonObject body{{"data", QJsonObject{{"email", email}}}};
            return m_http.send("POST",
                               HttpRequest{QUrl(cloud().origin() + "/functions/asia-south1/addAdminEmail"), headers,
                                           QJsonDocument(body).toJson()},
                               {});
        };
        // A QCoro task starts running when it is created, so both requests are out before the
        // first co_await. The lambda is kept in a local because its coroutine reaches the captures
        // through it while suspended.
        auto both = [&]() -> QCoro::Task<QList<int>> {
            QCoro::Task<HttpResponse> first = post("first@quelmo.example");
            QCoro::Task<HttpResponse> second = post("second@quelmo.example");
            const HttpResponse a = co_await first;
            const HttpResponse b = co_await second;
            co_return QList<int>{a.status, b.status};
        };
        QCOMPARE(awaitTask(both()), (QList<int>{200, 200}));
        // If both changes were worked out from the same old list, the later one would wipe out the
        // earlier address although both replies said 200. An add also leaves a document under
        // admins, checked below.
        const QStringList emails = storedList();
        QVERIFY(emails.contains("first@quelmo.example"));
        QVERIFY(emails.contains("second@quelmo.example"));
        QVERIFY(awaitTask(cloud().store()->getDocument("admins/first@quelmo.example")).has_value());
        QVERIFY(awaitTask(cloud().store()->getDocument("admins/second@quelmo.example")).has_value());
    }

    // An added operator passes at the next call; a removed one is refused at the next call.
    void theGateReadsTheListAsItStands()
    {
        const User owner = m_users.value(Fixture::deploymentOperator);
        const User newcomer = caller().signUp("late@quelmo.example", Fixture::password);
        caller().call(Fixture::verifyFunction, {{"uid", newcomer.uid}});
        // Signed in again after the verification; this one token is used to the end, so the
        // changing answers come from the list and not from a fresh sign-in.
        const User token = signedIn("late@quelmo.example");
        QCOMPARE(call("getRecentUsers", {}, token).errorStatus(), QStringLiteral("PERMISSION_DENIED"));
        const Reply added = call("addAdminEmail", {{"email", " Late@Quelmo.example "}}, owner);
        QCOMPARE(added.status, 200);
        // Stored trimmed and in lower case, at the end of the list.
        QCOMPARE(emailsOf(added).last(), QStringLiteral("late@quelmo.example"));
        const std::optional<StoredDocument> admin = awaitTask(cloud().store()->getDocument("admins/late@quelmo.example"));
        QVERIFY(admin);
        QCOMPARE(admin->data.value("addedBy").toString(), Fixture::deploymentOperator);
        QCOMPARE(call("getRecentUsers", {}, token).result().value("users").toArray().size(), 5);
        QVERIFY(!readAs(token, "app_config/super_admins"));
        QCOMPARE(call("removeAdminEmail", {{"email", "LATE@quelmo.example"}}, owner).status, 200);
        QVERIFY(!awaitTask(cloud().store()->getDocument("admins/late@quelmo.example")));
        QCOMPARE(call("getRecentUsers", {}, token).errorStatus(), QStringLiteral("PERMISSION_DENIED"));
        // The function above must refuse at once, while the store's own rules get up to five
        // seconds to catch up with the removal.
        QVERIFY(QTest::qWaitFor([&] { return readAs(token, "app_config/super_admins").has_value(); }, 5000));
    }

    void theStoreRefusesOperatorRecordsToClients_data()
    {
        QTest::addColumn<QString>("who");
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("allowed");
        // Three callers by four paths give twelve refusals. The one allowed row shows that the
        // list document can be read at all, so the refusals are due to the caller.
        for (const QString& who : {QStringLiteral("store user"), QStringLiteral("unverified"), QStringLiteral("impostor")}) {
            QTest::addRow("%s: the list", qPrintable(who)) << who << "app_config/super_admins" << false;
            QTest::addRow("%s: the summary", qPrintable(who)) << who << "app_config/stats" << false;
            QTest::addRow("%s: an operator document", qPrintable(who)) << who << "admins/owner@quelmo.example" << false;
            QTest::addRow("%s: another account", qPrintable(who)) << who << "users/store_01" << false;
        }
        QTest::newRow("a verified operator: the list") << Fixture::storedOperator << "app_config/super_admins" << true;
    }
    void theStoreRefusesOperatorRecordsToClients()
    {
        QFETCH(QString, who);
        QFETCH(QString, path);
        QFETCH(bool, allowed);
        const std::optional<DatabaseError> error =
            readAs(m_users.value(who == QLatin1String("store user") ? Fixture::storeUser : who), path);
        QCOMPARE(!error, allowed);
        // A refusal must also be of the permission kind, so a network or lookup failure does not
        // pass for one.
        if (error)
            QCOMPARE(error->kind(), DatabaseError::Kind::PermissionDenied);
    }
};

QTEST_GUILESS_MAIN(TestOperatorFunctions)
#include "tst_operator_functions.moc"
