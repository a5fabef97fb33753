/*
 * Takes one object through upload, metadata, download, public URL and deletion with the app's
 * storage client, then checks the error codes of refused calls. The tests share one signed-in
 * session, whose uid names the folder it may write to. Failures are compared as the code of the
 * StorageError that the awaited task raises.
 */
#include "cloud_storage_session.h"
#include "support/fake_clock.h"

#include <QTest>

namespace {

// 4104 bytes with the signature: above the 10-byte limit and below the 1 MiB one used in the
// downloads.
const QByteArray png = QByteArray("\x89PNG\r\n\x1A\n", 8) + QByteArray(4096, 'p');

// A template because the storage calls return tasks of different types; the result is dropped and
// only the error code matters. Success gives "no error", and exceptions other than StorageError
// pass through.
template <typename T>
QString codeOf(QCoro::Task<T> task)
{
    try {
        awaitTask(std::move(task));
    } catch (const StorageError& error) {
        return error.code();
    }
    return QStringLiteral("no error");
}

}

// The app's storage client against the local cloud, signed in through the app's identity client.
class TestCloudStorageClient : public QObject
{
    Q_OBJECT

    FakeClock m_clock;
    std::unique_ptr<CloudStorageSession> m_session;

private slots:
    void initTestCase() { m_session = std::make_unique<CloudStorageSession>(m_clock); }

    void uploadReadAndDelete()
    {
        const QString path = "users/" + m_session->uid + "/profile.png";
        qint64 sentSoFar = 0;
        HttpCallOptions options;
        // Keeps the highest count reported, so the check does not depend on which report comes
        // last. It must end at the full 4104 bytes.
        options.progress = [&sentSoFar](qint64 done, qint64) { sentSoFar = std::max(sentSoFar, done); };
        const StorageMetadata stored = awaitTask(m_session->storage->putData(
            path, png, {{}, "image/png", "public, max-age=60", {{"owner", "chef"}}}, options));
        QCOMPARE(stored.fullPath, path);
        QCOMPARE(stored.size, png.size());
        QCOMPARE(stored.customMetadata.value("owner").toString(), QStringLiteral("chef"));
        QCOMPARE(sentSoFar, qint64(png.size()));

        QCOMPARE(awaitTask(m_session->storage->getMetadata(path)).contentType, QStringLiteral("image/png"));
        QCOMPARE(awaitTask(m_session->storage->getData(path, 1 << 20)), png);
        QCOMPARE(codeOf(m_session->storage->getData(path, 10)), QStringLiteral("download-size-exceeded"));

        // The download URL works for anyone.
        const QString url = awaitTask(m_session->storage->getDownloadUrl(path));
        // Sent without an Authorization header, so the URL alone has to grant the read. Strict
        // parsing leaves its encoded object name as it was issued.
        const HttpResponse anonymous = awaitTask(m_session->http.get(HttpRequest{QUrl(url, QUrl::StrictMode)}));
        QCOMPARE(anonymous.status, 200);
        QCOMPARE(anonymous.body, png);

        awaitTask(m_session->storage->deleteObject(path));
        // The metadata must be gone as well, reported as a missing object and not as an empty
        // result.
        QCOMPARE(codeOf(m_session->storage->getMetadata(path)), QStringLiteral("object-not-found"));
    }

    void refusalsHaveTheirCodes()
    {
        QCOMPARE(codeOf(m_session->storage->putData("users/someone-else/a.png", png, {{}, "image/png", {}, {}})),
                 QStringLiteral("unauthorized"));
        // The path starts in the user's own folder but steps out of it with "..". It is refused as
        // a malformed argument, not as a missing right.
        QCOMPARE(codeOf(m_session->storage->putData("users/" + m_session->uid + "/../x.png", png, {{}, "image/png", {}, {}})),
                 QStringLiteral("invalid-argument"));
        HttpCallOptions cancelled;
        cancelled.cancellation = std::make_shared<HttpCancellation>();
        // Cancelled before the call begins, so the upload must end with its own code. The metadata
        // lookup below shows that no object was stored.
        cancelled.cancellation->cancel();
        QCOMPARE(codeOf(m_session->storage->putData("users/" + m_session->uid + "/b.png", png, {{}, "image/png", {}, {}}, cancelled)),
                 QStringLiteral("canceled"));
        QCOMPARE(codeOf(m_session->storage->getMetadata("users/" + m_session->uid + "/b.png")), QStringLiteral("object-not-found"));
    }
};

QTEST_MAIN(TestCloudStorageClient)
#include "tst_cloud_storage_client.moc"
