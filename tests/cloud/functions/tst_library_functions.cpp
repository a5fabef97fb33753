/*
 * Checks the functions that create, edit, archive and import entries of the shared image library,
 * together with the upload of the pictures to storage. Calls go over HTTP with the token of an
 * operator or of a store user, and the outcome is then read directly from the document store. The
 * tests share one cloud and build on each other: entry x1 is created in the first, must survive
 * the refused calls of the second, and is edited and archived in the third. Their order therefore
 * matters.
 */
#include "network_http_client.h"

#include "store/document_store_thread.h"

#include "features/products/image_fixtures.h"
#include "support/database_test_support.h"
#include "support/operator_cloud.h"

#include <QTest>

namespace {
using Reply = CloudCallClient::Reply;
using User = CloudCallClient::SignedIn;
namespace Fixture = OperatorFixture;

// A small picture encoded by the image fixtures, so the upload's bytes agree with the image/jpeg
// type in its header.
QByteArray jpeg()
{
    return photoBytes(64, 48, "jpeg", qRgb(220, 180, 90));
}

// A request that passes validation, with spaces around its texts so that trimming can be seen. The
// refusal tests change one field of it at a time; picture address and storage path follow from the
// id.
QJsonObject entry(const QString& id, const QString& name)
{
    return {{"id", id}, {"name", name}, {"description", " Crisp "}, {"category", " Breakfast "},
            {"imageUrl", "https://library.test/" + id + ".jpg"}, {"storagePath", "admin_image_library/" + id + ".jpg"}};
}
}

// The shared library's functions over loopback with the real storage: an operator on the stored
// list uploads and makes an entry, a store user is refused by storage and by the function, the
// texts are trimmed, a demo photo is made once, and bad input writes nothing.
class TestLibraryFunctions : public QObject
{
    Q_OBJECT

    OperatorCloud m_operators;
    // Used for uploads, which need raw bytes and headers of their own. The function calls go
    // through the caller in m_operators.
    NetworkHttpClient m_http;
    User m_operator;
    User m_storeUser;

    LocalCloud& cloud() { return *m_operators.cloud; }

    // Returns just the HTTP status, which is enough to tell an accepted upload (200) from a
    // refused one (403).
    int upload(const QString& name, const QByteArray& bytes, const QString& token)
    {
        const HttpHeaders headers{{"Authorization", "Bearer " + token.toUtf8()}, {"Content-Type", "image/jpeg"}};
        // The name is percent-encoded so that its slashes become %2F and stay part of one query
        // value. Strict mode makes QUrl take the address as written instead of trying to repair
        // it.
        const QString path = "/v0/b/" + cloud().storageBucket() + "/o?name=" + QUrl::toPercentEncoding(name);
        const HttpRequest request{QUrl(cloud().origin() + path, QUrl::StrictMode), headers, bytes};
        return awaitTask(m_http.send("POST", request, {})).status;
    }

    // Gives nullopt for a missing document. Tests that use -> on the result rely on an earlier
    // step having written the entry.
    std::optional<QVariantMap> stored(const QString& id)
    {
        const std::optional<StoredDocument> document = awaitTask(cloud().store()->getDocument("admin_image_library/" + id));
        return document ? std::optional<QVariantMap>(document->data) : std::nullopt;
    }

    Reply call(const QString& name, const QJsonObject& data, const User& user)
    {
        return m_operators.caller->call(name, data, user.idToken);
    }

private slots:
    void initTestCase()
    {
        // The cloud has to be started before anybody can sign in to it.
        m_operators.start();
        m_operator = m_operators.signedIn(Fixture::storedOperator);
        m_storeUser = m_operators.signedIn(Fixture::storeUser);
    }

    void aStoredListOperatorAddsAPhoto()
    {
        // The picture goes up before the entry that names it, both under the id x1.
        QCOMPARE(upload("admin_image_library/x1.jpg", jpeg(), m_operator.idToken), 200);
        const Reply made = call("createLibraryImage", entry("x1", " Masala Dosa "), m_operator);
        QCOMPARE(made.status, 200);
        // This variable hides the helper function of the same name, which is why the call below is
        // written ::entry.
        const QVariantMap entry = stored("x1").value_or(QVariantMap());
        QCOMPARE(entry.value("name").toString(), QStringLiteral("Masala Dosa"));
        QCOMPARE(entry.value("category").toString(), QStringLiteral("Breakfast"));
        QCOMPARE(entry.value("isActive").toBool(), true);
        QVERIFY(entry.value("createdAt").canConvert<Timestamp>());
        // The id decides, not the name: a second create for x1 is refused although the name
        // differs.
        QCOMPARE(call("createLibraryImage", ::entry("x1", "Again"), m_operator).errorStatus(), QStringLiteral("ALREADY_EXISTS"));
    }

