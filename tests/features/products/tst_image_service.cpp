/*
 * Drives ImageService through a test store whose storage and file picker are fakes owned by the
 * test object. A test chooses the file the picker hands over, may make the fakes refuse, stall or
 * go offline, then runs a flow and checks the returned address, the uploads the fake storage
 * recorded or the queue of pending product images. Refusals and timeouts arrive as exceptions,
 * read as text through failureText() or caught as OfflineImageUploadException to look at the
 * draft. The fakes outlive a single test, so init() has to wipe them before it builds a new store
 * and signs in.
 */
#include "core/services/images/image_service.h"
#include "core/services/images/offline_image_upload_exception.h"
#include "features/permissions/permission_test_store.h"
#include "features/products/image_fixtures.h"
#include "support/fake_cloud_storage.h"
#include "support/fake_connectivity.h"
#include "support/fake_files.h"
#include "support/task_failure.h"
#include "core/data/app_database.h"
#include "core/modules/service_set.h"
#include "features/products/services/pending_product_image_upload_service.h"

#include <QRegularExpression>
#include <QTest>
#include <QUrlQuery>

// The three image flows and the logo's removal over fake storage and dialogs: what is stored,
// offline drafts, time limits on the fake clock, the demo's refusals.
class TestImageService : public QObject
{
    Q_OBJECT

    FakeCloudStorage m_storage;
    FakeFilePicker m_files;
    FakeConnectivity m_network;
    // Declared after the fakes, so it is destroyed before them: the store is built with the
    // addresses of m_storage and m_files.
    std::unique_ptr<PermissionTestStore> m_store;

    // Looked up on each call because init() replaces the store for every test; a reference kept
    // from an earlier test would dangle.
    ImageService& images() { return m_store->context().services().get<ImageService>(); }
    PendingProductImageUploadService& queue() { return m_store->context().services().get<PendingProductImageUploadService>(); }

    void goOffline() { m_network.change({ConnectivityResult::none}); }
    // The file name stays photo.jpg even when a test passes PNG bytes or no image at all, so the
    // flows have only the content to judge by.
    void pick(const QByteArray& bytes) { m_files.picked = PickedFile{QStringLiteral("photo.jpg"), bytes}; }

private slots:
    void init()
    {
        // The fakes are members of the one test object Qt Test uses for all tests, so objects,
        // failures and stalls left by one test would leak into the next. A new switch on a fake
        // that a test changes needs its reset here too.
        m_storage.objects.clear();
        m_storage.uploads.clear();
        m_storage.failures = 0;
        m_storage.failureCode.clear();
        m_storage.stallUploads = false;
        m_storage.stallAddresses = false;
        m_storage.deleted.clear();
        m_storage.addressRequests = 0;
        m_files.picked.reset();
        m_files.pickedExtensions.clear();
        // Set before the connectivity service is initialized with this fake below, so a test
        // starts on Wi-Fi; goOffline() changes the state afterwards.
        m_network.results = {ConnectivityResult::wifi};
        m_store = std::make_unique<PermissionTestStore>(DeploymentSettings::load({}),
                                                        PermissionTestPlatform{&m_storage, &m_files});
        m_store->signInToStore1();
        awaitTask(m_store->context().connectivity().initialize(m_network));
    }
    void cleanup()
    {
        // Called while the store still exists, since the timeout tests leave the fake storage in a
        // stalled state when they end.
        m_storage.release();
        m_store.reset();
    }

    void productImageIsASquareInTheUsersFolder()
    {
        pick(photoBytes(4000, 3000));
        const std::optional<QString> address = awaitTask(images().pickAndUploadProductImage(std::nullopt));
        // value(0) yields an empty list if the picker was never opened, so the comparison fails
        // with a message instead of asserting on an index.
        QCOMPARE(m_files.pickedExtensions.value(0),
                 QStringList({"bmp", "gif", "jpeg", "jpg", "png", "webp"}));
        // QCOMPARE returns from the test on a mismatch, which keeps first() below from running on
        // an empty list.
        QCOMPARE(m_storage.uploads.size(), 1);
        const FakeCloudStorage::Upload& upload = m_storage.uploads.first();
        // The name is thirteen digits plus four hex characters; the suffix is what keeps two
        // uploads with the same digits apart.
        QVERIFY2(QRegularExpression("^users/owner1/products/product_\\d{13}_[0-9a-f]{4}\\.jpg$").match(upload.path).hasMatch(),
                 qPrintable(upload.path));
        QCOMPARE(upload.metadata.contentType, QStringLiteral("image/jpeg"));
        // A 4000 x 3000 photo is 4:3, yet the stored picture must be exactly 150 x 150.
        QCOMPARE(imageSize(upload.bytes), QSize(150, 150));
        // A product's address is compared whole: unlike the logo's it carries no added version,
        // since a new picture gets a new path.
        QCOMPARE(address, std::optional<QString>(FakeCloudStorage::addressOf(upload.path)));
        QCOMPARE(queue().stats(), PendingImageQueueStats{});
    }

