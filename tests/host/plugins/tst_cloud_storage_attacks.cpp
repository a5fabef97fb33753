/*
 * Tries to overwrite another account's object and to read an object larger than the caller allows,
 * against the local cloud's storage. The owner acts through the storage client of one signed-in
 * session, shared by the tests. The other account signs up and uploads by hand-built HTTP
 * requests, since the storage client carries the owner's session. After a refused write the object
 * is read back to show that it did not change.
 */
#include "cloud_storage_session.h"
#include "support/fake_clock.h"

#include <QJsonDocument>
#include <QTest>

namespace {

// size is the whole length with the 8-byte PNG signature, so it must be at least 8: pngOf(64) is
// the signature and 56 filler bytes.
QByteArray pngOf(qsizetype size)
{
    return QByteArray("\x89PNG\r\n\x1A\n", 8) + QByteArray(size - 8, 'p');
}

}  // namespace

// What another account and an oversized object try against the local cloud's storage, through
// the app's storage client and a plain HTTP client on loopback.
class TestCloudStorageAttacks : public QObject
{
    Q_OBJECT

    FakeClock m_clock;
    std::unique_ptr<CloudStorageSession> m_session;
    // Kept across the data rows, so that the 8 MiB object is uploaded only once.
    bool m_largeStored = false;

    LocalCloud& cloud() { return m_session->fixture.cloud; }
    CloudStorageClient& storage() { return *m_session->storage; }
    const QString& uid() const { return m_session->uid; }

    // Uploads with whichever token is given and returns the raw response, so a refusal shows as a
    // status and not as an exception. The name is percent-encoded, slashes included, to stay one
    // query value, and strict parsing keeps QUrl from correcting the result.
    HttpResponse upload(const QString& name, const QByteArray& bytes, const QString& token)
    {
        const HttpHeaders headers{{"Authorization", "Bearer " + token.toUtf8()}, {"Content-Type", "image/png"}};
        const QString url = cloud().origin() + "/v0/b/" + cloud().storageBucket() + "/o?name=" + QUrl::toPercentEncoding(name);
        return awaitTask(m_session->http.send("POST", HttpRequest{QUrl(url, QUrl::StrictMode), headers, bytes}, {}));
    }

    // Signs up a second account and returns its token. The address is fixed, so call this once per
    // session: a repeated sign-up would find it taken.
    QString otherToken()
    {
        const QJsonObject body{{"email", "other@example.com"}, {"password", "secret-1"}, {"returnSecureToken", true}};
        const HttpRequest request{QUrl(cloud().origin() + "/v1/accounts:signUp?key=" + cloud().webApiKey())};
        const HttpResponse reply = awaitTask(m_session->http.postJson(request, body));
        return QJsonDocument::fromJson(reply.body).object().value("idToken").toString();
    }

private slots:
    void initTestCase() { m_session = std::make_unique<CloudStorageSession>(m_clock); }

    void anotherAccountsPutLeavesTheObjectAsItsOwnerWroteIt()
    {
        const QString path = "users/" + uid() + "/logo.png";
        const QByteArray own = pngOf(512);
        awaitTask(storage().putData(path, own, {{}, "image/png", {}, {}}));
        const StorageMetadata before = awaitTask(storage().getMetadata(path));

        // The sizes differ, 512 bytes against 64, so a write that slipped through despite the 403
        // would show in both the bytes and the metadata.
        QCOMPARE(upload(path, pngOf(64), otherToken()).status, 403);
        QCOMPARE(awaitTask(storage().getData(path, 1 << 20)), own);
        QCOMPARE(awaitTask(storage().getMetadata(path)).size, before.size);
    }

    void customMetadataKeysKeepTheirCase()
    {
        const QString path = "users/" + uid() + "/dish.png";
        const StorageMetadata stored =
            awaitTask(storage().putData(path, pngOf(256), {{}, "image/png", {}, {{"imageHash", "ab12"}}}));
        // The capital letter must survive in the upload's reply and again in a separate read; a
        // key folded to "imagehash" would fail both.
        QCOMPARE(stored.customMetadata, (QVariantMap{{"imageHash", "ab12"}}));
        QCOMPARE(awaitTask(storage().getMetadata(path)).customMetadata.value("imageHash").toString(), QStringLiteral("ab12"));
    }

    void aDownloadLargerThanTheLimitIsRefused_data()
    {
        QTest::addColumn<qint64>("limit");
        QTest::addColumn<QString>("code");
        QTest::newRow("a limit below the object") << qint64(1 << 20) << "download-size-exceeded";
        // The object has 8388608 bytes, so a limit of 8388607 refuses it while the next row's
        // equal limit lets it through: the limit is inclusive.
        QTest::newRow("a limit one byte short") << qint64((8 << 20) - 1) << "download-size-exceeded";
        QTest::newRow("a limit the object fits") << qint64(8 << 20) << "";
    }

    void aDownloadLargerThanTheLimitIsRefused()
    {
        QFETCH(qint64, limit);
        QFETCH(QString, code);
        const QString path = "users/" + uid() + "/large.png";
        const QByteArray large = pngOf(8 << 20);
        if (!m_largeStored)
            awaitTask(storage().putData(path, large, {{}, "image/png", {}, {}}));
        // Reached only when the upload did not throw, so a failed upload is tried again by the
        // next row.
        m_largeStored = true;
        QString refused;
        QByteArray bytes;
        try {
            bytes = awaitTask(storage().getData(path, limit));
        } catch (const StorageError& error) {
            refused = error.code();
        }
        QCOMPARE(refused, code);
        // A refused download must deliver no bytes at all, not a part up to the limit.
        QCOMPARE(bytes.size(), code.isEmpty() ? large.size() : 0);
    }
};

QTEST_MAIN(TestCloudStorageAttacks)
#include "tst_cloud_storage_attacks.moc"