    void aStoreUserIsRefusedByStorageAndFunction()
    {
        // Aimed at x2, a path without a picture, so the refusal cannot come from an object already
        // being there.
        QCOMPARE(upload("admin_image_library/x2.jpg", jpeg(), m_storeUser.idToken), 403);
        // The requests are ones an operator could make, so the caller's rights are what refuses
        // them. The first element spells out std::pair to fix the list's type for the braced ones
        // after it.
        for (const auto& [function, data] : {std::pair{"createLibraryImage", entry("x2", "Dosa")},
                                             {"updateLibraryImage", entry("x1", "Renamed")},
                                             {"archiveLibraryImage", QJsonObject{{"id", "x1"}}}}) {
            const Reply refused = call(function, data, m_storeUser);
            QCOMPARE(refused.errorStatus(), QStringLiteral("PERMISSION_DENIED"));
        }
        QVERIFY(!stored("x2"));
        QCOMPARE(stored("x1")->value("name").toString(), QStringLiteral("Masala Dosa"));
        QCOMPARE(stored("x1")->value("isActive").toBool(), true);
    }

    void editAndArchive()
    {
        // An empty description is accepted, while a blank name is refused in the rows further
        // down. The markup in the name is stored as typed; just the outer spaces go.
        QCOMPARE(call("updateLibraryImage", {{"id", "x1"}, {"name", " <b>Dosa</b> "}, {"description", ""}, {"category", "Tiffin "}},
                      m_operator).status,
                 200);
        QCOMPARE(stored("x1")->value("name").toString(), QStringLiteral("<b>Dosa</b>"));
        QCOMPARE(stored("x1")->value("category").toString(), QStringLiteral("Tiffin"));
        // Archiving keeps the document and turns isActive off.
        QCOMPARE(call("archiveLibraryImage", {{"id", "x1"}}, m_operator).status, 200);
        QCOMPARE(stored("x1")->value("isActive").toBool(), false);
        QCOMPARE(call("archiveLibraryImage", {{"id", "gone"}}, m_operator).errorStatus(), QStringLiteral("NOT_FOUND"));
    }

    void badInputWritesNothing_data()
    {
        QTest::addColumn<QString>("function");
        QTest::addColumn<QJsonObject>("data");
        QJsonObject blank = entry("y1", "   ");
        QJsonObject elsewhere = entry("y1", "Dosa");
        elsewhere.insert("storagePath", "users/someone/y1.jpg");
        // Starts with the library's folder but leaves it through "..", so a check of the prefix
        // alone would let it pass.
        QJsonObject climbing = entry("y1", "Dosa");
        climbing.insert("storagePath", "admin_image_library/y1/../../users/a.jpg");
        QJsonObject noAddress = entry("y1", "Dosa");
        noAddress.remove("imageUrl");
        QJsonObject badId = entry("y1", "Dosa");
        // A slash in the id would add levels to the document path built from it.
        badId.insert("id", "a/b");
        QJsonObject undigested = entry("demo_y1", "Dosa");
        undigested.insert("storagePath", "admin_image_library/demo_y1/photo.jpg");
        QTest::newRow("a blank name") << "createLibraryImage" << blank;
        QTest::newRow("a picture elsewhere") << "createLibraryImage" << elsewhere;
        QTest::newRow("a path climbing out") << "createLibraryImage" << climbing;
        QTest::newRow("no address") << "createLibraryImage" << noAddress;
        QTest::newRow("an id with a slash") << "createLibraryImage" << badId;
        QTest::newRow("a demo photo without its digest") << "importLibraryImage" << undigested;
        QTest::newRow("an import not of a demo photo") << "importLibraryImage" << entry("y1", "Dosa");
    }
    void badInputWritesNothing()
    {
        QFETCH(QString, function);
        QFETCH(QJsonObject, data);
        QCOMPARE(call(function, data, m_operator).errorStatus(), QStringLiteral("INVALID_ARGUMENT"));
        // Both ids are looked up whatever the row, so a function that reported an error after
        // writing would be caught.
        QVERIFY(!stored("y1"));
        QVERIFY(!stored("demo_y1"));
    }

    void aDemoPhotoIsMadeOnce()
    {
        QJsonObject photo = entry("demo_p1", "Masala Dosa");
        photo.insert("storagePath", "admin_image_library/demo_p1/photo.jpg");
        // The digest is what the refused demo row above lacks; its storage path has the same form
        // as this one.
        photo.insert("imageHash", QString(64, QLatin1Char('a')));
        QCOMPARE(call("importLibraryImage", photo, m_operator).result().value("created").toBool(), true);
        QCOMPARE(stored("demo_p1")->value("source").toString(), QStringLiteral("restaurant_demo"));
        // The second import succeeds and reports created as false. The changed name shows that the
        // stored entry is left alone, not overwritten.
        photo.insert("name", "Another name");
        QCOMPARE(call("importLibraryImage", photo, m_operator).result().value("created").toBool(), false);
        QCOMPARE(stored("demo_p1")->value("name").toString(), QStringLiteral("Masala Dosa"));
    }
};

QTEST_MAIN(TestLibraryFunctions)
#include "tst_library_functions.moc"
