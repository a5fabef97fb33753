#include "core/data/db/database_error.h"
#include "store/document_store_thread.h"
#include "features/cleanliness/screens/cleanliness_screen_model.h"
#include "features/cleanliness/services/cleanliness_services.h"
#include "features/cleanliness/services/pending_capture_store.h"
#include "features/cleanliness/services/capture_folder.h"
#include "core/modules/service_set.h"
#include "features/cleanliness/gated_storage.h"
#include "plugins/storage/cloud_storage_client.h"
#include "support/database_test_support.h"
#include "support/wait_scale.h"
#include "support/fake_camera.h"
#include "support/fake_clock.h"
#include "support/fake_geolocation.h"
#include "support/fake_identity.h"
#include "support/member_listing.h"
#include "support/served_store_fixture.h"
#include "support/served_till.h"
#include "support/task_failure.h"
#include "support/page_window.h"
#include "host/quick_items.h"
#include "features/permissions/services/staff_session.h"

#include <QStandardPaths>
#include <QTest>
#include <memory>

namespace {

const QString kStore = QStringLiteral("ownerA");
const QString kChecks = QStringLiteral("users/ownerA/cleanliness_checks/");

QVariantMap photoMember(const QString& email)
{
    return {{"email", email},
            {"role", "custom"},
            {"status", "active"},
            {"displayName", email.section('@', 0, 0)},
            {"permissionMode", "custom_only"},
            {"customPermissions", QVariantMap{{"/cleanliness", QVariantList{"view", "create"}}}}};
}

// The storage code a task fails with; empty when it succeeds or fails otherwise.
QString storageCode(QCoro::Task<StorageMetadata> task)
{
    try {
        awaitTask(std::move(task));
    } catch (const StorageError& error) {
        return error.code();
    } catch (...) {
    }
    return {};
}

}  // namespace

// One device of the store as a member uses it: the app's cloud client, the app's storage
// client (behind a gate a test may close) and a camera and position of its own, all against
// the local cloud on loopback.
struct PhotoDevice
{
    PhotoDevice(ServedStoreFixture& served, FakeClock& clock, const QString& uid, const QString& email)
        : storage(served.cloud().origin(), served.cloud().storageBucket(), served.http(), &identity), gate(storage)
    {
        identity.setCurrentUser(identityUser(uid, email));
        identity.token = served.idTokenFor(uid, email);
        position.fix = GeoPosition{18.5204, 73.8567, 12, clock.now().toUtc()};
        till = std::make_unique<ServedTill>(served, clock, uid, email, kStore, ServedTillDevice{&gate, &camera, &position});
    }
    ~PhotoDevice() { till.reset(); }

    std::shared_ptr<const CleanlinessService> service(const QString& uid) const
    {
        return till->context->services().get<const CleanlinessServices>().open(kStore, uid);
    }

    FakeIdentity identity;
    CloudStorageClient storage;
    GatedStorage gate;
    FakeCamera camera;
    FakeGeolocation position;
    std::unique_ptr<ServedTill> till;
};

// Cleanliness checks end to end through the app's real clients and the local cloud: the
// screen's start, lock and upload end "submitted" with the object, its digest and the time the
// cloud received it; what would break the one-photo rule is refused by the service, the store
// of record or storage and leaves the store as it was; a storage refusal is reconciled only
// when the server already confirmed the same digest; a confirmation that never comes times out
// after 30 seconds and keeps the device copy until a later list shows the check confirmed.
class TestServedCleanlinessFlow : public QObject
{
    Q_OBJECT

    FakeClock m_clock{Timestamp::fromDateTime(QDateTime(QDate(2026, 12, 17), QTime(9, 0)))};
    std::unique_ptr<ServedStoreFixture> m_served;
    std::unique_ptr<PhotoDevice> m_starter;
    std::unique_ptr<PhotoDevice> m_other;

