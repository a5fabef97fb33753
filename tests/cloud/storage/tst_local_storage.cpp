/*
 * Exercises the local cloud's object storage by sending HTTP requests to a running server and
 * comparing statuses, bodies and what is left on disk. The setup registers a publishing function
 * and an upload watcher, starts the server, then signs up two users whose tokens the tests share.
 * Tests of refused requests take a fingerprint of the storage before and after, so a correct
 * status alone is not enough. Two tests leave HTTP out and call the rules and the storage class
 * directly. The order matters in one place: the round trip expects to be the first watched upload.
 */
#include "functions/function_error.h"
#include "storage/object_storage.h"
#include "storage/storage_rules.h"
#include "store/sqlite_connection.h"
#include "support/cloud_function_test_setup.h"
#include "support/database_test_support.h"
#include "support/fake_clock.h"

#include <QDir>
#include <QJsonDocument>
#include <QTest>
#include <QUrlQuery>

namespace {

// Leading bytes of the format followed by 64 bytes of filler, 72 in all. It is no complete
// picture, which suffices for uploads that are expected to succeed here.
const QByteArray png = QByteArray("\x89PNG\r\n\x1A\n", 8) + QByteArray(64, 'p');
const QByteArray jpeg = QByteArray("\xFF\xD8\xFF\xE0", 4) + QByteArray(64, 'j');

struct Reply
{
    int status = 0;
    QByteArray body;
    HttpHeaders headers;
    // A body that is not a JSON object gives an empty object, so fields read from it come out
    // empty and no parse error is raised.
    QJsonObject json() const { return QJsonDocument::fromJson(body).object(); }
};

}

// Object storage of the local cloud through its REST surface: round trip, rules, limits and
// names that try to leave their place.
class TestLocalStorage : public QObject
{
    Q_OBJECT

    FakeClock m_clock;
    std::unique_ptr<LocalCloudFixture> m_fixture;
    NetworkHttpClient m_http;
    QString m_uid;
    QString m_token;
    QString m_otherToken;
    // Names reported by the upload watcher, touched on the test's thread only.
    QStringList m_watched;

    LocalCloud& cloud() { return m_fixture->cloud; }
    QString bucketPath() const { return "/v0/b/" + m_fixture->cloud.storageBucket() + "/o"; }

    // Sends one request and waits for the answer. The path and query must already be
    // percent-encoded, since strict parsing does not repair them.
    Reply send(const QByteArray& method, const QString& pathAndQuery, const QByteArray& body = {},
               const QString& token = {}, const QByteArray& contentType = {}, const HttpHeaders& extra = {})
    {
        HttpHeaders headers = extra;
        // An empty token means no Authorization header at all, which is how the tests act as
        // someone not signed in.
        if (!token.isEmpty())
            headers.append({"Authorization", "Bearer " + token.toUtf8()});
        if (!contentType.isEmpty())
            headers.append({"Content-Type", contentType});
        const HttpRequest request{QUrl(cloud().origin() + pathAndQuery, QUrl::StrictMode), headers, body};
        const HttpResponse response = awaitTask(m_http.send(method, request, {}));
        return {response.status, response.body, response.headers};
    }

    Reply upload(const QString& name, const QByteArray& bytes, const QByteArray& contentType, const QString& token,
                 const HttpHeaders& extra = {})
    {
        return send("POST", bucketPath() + "?name=" + QUrl::toPercentEncoding(name), bytes, token, contentType, extra);
    }

    // The slashes of the name are encoded too, so it forms a single path segment: users/u1/a.png
    // becomes users%2Fu1%2Fa.png.
    QString objectPath(const QString& name) const { return bucketPath() + "/" + QUrl::toPercentEncoding(name); }

    // Creates an account over the REST surface and returns its ID token. A failed sign-up gives an
    // empty token, and an empty uid if one was asked for.
    QString signUp(const QString& email, QString* uid = nullptr)
    {
        const QJsonObject body{{"email", email}, {"password", "secret-1"}};
        const Reply reply = send("POST", "/v1/accounts:signUp?key=" + cloud().webApiKey(),
                                 QJsonDocument(body).toJson(), {}, "application/json");
        if (uid)
            *uid = reply.json().value("localId").toString();
        return reply.json().value("idToken").toString();
    }