    // The fake clock is not moved between the two uploads, so the digits in both names may be
    // equal and the suffix has to differ. Two entries in objects prove that the second upload did
    // not overwrite the first.
    void twoUploadsOfOneMillisecondKeepTheirOwnObjects()
    {
        pick(photoBytes(300, 300));
        awaitTask(images().pickAndUploadProductImage(std::nullopt));
        pick(photoBytes(300, 300, "png", qRgb(0, 0, 255)));
        awaitTask(images().pickAndUploadProductImage(std::nullopt));
        QCOMPARE(m_storage.uploads.size(), 2);
        QVERIFY(m_storage.uploads.at(0).path != m_storage.uploads.at(1).path);
        QCOMPARE(m_storage.objects.size(), 2);
    }

    // init() leaves the picker without a file, which stands for a closed dialog. The flows then
    // return nullopt rather than throw, and the logo flow stops after its first status text.
    void closingThePickerGivesNothing()
    {
        QCOMPARE(awaitTask(images().pickAndUploadProductImage(std::nullopt)), std::nullopt);
        QStringList statuses;
        const ImageService::Status onStatus = [&statuses](const QString& text) { statuses << text; };
        QCOMPARE(awaitTask(images().pickAndUploadLogo(onStatus)), std::nullopt);
        QCOMPARE(statuses, QStringList({"Selecting image..."}));
        QVERIFY(m_storage.uploads.isEmpty());
    }

    void sizeLimit_data()
    {
        QTest::addColumn<qsizetype>("size");
        QTest::addColumn<QString>("failure");
        // The limit is inclusive: 15 * 1024 * 1024 = 15728640 bytes still pass.
        QTest::newRow("exactly 15 MiB") << qsizetype(15728640) << QString("no failure");
        // The extra byte vanishes in rounding to one decimal, so the message reports 15.0 MB as
        // too large for a maximum of 15 MB.
        QTest::newRow("one byte more") << qsizetype(15728641)
                                       << QString("Image too large (15.0 MB). Maximum size is 15 MB.");
    }
    void sizeLimit()
    {
        QFETCH(qsizetype, size);
        QFETCH(QString, failure);
        // A real photo with padding after its end: the codec reads it, the size is what counts.
        QByteArray bytes = photoBytes(200, 200);
        bytes.append(QByteArray(size - bytes.size(), '\0'));
        pick(bytes);
        // failureText() gives "no failure" for a task that ends without an exception, which lets
        // both rows share this comparison.
        QCOMPARE(failureText(images().pickAndUploadProductImage(std::nullopt)), failure);
        QCOMPARE(m_storage.uploads.size(), failure == "no failure" ? 1 : 0);
    }

    // The bytes are a PDF header under the name photo.jpg, so a check of the extension alone would
    // let them through. One pick serves all three flows, as the fake keeps its file between calls.
    void undecodableFileIsRefusedInEveryFlow()
    {
        pick("%PDF-1.4 not a picture");
        const QString refused = QStringLiteral("The selected file is not a supported image.");
        QCOMPARE(failureText(images().pickAndUploadProductImage(std::nullopt)), refused);
        QCOMPARE(failureText(images().pickAndUploadProfileImage()), refused);
        QCOMPARE(failureText(images().pickAndUploadLogo([](const QString&) {})), refused);
        QVERIFY(m_storage.uploads.isEmpty());
    }

    // Offline, the product flow still prepares the picture, then throws an exception that carries
    // the draft's id and bytes. The same draft must be in the queue, under the current store, and
    // nothing may reach storage.
    void offlineProductImageBecomesADraft()
    {
        goOffline();
        pick(photoBytes(640, 480));
        try {
            awaitTask(images().pickAndUploadProductImage(std::nullopt));
            // QFAIL leaves the test function, so a flow that returns normally cannot slip past the
            // checks in the handler.
            QFAIL("no draft was reported");
        } catch (const OfflineImageUploadException& draft) {
            QCOMPARE(draft.message(), OfflineImageUploadException::offlineDraftText);
            QVERIFY(draft.draftId());
            QVERIFY(draft.draftBytes());
            QCOMPARE(imageSize(*draft.draftBytes()), QSize(150, 150));
            const QList<PendingProductImageUpload> entries = queue().entries();
            QCOMPARE(entries.size(), 1);
            QCOMPARE(entries.first().id, *draft.draftId());
            QCOMPARE(entries.first().storeId, QStringLiteral("store1"));
            QVERIFY(entries.first().isDraft());
            // The queue keeps the picture as Base64 text; decoded, it must equal the bytes in the
            // exception, so a caller can show exactly what will be uploaded later.
            QCOMPARE(QByteArray::fromBase64(entries.first().imageBase64.toLatin1()), *draft.draftBytes());
        }
        QVERIFY(m_storage.uploads.isEmpty());
        QCOMPARE(queue().stats().drafts, 1);
    }

