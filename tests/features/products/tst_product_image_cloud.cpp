/*
 * Sends product pictures through the app's image service, storage client and upload queue to a
 * cloud server started for the test, then loads them back over HTTP. The server, the account and
 * the permission store are set up once and shared by all the tests. Two tests pick a photo through
 * the fake file picker and use the address the service returns, one with a plain request and one
 * in a QML image element. The third puts a draft in the upload queue and finds the address on the
 * product's own record.
 */
#include "core/services/images/image_service.h"
#include "core/widgets/image_sources.h"
#include "features/permissions/permission_test_store.h"
#include "features/products/image_fixtures.h"
#include "plugins/authentication/cloud_identity_client.h"
#include "plugins/http/network_http_client.h"
#include "plugins/storage/cloud_storage_client.h"
#include "support/cloud_function_test_setup.h"
#include "support/fake_files.h"
#include "core/data/app_database.h"
#include "core/modules/service_set.h"
#include "features/products/services/pending_product_image_upload_service.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QTemporaryDir>
#include <QTest>

// A product image through the app's storage client to the local cloud: it is stored under the
// user, and its address loads without a sign-in; a queued draft uploads there too.
class TestProductImageCloud : public QObject
{
    Q_OBJECT

    FakeClock m_cloudClock;
    // The order of these members matters at the end: they are destroyed from last to first, so the
    // storage client goes before the identity client it points to, and both go before the HTTP
    // client and the server.
    std::unique_ptr<LocalCloudFixture> m_fixture;
    NetworkHttpClient m_http;
    QTemporaryDir m_device;
    std::unique_ptr<CloudIdentityClient> m_identity;
    std::unique_ptr<CloudStorageClient> m_storage;
    FakeFilePicker m_files;
    std::unique_ptr<PermissionTestStore> m_store;
    QString m_uid;

private slots:
    void initTestCase()
    {
        // The server must be running and the account created before the storage client is used,
        // because uploads are made as that user.
        m_fixture = std::make_unique<LocalCloudFixture>(m_cloudClock);
        m_fixture->cloud.start();
        m_identity = std::make_unique<CloudIdentityClient>(
            CloudIdentityClient::Settings{m_fixture->cloud.origin(), m_fixture->cloud.webApiKey(),
                                          m_device.filePath("session.json")},
            m_http, m_cloudClock);
        m_uid = awaitTask(m_identity->createUserWithEmailAndPassword("chef@example.com", "tandoor-1")).uid;
        m_storage = std::make_unique<CloudStorageClient>(m_fixture->cloud.origin(), m_fixture->cloud.storageBucket(),
                                                         m_http, m_identity.get());
        m_store = std::make_unique<PermissionTestStore>(DeploymentSettings::load({}),
                                                        PermissionTestPlatform{m_storage.get(), &m_files});
        // The app's signed-in user gets the id the cloud gave out, so that the app and the storage
        // client act for the same account.
        m_store->user.uid = m_uid;
        m_store->context().activeStore().setChosenStoreId(QStringLiteral("store1"));
    }
    void cleanupTestCase()
    {
        // The store was given plain pointers to the storage client and the file picker, so it goes
        // first, while both still exist.
        m_store.reset();
    }

    void uploadedAddressLoads()
    {
        m_files.picked = PickedFile{"tikka.jpg", photoBytes(1600, 1200)};
        const std::optional<QString> address =
            awaitTask(m_store->context().services().get<ImageService>().pickAndUploadProductImage(std::nullopt));
        QVERIFY(address);
        // The object's path is one encoded segment of the address, so its slashes appear as %2F:
        // users/, the user id, then products/product_ and the rest.
        QVERIFY2(address->contains(QStringLiteral("users%2F") + m_uid + QStringLiteral("%2Fproducts%2Fproduct_")),
                 qPrintable(*address));
        // The request holds nothing but the address, so a 200 shows that no sign-in header is
        // needed. Strict parsing refuses a malformed address instead of repairing it.
        const HttpResponse loaded = awaitTask(m_http.get(HttpRequest{QUrl(*address, QUrl::StrictMode)}));
        QCOMPARE(loaded.status, 200);
        // The 1600 by 1200 photo was reduced to 150 by 150 on its way to the store.
        QCOMPARE(imageSize(loaded.body), QSize(150, 150));
    }

    // The products table shows an uploaded picture through the image element its thumbnails use,
    // with the network access of a view's engine.
    void uploadedAddressLoadsAsATableThumbnail()
    {
        m_files.picked = PickedFile{"naan.jpg", photoBytes(900, 700)};
        const std::optional<QString> address =
            awaitTask(m_store->context().services().get<ImageService>().pickAndUploadProductImage(std::nullopt));
        QVERIFY(address);
        QVERIFY(ImageSources::supports(*address));
        const QUrl shown = ImageSources::urlFor(*address);
        // The image element must get the address unchanged, as a second round of encoding would
        // point to another object.
        QCOMPARE(shown, QUrl(*address, QUrl::StrictMode));
        QQmlEngine engine;
        engine.addImportPath("qrc:/qt/qml");
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nimport core.widgets\nWebSafeImage { width: 32; height: 32 }",
                          QUrl("qrc:/tests/ThumbnailTest.qml"));
        std::unique_ptr<QObject> thumbnail(component.create());
        QVERIFY2(thumbnail, qPrintable(component.errorString()));
        thumbnail->setProperty("source", *address);
        // The load runs through the event loop, so the test waits for it, up to ten seconds.
        // Loading also ends when it fails, which is why the failed flag is checked separately.
        QVERIFY(QTest::qWaitFor([&] { return !thumbnail->property("loading").toBool(); }, 10000));
        QVERIFY(!thumbnail->property("failed").toBool());
        // The picture is the element's first child item; with no children, value(0) gives null and
        // the next check stops the test.
        auto* picture = qobject_cast<QQuickItem*>(thumbnail.get())->childItems().value(0);
        QVERIFY(picture);
        QCOMPARE(picture->property("status").toInt(), 1);  // Image.Ready
        QVERIFY(picture->isVisible());
    }

    void queuedDraftUploadsToTheCloud()
    {
        // The product must exist first, as the finished upload writes its address into this
        // record.
        m_store->seed("users/store1/products/p1", {{"name", "Paneer Tikka"}});
        PendingProductImageUploadService& queue = m_store->context().services().get<PendingProductImageUploadService>();
        const QString draft = awaitTask(queue.createDraft(photoBytes(150, 150), QStringLiteral("store1")));
        awaitTask(queue.attachDraftToProduct(draft, QStringLiteral("p1"), QStringLiteral("store1")));
        awaitTask(queue.processPendingUploads(true));
        // An empty queue means the draft was taken out once its upload was done.
        QVERIFY(queue.entries().isEmpty());
        // Nobody hands the address back here, so it is read from the product's imageUrl field.
        const QString address = awaitTask(Database(m_store->context().database().database())
                                              .doc("users/store1/products/p1").get())
                                    .get("imageUrl")
                                    .toString();
        const HttpResponse loaded = awaitTask(m_http.get(HttpRequest{QUrl(address, QUrl::StrictMode)}));
        QCOMPARE(loaded.status, 200);
        QCOMPARE(imageSize(loaded.body), QSize(150, 150));
    }
};

// Qt Quick items need a GUI application, so the main function without one, used by the
// neighbouring tests, would not do here.
QTEST_MAIN(TestProductImageCloud)
#include "tst_product_image_cloud.moc"