    // What the storage holds, to see that a refused request kept nothing.
    QByteArray state()
    {
        const QString folder = QDir(cloud().folder()).filePath("storage");
        // Opens the storage's database file next to the running server, so the result does not
        // depend on what its HTTP answers claim.
        SqliteConnection db(QDir(folder).filePath("objects.sqlite"));
        // Name, checksum and time of change make a replaced object visible as well as an added
        // one. Without ifnull an empty table would turn the whole text into null, because
        // group_concat over no rows is null; with it the result is "0".
        auto statement = db.prepare("SELECT count(*) || ifnull(group_concat(name || md5 || updated_at, ';'), '') FROM objects");
        statement->step();
        // The number of files is added so that a file left behind without a database row is
        // noticed too.
        return statement->text(0).toUtf8() + '|' +
               QByteArray::number(QDir(QDir(folder).filePath("files")).entryList(QDir::Files).size());
    }

private slots:
    void initTestCase()
    {
        m_fixture = std::make_unique<LocalCloudFixture>(m_clock);
        // Writes through the storage object handed to functions, not through an HTTP upload. This
        // is how a name below downloads/ can be filled although uploading there is refused.
        cloud().functions().add({"publish", {}, {}}, [](FunctionCall call, FunctionAuthority& authority) -> QCoro::Task<QJsonValue> {
            const QJsonObject data = call.data.toObject();
            authority.storage.put(data.value("bucket").toString(), data.value("name").toString(), data.value("text").toString().toUtf8(),
                                  "application/json", "no-cache", {});
            co_return QJsonObject{{"published", true}};
        });
        // The watcher runs on the server's thread; the list is kept on the test's.
        cloud().watchUploads("users/", [this](const StoredObject& object, FunctionAuthority&) {
            // The name is copied into the queued call, which runs later on the test's thread, when
            // the watcher's reference may no longer be valid.
            QMetaObject::invokeMethod(this, [this, name = object.name] { m_watched << name; }, Qt::QueuedConnection);
        });
        // The function and the watcher are registered before the start, and the sign-ups come
        // after it because they are HTTP requests to this server.
        cloud().start();
        m_token = signUp("owner@example.com", &m_uid);
        m_otherToken = signUp("other@example.com");
    }

    // Follows one object through upload, description, download, replacement and deletion, checking
    // at each stage who may do what.
    void roundTrip()
    {
        const QString name = "users/" + m_uid + "/logo.png";
        const Reply uploaded = upload(name, png, "image/png", m_token,
                                      {{"Cache-Control", "public, max-age=300"}, {"X-Goog-Meta-Shop", "Dhaba 7"}});
        QCOMPARE(uploaded.status, 200);
        const QJsonObject described = uploaded.json();
        QCOMPARE(described.value("name").toString(), name);
        QCOMPARE(described.value("contentType").toString(), QStringLiteral("image/png"));
        // The size is given as a string in the JSON, here "72".
        QCOMPARE(described.value("size").toString(), QString::number(png.size()));
        QCOMPARE(described.value("cacheControl").toString(), QStringLiteral("public, max-age=300"));
        // The part of the header after X-Goog-Meta- becomes the key in the metadata.
        QCOMPARE(described.value("metadata").toObject().value("Shop").toString(), QStringLiteral("Dhaba 7"));
        const QString token = described.value("downloadTokens").toString();
        QVERIFY(!token.isEmpty());

        // Without alt=media the answer describes the object and does not carry its bytes.
        QCOMPARE(send("GET", objectPath(name), {}, m_token).json().value("md5Hash"), described.value("md5Hash"));
        // Retried, since the name arrives from another thread. The list must equal this one name,
        // so no earlier test may upload below users/.
        QTRY_COMPARE(m_watched, QStringList{name});
        // The download URL reads without a sign-in.
        const Reply bytes = send("GET", objectPath(name) + "?alt=media&token=" + token);
        QCOMPARE(bytes.status, 200);
        QCOMPARE(bytes.body, png);
        // With neither a sign-in nor a download token the bytes are refused, and a wrong token is
        // no better than none.
        QCOMPARE(send("GET", objectPath(name) + "?alt=media").status, 403);
        QCOMPARE(send("GET", objectPath(name) + "?alt=media&token=wrong").status, 403);

        // A new upload keeps the download URL working.
        QCOMPARE(upload(name, jpeg, "image/jpeg", m_token).status, 200);
        QCOMPARE(send("GET", objectPath(name) + "?alt=media&token=" + token).body, jpeg);

        // Tried while the object still exists, and the owner's 204 afterwards shows that the
        // refused request had not removed it.
        QCOMPARE(send("DELETE", objectPath(name), {}, m_otherToken).status, 403);
        QCOMPARE(send("DELETE", objectPath(name), {}, m_token).status, 204);
        QCOMPARE(send("GET", objectPath(name), {}, m_token).status, 404);
        // The old download token gets 403 for a deleted object, while the signed-in owner is told
        // 404.
        QCOMPARE(send("GET", objectPath(name) + "?alt=media&token=" + token).status, 403);
    }