    void stalledStorageTimesOut_data()
    {
        QTest::addColumn<bool>("stallUpload");
        QTest::addColumn<int>("limitSeconds");
        // The two steps have limits of their own: 20 seconds for sending the bytes, 10 seconds for
        // asking for the address afterwards.
        QTest::newRow("upload") << true << 20;
        QTest::newRow("address") << false << 10;
    }
    void stalledStorageTimesOut()
    {
        QFETCH(bool, stallUpload);
        QFETCH(int, limitSeconds);
        m_storage.stallUploads = stallUpload;
        m_storage.stallAddresses = !stallUpload;
        pick(photoBytes(320, 240));
        // The task is held instead of awaited, so the clock can be moved while the upload is still
        // in flight.
        QCoro::Task<std::optional<QString>> upload = images().pickAndUploadProductImage(std::nullopt);
        // Wait until the stalled request has reached the fake storage. Moving the clock earlier
        // could spend the time before the limit being tested has started.
        if (stallUpload)
            QTRY_COMPARE(m_storage.uploads.size(), 1);
        else
            QTRY_COMPARE(m_storage.addressRequests, 1);
        // Stop one millisecond short of the limit, 19.999 s for the upload row, and let pending
        // events run: the task must still be open. The last millisecond then has to end it, which
        // pins the limit exactly.
        m_store->clock().advance(std::chrono::seconds(limitSeconds) - std::chrono::milliseconds(1));
        QCoreApplication::processEvents();
        QVERIFY(!upload.isReady());
        m_store->clock().advance(std::chrono::milliseconds(1));
        try {
            awaitTask(std::move(upload));
            QFAIL("the upload did not time out");
        } catch (const OfflineImageUploadException& timedOut) {
            QCOMPARE(timedOut.message(), OfflineImageUploadException::timedOutText);
            // A timeout uses the same exception type as the offline case but carries no draft, and
            // the queue stays empty. Callers must test draftId() before using it.
            QVERIFY(!timedOut.draftId());
            QVERIFY(!timedOut.draftBytes());
        }
        QCOMPARE(queue().stats(), PendingImageQueueStats{});
    }

    void storageRefusalNamesItsCode()
    {
        m_storage.failures = 1;
        m_storage.failureCode = QStringLiteral("unauthorized");
        pick(photoBytes(320, 240));
        QCOMPARE(failureText(images().pickAndUploadProductImage(std::nullopt)),
                 QStringLiteral("Upload failed (unauthorized): storage refused"));
    }

    // Each flow has its own wording for a missing user. The empty list of picker calls shows that
    // the check comes before the dialog opens.
    void nobodySignedIn()
    {
        m_store->user.uid.reset();
        pick(photoBytes(320, 240));
        QCOMPARE(failureText(images().pickAndUploadProductImage(std::nullopt)),
                 QStringLiteral("Not signed in. Please log in and try again."));
        QCOMPARE(failureText(images().pickAndUploadProfileImage()), QStringLiteral("Sign in before uploading a profile image."));
        QCOMPARE(failureText(images().pickAndUploadLogo([](const QString&) {})), QStringLiteral("Not signed in"));
        QVERIFY(m_files.pickedExtensions.isEmpty());
    }

    void logoAddressCarriesTheUploadTime()
    {
        pick(photoBytes(1200, 800, "png"));
        QStringList statuses;
        const ImageService::Status onStatus = [&statuses](const QString& text) { statuses << text; };
        const QString address = *awaitTask(images().pickAndUploadLogo(onStatus));
        // The exact list fixes both the texts and their order, one for each stage of the logo
        // flow.
        QCOMPARE(statuses, QStringList({"Selecting image...", "Reading image...", "Preparing image...",
                                        "Uploading image...", "Getting image URL..."}));
        const FakeCloudStorage::Upload& upload = m_storage.uploads.first();
        // A store other than the owner's own keeps a logo of its own.
        QCOMPARE(upload.path, QStringLiteral("users/owner1/shop_logo_store1.jpg"));
        QCOMPARE(upload.metadata.cacheControl, QStringLiteral("no-cache"));
        QCOMPARE(imageSize(upload.bytes), QSize(200, 200));
        const QUrlQuery query{QUrl(address)};
        // Exact equality works because the fake clock stands still during the flow. The version is
        // in microseconds, so the 5 ms step below adds 5000 to it.
        QCOMPARE(query.queryItemValue("v"), QString::number(m_store->clock().now().microsecondsSinceEpoch()));
        QCOMPARE(query.queryItemValue("alt"), QStringLiteral("media"));
        // The token's %2B must survive adding the version; decoded to a plus sign, it would be a
        // different token.
        QVERIFY(address.contains(QStringLiteral("token=t0k%2Bn")));

        m_store->clock().advance(std::chrono::milliseconds(5));
        pick(photoBytes(1200, 800, "png"));
        const QString again = *awaitTask(images().pickAndUploadLogo(onStatus));
        QVERIFY(QUrlQuery(QUrl(again)).queryItemValue("v") != query.queryItemValue("v"));
    }