    std::optional<QVariantMap> stored(const QString& checkId)
    {
        const std::optional<StoredDocument> document = awaitTask(m_served->cloud().store()->getDocument(kChecks + checkId));
        return document ? std::optional<QVariantMap>(document->data) : std::nullopt;
    }
    PendingCapture captureOf(const QByteArray& bytes) const
    {
        PendingCapture capture;
        capture.bytes = bytes;
        capture.capturedAt = m_clock.now();
        capture.locationAt = m_clock.now();
        capture.latitude = 18.52;
        capture.longitude = 73.85;
        capture.accuracy = 9;
        return capture;
    }
    // A check of the starter's, locked and ready for its photo.
    QString lockedCheck(const QString& area)
    {
        const auto service = m_starter->service("m-clean");
        const StoreMember member = StoreMember::fromMap("m-clean", photoMember("clean@quelmo.test")).take();
        const QString id = awaitTask(service->startForMember(member, area));
        awaitTask(service->lockCapture(id));
        return id;
    }
    void confirmOnServer(const QString& checkId)
    {
        QVariantMap confirmed = *stored(checkId);
        confirmed.insert("status", "submitted");
        confirmed.insert("receivedAt", QVariant::fromValue(m_clock.now()));
        m_served->put({{kChecks + checkId, confirmed}});
    }

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QDir(CaptureFolder::standard().path).removeRecursively();
        m_served = std::make_unique<ServedStoreFixture>(m_clock);
        QList<std::pair<QString, QVariantMap>> documents{
            {"users/ownerA", {{"shopName", "Annapurna"}, {"status", "active"}, {"ownerUid", "ownerA"}}},
            {"users/ownerA/members/m-clean", photoMember("clean@quelmo.test")},
            {"users/ownerA/members/m-other", photoMember("other@quelmo.test")},
        };
        for (const auto& [path, member] : QList(documents)) {
            if (const auto entry = storeListEntryFor(path, member))
                documents.append(*entry);
        }
        m_served->put(documents);
        m_starter = std::make_unique<PhotoDevice>(*m_served, m_clock, "m-clean", "clean@quelmo.test");
        m_other = std::make_unique<PhotoDevice>(*m_served, m_clock, "m-other", "other@quelmo.test");
    }
    void cleanupTestCase()
    {
        m_starter.reset();
        m_other.reset();
        QDir(CaptureFolder::standard().path).removeRecursively();
    }

    // Start, camera, lock, shutter, upload: what the member sees and what the cloud keeps.
    void theScreensCheckIsSubmitted()
    {
        CleanlinessScreenModel page(m_starter->till->context->services());
        QTRY_VERIFY(page.gate().isEmpty());
        QVERIFY(page.isContributor());
        QTRY_VERIFY(page.storageReady());
        page.startCheck("  Kitchen  ");
        QTRY_VERIFY(page.camera());
        const QString checkId = page.activeCheckId();
        QCOMPARE(stored(checkId)->value("area").toString(), QStringLiteral("Kitchen"));
        QTRY_VERIFY(page.camera()->canCapture());
        page.camera()->capture();
        QTRY_COMPARE(page.lineMessage(), CleanlinessScreenModel::savedText);
        QCOMPARE(page.lineError(), QString());

        const QVariantMap check = *stored(checkId);
        QCOMPARE(check.value("status").toString(), QStringLiteral("submitted"));
        QCOMPARE(check.value("authUid").toString(), QStringLiteral("m-clean"));
        QCOMPARE(check.value("receivedAt").value<Timestamp>(), m_clock.now());
        const QString path = "cleanlinessEvidence/ownerA/" + checkId + "/photo.jpg";
        const QByteArray photo = awaitTask(m_starter->storage.getData(path, 2097152));
        QCOMPARE(check.value("imageHash").toString(), PendingCapture{photo}.imageHash());
        // Custom metadata comes back under the key it was sent with.
        const StorageMetadata metadata = awaitTask(m_starter->storage.getMetadata(path));
        QCOMPARE(metadata.customMetadata.value("imageHash").toString(), check.value("imageHash").toString());
        QCOMPARE(metadata.contentType, QStringLiteral("image/jpeg"));
        // The copy on the device went once the upload completed.
        const PendingCaptureStore copies(CaptureFolder::standard().path, "ownerA_m-clean_m-clean");
        QVERIFY(!copies.read(checkId));
        QTRY_COMPARE(page.shownChecks().value(0).subtitle, QStringLiteral("clean - Submitted"));
        QCOMPARE(m_starter->camera.events.mid(0, 2), (QStringList{"start", "shutter"}));
    }

    // Whatever would give a check a second or another photo is refused, and nothing moves.
    void aCheckTakesOnePhotoOnly()
    {
        const QString id = lockedCheck("Washroom");
        const auto service = m_starter->service("m-clean");
        QCOMPARE(failureText(service->lockCapture(id)), QStringLiteral("This capture is already locked or unavailable."));
        const PendingCapture first = captureOf(FakeCamera::jpegOf(QSize(64, 48), Qt::blue));
        const PendingCapture second = captureOf(FakeCamera::jpegOf(QSize(64, 48), Qt::red));
        QCOMPARE(failureText(m_other->service("m-other")->upload(id, first)),
                 QStringLiteral("Sign in with the account that started this check."));
        QCOMPARE(stored(id)->value("status").toString(), QStringLiteral("captureLocked"));

        // The reservation fixes the digest; the put that follows is swallowed here, so the
        // check stays uploading.
        m_starter->gate.swallowPuts = true;
        const int putsBefore = m_starter->gate.puts;
        QCoro::Task<> waiting = service->upload(id, first);
        QTRY_COMPARE(stored(id)->value("status").toString(), QStringLiteral("uploading"));
        QTRY_COMPARE(m_starter->gate.puts, putsBefore + 1);
        m_clock.advance(std::chrono::seconds(30));
        QVERIFY(failureText(std::move(waiting)).startsWith("TimeoutException"));
        m_starter->gate.swallowPuts = false;
        const QVariantMap reserved = *stored(id);
        QCOMPARE(reserved.value("imageHash").toString(), first.imageHash());

        QCOMPARE(failureText(service->upload(id, second)), QStringLiteral("A different photo is already locked for this check."));
        // Storage takes one put, from the check's account, carrying the check's digest.
        const QString path = service->imageRef(id);
        StorageMetadata metadata;
        metadata.contentType = "image/jpeg";
        metadata.customMetadata.insert("imageHash", second.imageHash());
        QCOMPARE(storageCode(m_starter->storage.putData(path, second.bytes, metadata)), QStringLiteral("unauthorized"));
        metadata.customMetadata.insert("imageHash", first.imageHash());
        QCOMPARE(storageCode(m_other->storage.putData(path, first.bytes, metadata)), QStringLiteral("unauthorized"));
        // Bytes that do not give the digest are kept but confirm nothing.
        awaitTask(m_starter->storage.putData(path, second.bytes, metadata));
        QCOMPARE(storageCode(m_starter->storage.putData(path, first.bytes, metadata)), QStringLiteral("unauthorized"));
        // An object whose digest is not the capture's is not taken for it.
        m_starter->gate.reportedDigest = second.imageHash();
        QCOMPARE(failureText(service->upload(id, first)), QStringLiteral("Stored photo does not match the locked capture."));
        m_starter->gate.reportedDigest.reset();
        QCOMPARE(*stored(id), reserved);
    }

    // A storage refusal after the server already confirmed the same digest ends in success;
    // without that confirmation the refusal stands.
    void anUnauthorizedPutIsReconciledOnlyWhenConfirmed()
    {
        const QString confirmed = lockedCheck("Store room");
        const auto service = m_starter->service("m-clean");
        const PendingCapture capture = captureOf(FakeCamera::jpegOf(QSize(64, 48), Qt::cyan));
        m_starter->gate.refuseMetadata = true;
        m_starter->gate.beforeRefusal = [this, confirmed]() -> QCoro::Task<> {
            confirmOnServer(confirmed);
            co_return;
        };
        awaitTask(service->upload(confirmed, capture));
        QCOMPARE(stored(confirmed)->value("status").toString(), QStringLiteral("submitted"));
        // Done already: the same capture again returns at once, storage untouched.
        m_starter->gate.refuseMetadata = false;
        const int puts = m_starter->gate.puts;
        awaitTask(service->upload(confirmed, capture));
        QCOMPARE(m_starter->gate.puts, puts);
        m_starter->gate.refuseMetadata = true;

        const QString pending = lockedCheck("Cold room");
        m_starter->gate.beforeRefusal = {};
        try {
            awaitTask(service->upload(pending, capture));
            QFAIL("the refusal was taken for a confirmation");
        } catch (const StorageError& error) {
            QCOMPARE(error.code(), QStringLiteral("unauthorized"));
        }
        QCOMPARE(stored(pending)->value("status").toString(), QStringLiteral("uploading"));
        m_starter->gate.refuseMetadata = false;
    }

    // Who contributes and what each sees: a member its own checks without their photos, the
    // owner every check with "View photo", a PIN staff member on the owner's device its own
    // checks under the owner's account.
    void contributorsSeeTheirLists()
    {
        PhotoDevice owner(*m_served, m_clock, "ownerA", "owner@quelmo.test");
        {
            CleanlinessScreenModel admin(owner.till->context->services());
            QTRY_VERIFY(admin.storageReady());
            QVERIFY(admin.isAdmin());
            QCOMPARE(admin.listTitle(), QStringLiteral("All photo checks"));
            // The till names no account: the admin is "Admin".
        QCOMPARE(admin.intro(), QStringLiteral("Admin: capture live photos. No retakes or gallery uploads."));
            QTRY_VERIFY(!admin.shownChecks().isEmpty());
            const auto viewable = std::find_if(admin.shownChecks().begin(), admin.shownChecks().end(),
                                               [](const CleanlinessCheckRow& row) { return row.area == "Kitchen"; });
            QVERIFY(viewable != admin.shownChecks().end());
            QCOMPARE(viewable->actionLabel, QStringLiteral("View photo"));
            admin.viewPhoto(viewable->id);
            // The photo comes over the served storage's HTTP: slower under the sanitizer.
            QTRY_VERIFY_WITH_TIMEOUT(!admin.photoLoading(), scaledWait(5000));
            QCOMPARE(admin.photoError(), QString());
            QVERIFY(admin.photoSource().startsWith("data:image/jpeg;base64,/9j/"));
            QVERIFY(admin.photoTitle().endsWith(" - clean"));
        }
        {
            CleanlinessScreenModel member(m_starter->till->context->services());
            QTRY_VERIFY(!member.shownChecks().isEmpty());
            QCOMPARE(member.listTitle(), QStringLiteral("My photo checks"));
            for (const CleanlinessCheckRow& row : member.shownChecks())
                QVERIFY(row.action != "view");
            CleanlinessScreenModel other(m_other->till->context->services());
            QTRY_COMPARE(other.listNotice(), QStringLiteral("No cleanliness checks yet."));
        }
        StaffModel ravi;
        ravi.id = "s1";
        ravi.name = "Ravi";
        ravi.email = "ravi@quelmo.test";
        ravi.permissionMode = PermissionMode::roleOnly;
        m_served->put({{"users/ownerA/staff/s1", ravi.toFirestore()}});
        awaitTask(StaffSession::write(owner.till->device(), ravi, kStore));
        CleanlinessScreenModel pin(owner.till->context->services());
        QTRY_COMPARE(pin.gate(), QString());
        QTRY_COMPARE(pin.intro(), QStringLiteral("Ravi: capture live photos. No retakes or gallery uploads."));
        QVERIFY(!pin.isAdmin());
        QTRY_VERIFY(pin.storageReady());
        pin.startCheck("Pantry");
        QTRY_VERIFY(pin.camera());
        const QVariantMap check = *stored(pin.activeCheckId());
        QCOMPARE(check.value("staffId").toString(), QStringLiteral("s1"));
        QCOMPARE(check.value("contributorType").toString(), QStringLiteral("pin"));
        QCOMPARE(check.value("authUid").toString(), QStringLiteral("ownerA"));
    }

    // Resuming a check: an awaiting one without a copy opens the camera again, a locked one
    // without a copy cannot be completed here, and only one's own checks resume.
    void resumingAChecks()
    {
        CleanlinessScreenModel page(m_starter->till->context->services());
        QTRY_VERIFY(page.storageReady());
        const auto service = m_starter->service("m-clean");
        const StoreMember member = StoreMember::fromMap("m-clean", photoMember("clean@quelmo.test")).take();
        const QString awaiting = awaitTask(service->startForMember(member, "Dish area"));
        const QString locked = lockedCheck("Loading bay");
        // The page resumes a check as its list shows it: the lock, too, has to have reached the list.
        const QString lockedLabel = CleanlinessStatuses::label(CleanlinessStatus::captureLocked);
        QTRY_VERIFY(std::any_of(page.shownChecks().begin(), page.shownChecks().end(), [&](const CleanlinessCheckRow& row) {
            return row.id == locked && row.subtitle.endsWith(lockedLabel);
        }));
        page.resume(locked);
        QCOMPARE(page.lineError(), QStringLiteral("Bad state: This photo is locked. Retry on the original capture device. "
                                                 "If its local data was cleared, the original cannot be replaced."));
        page.resume(awaiting);
        QVERIFY(page.camera());
        QCOMPARE(page.activeCheckId(), awaiting);
        CleanlinessScreenModel other(m_other->till->context->services());
        QTRY_VERIFY(other.storageReady());
        other.resume(awaiting);
        QCOMPARE(other.lineError(), QStringLiteral("Bad state: Only your own photo checks can be resumed."));
    }

    // The screen itself over the member's till: the workspace with its form and the member's
    // cards, and the camera in its place once a check starts; no QML warning on the way.
    void theLiveScreenShows()
    {
        pageWarnings().clear();
        const QtMessageHandler previous = qInstallMessageHandler(collectPageWarnings);
        {
            PageWindow window(*m_starter->till->context, QUrl("qrc:/qt/qml/features/cleanliness/screens/CleanlinessScreen.qml"),
                              {1000, 800});
            auto* page = window.model<CleanlinessScreenModel>();
            QVERIFY(page);
            QTRY_VERIFY(page->storageReady() && !page->shownChecks().isEmpty());
            QQuickItem* root = window.view.rootObject();
            QTRY_VERIFY(findIn(root, "cleanlinessWorkspace") && findIn(root, "cleanlinessWorkspace")->isVisible());
            QTRY_VERIFY(findIn(root, "cleanlinessCard"));
            QQuickItem* start = findIn(root, "takeLiveImage");
            QVERIFY(start && start->isVisible() && start->isEnabled());
            findIn(root, "cleanlinessArea")->setProperty("text", "Cellar");
            QVERIFY(QMetaObject::invokeMethod(start, "clicked"));
            QTRY_VERIFY(findIn(root, "captureButton") && findIn(root, "captureButton")->isVisible());
            QCOMPARE(findIn(root, "cameraArea")->property("text").toString(), QStringLiteral("Cellar"));
            QVERIFY(!findIn(root, "cleanlinessWorkspace")->isVisible());
            QVERIFY(QMetaObject::invokeMethod(findIn(root, "backToChecksButton"), "clicked"));
            QTRY_VERIFY(findIn(root, "cleanlinessWorkspace")->isVisible());
        }
        qInstallMessageHandler(previous);
        QStringList warnings = pageWarnings();
        warnings.removeIf([](const QString& line) { return line.contains("OpenType support missing"); });
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join("\n")));
    }

    // No confirmation within 30 seconds: the upload fails, the device copy stays, and the next
    // list that shows the check confirmed removes it.
    void anUnconfirmedUploadTimesOutAndKeepsItsCopy()
    {
        CleanlinessScreenModel page(m_starter->till->context->services());
        QTRY_VERIFY(page.storageReady());
        page.startCheck("Bar");
        QTRY_VERIFY(page.camera());
        const QString checkId = page.activeCheckId();
        m_starter->gate.swallowPuts = true;
        m_starter->position.fix->time = m_clock.now().toUtc();
        QTRY_VERIFY(page.camera()->canCapture());
        page.camera()->capture();
        QTRY_COMPARE(stored(checkId)->value("status").toString(), QStringLiteral("uploading"));
        QTRY_VERIFY(page.busy());
        const int puts = m_starter->gate.puts;
        QTRY_VERIFY(m_starter->gate.puts == puts);
        QTest::qWait(50);
        m_clock.advance(std::chrono::seconds(30));
        QTRY_VERIFY(page.lineError().startsWith("TimeoutException"));
        m_starter->gate.swallowPuts = false;
        const PendingCaptureStore copies(CaptureFolder::standard().path, "ownerA_m-clean_m-clean");
        QVERIFY(copies.read(checkId));
        const auto labelOf = [&page, checkId] {
            for (const CleanlinessCheckRow& row : page.shownChecks()) {
                if (row.id == checkId)
                    return row.actionLabel;
            }
            return QString();
        };
        QTRY_COMPARE(labelOf(), QStringLiteral("Retry same photo upload"));
        confirmOnServer(checkId);
        QTRY_VERIFY(!copies.read(checkId));
    }
};

QTEST_MAIN(TestServedCleanlinessFlow)
#include "tst_served_cleanliness_flow.moc"
