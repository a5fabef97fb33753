#include "plugins/authentication/cloud_identity_client.h"
#include "plugins/storage/cloud_storage_client.h"
#include "support/cloud_function_test_setup.h"
#include "support/database_test_support.h"
#include "support/fake_clock.h"

#include <QTest>

namespace {

const QByteArray png = QByteArray("\x89PNG\r\n\x1A\n", 8) + QByteArray(4096, 'p');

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
    std::unique_ptr<LocalCloudFixture> m_fixture;
    NetworkHttpClient m_http;
    QTemporaryDir m_device;
    std::unique_ptr<CloudIdentityClient> m_identity;
    std::unique_ptr<CloudStorageClient> m_storage;
    QString m_uid;

private slots:
    void initTestCase()
    {
        m_fixture = std::make_unique<LocalCloudFixture>(m_clock);
        m_fixture->cloud.start();
        m_identity = std::make_unique<CloudIdentityClient>(
            CloudIdentityClient::Settings{m_fixture->cloud.origin(), m_fixture->cloud.webApiKey(),
                                          m_device.filePath("session.json")},
            m_http, m_clock);
        m_uid = awaitTask(m_identity->createUserWithEmailAndPassword("chef@example.com", "tandoor-1")).uid;
        m_storage = std::make_unique<CloudStorageClient>(m_fixture->cloud.origin(), m_fixture->cloud.storageBucket(),
                                                         m_http, m_identity.get());
    }

    void uploadReadAndDelete()
    {
        const QString path = "users/" + m_uid + "/profile.png";
        qint64 sentSoFar = 0;
        HttpCallOptions options;
        options.progress = [&sentSoFar](qint64 done, qint64) { sentSoFar = std::max(sentSoFar, done); };
        const StorageMetadata stored = awaitTask(m_storage->putData(
            path, png, {{}, "image/png", "public, max-age=60", {{"owner", "chef"}}}, options));
        QCOMPARE(stored.fullPath, path);
        QCOMPARE(stored.size, png.size());
        QCOMPARE(stored.customMetadata.value("owner").toString(), QStringLiteral("chef"));
        QCOMPARE(sentSoFar, qint64(png.size()));

        QCOMPARE(awaitTask(m_storage->getMetadata(path)).contentType, QStringLiteral("image/png"));
        QCOMPARE(awaitTask(m_storage->getData(path, 1 << 20)), png);
        QCOMPARE(codeOf(m_storage->getData(path, 10)), QStringLiteral("download-size-exceeded"));

        // The download URL works for anyone.
        const QString url = awaitTask(m_storage->getDownloadUrl(path));
        const HttpResponse anonymous = awaitTask(m_http.get(HttpRequest{QUrl(url, QUrl::StrictMode)}));
        QCOMPARE(anonymous.status, 200);
        QCOMPARE(anonymous.body, png);

        awaitTask(m_storage->deleteObject(path));
        QCOMPARE(codeOf(m_storage->getMetadata(path)), QStringLiteral("object-not-found"));
    }

    void refusalsHaveTheirCodes()
    {
        QCOMPARE(codeOf(m_storage->putData("users/someone-else/a.png", png, {{}, "image/png", {}, {}})),
                 QStringLiteral("unauthorized"));
        QCOMPARE(codeOf(m_storage->putData("users/" + m_uid + "/../x.png", png, {{}, "image/png", {}, {}})),
                 QStringLiteral("invalid-argument"));
        HttpCallOptions cancelled;
        cancelled.cancellation = std::make_shared<HttpCancellation>();
        cancelled.cancellation->cancel();
        QCOMPARE(codeOf(m_storage->putData("users/" + m_uid + "/b.png", png, {{}, "image/png", {}, {}}, cancelled)),
                 QStringLiteral("canceled"));
        QCOMPARE(codeOf(m_storage->getMetadata("users/" + m_uid + "/b.png")), QStringLiteral("object-not-found"));
    }
};

QTEST_MAIN(TestCloudStorageClient)
#include "tst_cloud_storage_client.moc"