    // An existing v is replaced where it stands, so v=1 becomes v=77 between alt and token and the
    // encoded %2B is untouched. An address without a query gets ?v=5 appended.
    void versionReplacesAnEarlierOne()
    {
        QCOMPARE(ImageService::withVersion("https://h/o/a.jpg?alt=media&v=1&token=x%2By", 77),
                 QStringLiteral("https://h/o/a.jpg?alt=media&v=77&token=x%2By"));
        QCOMPARE(ImageService::withVersion("https://h/o/a.jpg", 5), QStringLiteral("https://h/o/a.jpg?v=5"));
    }

    // The path holds neither time nor suffix, so a later upload lands on the same object. The v in
    // the address is what tells the new picture from the old one.
    void profileImageOverwritesItsObject()
    {
        pick(photoBytes(500, 900));
        const QString address = *awaitTask(images().pickAndUploadProfileImage());
        QCOMPARE(m_storage.uploads.first().path, QStringLiteral("users/owner1/profile_image.jpg"));
        QCOMPARE(imageSize(m_storage.uploads.first().bytes), QSize(200, 200));
        QVERIFY(address.contains(QStringLiteral("v=")));
    }

    void profileAndLogoRefusedOfflineBeforePreparing()
    {
        goOffline();
        // Not an image: had it been prepared, the refusal would be the format's.
        pick("not a picture");
        QCOMPARE(failureText(images().pickAndUploadProfileImage()), OfflineImageUploadException::connectFirstText);
        QCOMPARE(failureText(images().pickAndUploadLogo([](const QString&) {})), OfflineImageUploadException::connectFirstText);
        QVERIFY(m_storage.uploads.isEmpty());
    }

    // A timed-out profile upload must also be cancelled in storage: its path is fixed, so a late
    // finish would still replace the user's picture.
    void stalledProfileUploadIsCancelled()
    {
        m_storage.stallUploads = true;
        pick(photoBytes(300, 300));
        QCoro::Task<std::optional<QString>> upload = images().pickAndUploadProfileImage();
        QTRY_COMPARE(m_storage.uploads.size(), 1);
        m_store->clock().advance(std::chrono::seconds(45));
        QCOMPARE(failureText(std::move(upload)), QStringLiteral("Image upload timed out. Check your connection and try again."));
        QVERIFY(m_storage.uploads.first().cancelled);
    }

    // The first call finds no object and must end without an exception. Only the second, after the
    // object is inserted, may add to the deleted list, hence a single entry.
    void deletingALogoThatIsNotThere()
    {
        awaitTask(images().deleteLogoFromStorage());
        m_storage.objects.insert("users/owner1/shop_logo_store1.jpg", "x");
        awaitTask(images().deleteLogoFromStorage());
        QCOMPARE(m_storage.deleted, QList<QString>({"users/owner1/shop_logo_store1.jpg"}));
    }

    // The user is still signed in, so the refusal comes from the demo state alone. The picker must
    // stay closed in all flows, and deleting the logo is refused as well.
    void everyFlowRefusedInADemoBeforeThePicker()
    {
        m_store->context().database().beginDemo();
        pick(photoBytes(300, 300));
        QCOMPARE(failureText(images().pickAndUploadProductImage(std::nullopt)),
                 QStringLiteral("Product image uploads is unavailable in the local demo. No external request was sent."));
        QCOMPARE(failureText(images().pickAndUploadProfileImage()),
                 QStringLiteral("Profile image uploads is unavailable in the local demo. No external request was sent."));
        QCOMPARE(failureText(images().pickAndUploadLogo([](const QString&) {})),
                 QStringLiteral("Logo uploads is unavailable in the local demo. No external request was sent."));
        QCOMPARE(failureText(images().deleteLogoFromStorage()),
                 QStringLiteral("Cloud logo deletion is unavailable in the local demo. No external request was sent."));
        QVERIFY(m_files.pickedExtensions.isEmpty());
        m_store->context().database().endDemo();
    }
};

// No window is needed, so the tests run on a plain QCoreApplication.
QTEST_GUILESS_MAIN(TestImageService)
#include "tst_image_service.moc"