    void downloadsAreReadByAll()
    {
        const QByteArray body = QJsonDocument(QJsonObject{{"data", QJsonObject{{"bucket", cloud().storageBucket()},
                                                                              {"name", "downloads/windows/version.json"},
                                                                              {"text", "{\"version\":\"2.0.33\"}"}}}})
                                    .toJson();
        // The function is called without a token, and the read that follows has no sign-in or
        // download token either.
        QCOMPARE(send("POST", "/functions/asia-south1/publish", body, {}, "application/json").status, 200);
        const Reply read = send("GET", bucketPath() + "/downloads%2Fwindows%2Fversion.json?alt=media");
        QCOMPARE(read.status, 200);
        QCOMPARE(read.body, QByteArray("{\"version\":\"2.0.33\"}"));
    }

    void refusedUploadsKeepNothing_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QString>("who");
        QTest::addColumn<int>("status");
        // %UID% is replaced with the signed-up user's id when the row runs.
        const QString own = "users/%UID%/";
        QTest::newRow("another user's folder") << "users/someone-else/a.png" << png << QByteArray("image/png") << "owner" << 403;
        QTest::newRow("not signed in") << own + "a.png" << png << QByteArray("image/png") << "nobody" << 403;
        // A token that cannot be accepted gives 401, unlike a missing one, which is judged by the
        // rules and gives 403.
        QTest::newRow("bad token") << own + "a.png" << png << QByteArray("image/png") << "forged" << 401;
        QTest::newRow("not an image") << own + "a.txt" << QByteArray("hello") << QByteArray("text/plain") << "owner" << 403;
        // The declared type is allowed in itself; the row is refused because the content is that
        // of another type.
        QTest::newRow("bytes not the type") << own + "a.png" << jpeg << QByteArray("image/png") << "owner" << 403;
        // The filler alone is 15 * 1024 * 1024 = 15728640 bytes. The 68 bytes before it take the
        // body just over that size.
        QTest::newRow("over 15 MB") << own + "big.jpg" << jpeg + QByteArray(15728640, 'x') << QByteArray("image/jpeg")
                                    << "owner" << 413;
        QTest::newRow("downloads over HTTP") << "downloads/windows/version.json" << QByteArray("{}")
                                             << QByteArray("application/json") << "owner" << 403;
        QTest::newRow("unruled prefix") << "shops/a.png" << png << QByteArray("image/png") << "owner" << 403;
        // Resolved as a path this would leave the user's folder and become downloads/x.png.
        // Malformed names like this one get 400 even from the owner.
        QTest::newRow("dot-dot") << own + "../../downloads/x.png" << png << QByteArray("image/png") << "owner" << 400;
        QTest::newRow("empty segment") << "users/%UID%//a.png" << png << QByteArray("image/png") << "owner" << 400;
        QTest::newRow("leading slash") << "/users/%UID%/a.png" << png << QByteArray("image/png") << "owner" << 400;
        QTest::newRow("backslash") << "users\\%UID%\\a.png" << png << QByteArray("image/png") << "owner" << 400;
        QTest::newRow("control character") << own + "a\n.png" << png << QByteArray("image/png") << "owner" << 400;
        // 1020 letters and ".png" make exactly 1024 bytes, so the folder prefix is what takes the
        // name over the limit.
        QTest::newRow("over 1024 bytes") << own + QString(1020, 'n') + ".png" << png << QByteArray("image/png") << "owner" << 400;
        QTest::newRow("no name") << QString() << png << QByteArray("image/png") << "owner" << 400;
    }

    void refusedUploadsKeepNothing()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, contentType);
        QFETCH(QString, who);
        QFETCH(int, status);
        // "forged" sends three dot-separated parts that are no real token; "nobody" ends up with
        // an empty string and so sends no header.
        const QString token = who == "owner" ? m_token : who == "forged" ? QStringLiteral("a.b.c") : QString();
        const QByteArray before = state();
        const qsizetype watched = m_watched.size();
        const Reply reply = upload(name.replace("%UID%", m_uid), bytes, contentType, token);
        QCOMPARE(reply.status, status);
        QCOMPARE(m_watched.size(), watched);
        // A refusal must also explain itself: the body is JSON with a message inside an error
        // object.
        QVERIFY2(reply.json().value("error").toObject().contains("message"), reply.body.constData());
        QCOMPARE(state(), before);
    }

    void libraryRules_data()
    {
        QTest::addColumn<QString>("who");
        QTest::addColumn<bool>("mayRead");
        QTest::addColumn<bool>("mayWrite");
        QTest::newRow("verified operator") << "operator" << true << true;
        QTest::newRow("signed-in user") << "user" << true << false;
        QTest::newRow("nobody") << "nobody" << false << false;
    }
    // Asks the rules directly, without server or storage, so the outcome depends on the arguments
    // alone.
    void libraryRules()
    {
        QFETCH(QString, who);
        QFETCH(bool, mayRead);
        QFETCH(bool, mayWrite);
        // The first value is the user id, empty for someone not signed in. The second is true for
        // the operator row only.
        const StorageRules::Caller caller{who == "nobody" ? QString() : QStringLiteral("u1"), who == "operator"};
        const QString name = QStringLiteral("admin_image_library/abc/photo.jpg");
        QCOMPARE(StorageRules::mayRead(name, caller), mayRead);
        QCOMPARE(StorageRules::mayWrite(name, caller, "image/jpeg", jpeg) == StorageRules::Verdict::Allowed, mayWrite);
        // Deleting is expected to follow the right to write, so there is no column of its own for
        // it.
        QCOMPARE(StorageRules::mayDelete(name, caller), mayWrite);
        // Operators keep pictures there, nothing else.
        QCOMPARE(StorageRules::mayWrite(name, caller, "text/plain", "x"), StorageRules::Verdict::Denied);
    }

    void badRequestsChangeNothing_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("status");
        QTest::newRow("unknown bucket") << QByteArray("GET") << "/v0/b/elsewhere.appspot.com/o/users%2Fx%2Fa.png" << 404;
        QTest::newRow("unknown method") << QByteArray("PUT") << "%BUCKET%/users%2F%UID%%2Fa.png" << 405;
        QTest::newRow("upload by GET") << QByteArray("GET") << "%BUCKET%?name=users%2F%UID%%2Fa.png" << 405;
        // Slashes left unencoded split the name into several path segments, which matches no
        // object address.
        QTest::newRow("name in raw segments") << QByteArray("GET") << "%BUCKET%/users/%UID%/a.png" << 404;
        QTest::newRow("encoded dot-dot") << QByteArray("GET") << "%BUCKET%/users%2F%UID%%2F..%2F..%2Fsecret" << 400;
        QTest::newRow("missing object") << QByteArray("GET") << "%BUCKET%/users%2F%UID%%2Fnone.png" << 404;
        // Nothing in these tests stores an object there, yet the answer is 403 and not 404, so the
        // refusal does not tell whether the object exists.
        QTest::newRow("someone else's") << QByteArray("DELETE") << "%BUCKET%/users%2Fsomeone%2Fa.png" << 403;
    }

    void badRequestsChangeNothing()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(int, status);
        const QByteArray before = state();
        // Sent with the owner's valid token, so the expected statuses come from the method and
        // path and not from a missing sign-in.
        const Reply reply = send(method, path.replace("%BUCKET%", bucketPath()).replace("%UID%", m_uid), {}, m_token);
        QCOMPARE(reply.status, status);
        QCOMPARE(state(), before);
    }

    void namesAreCheckedBeforeAnythingIsKept()
    {
        QTemporaryDir folder;
        // A storage on a folder of its own, apart from the server's, so the files counted below
        // are this test's alone.
        ObjectStorage storage(folder.path(), m_clock);
        QVERIFY_THROWS_EXCEPTION(StorageRefusal, storage.put("b", "a/../../etc/passwd", "x", "text/plain", {}, {}));
        // The name has to be refused before a file is written, or an orphan would remain here.
        QVERIFY(QDir(folder.filePath("files")).isEmpty());
        // Plain text is accepted at this level, though an HTTP upload of it is refused: content
        // types are judged by the rules, not by the storage class.
        const StoredObject kept = storage.put("b", "a/b.txt", "x", "text/plain", {}, {});
        QCOMPARE(storage.read(kept), QByteArray("x"));
        // Files are named by the store, never after the object.
        QCOMPARE(QDir(folder.filePath("files")).entryList(QDir::Files).size(), 1);
        QVERIFY(!QDir(folder.filePath("files")).entryList(QDir::Files).first().contains("b.txt"));
    }
};

QTEST_MAIN(TestLocalStorage)
#include "tst_local_storage.moc"
