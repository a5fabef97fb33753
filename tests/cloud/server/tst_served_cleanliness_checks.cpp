/*
 * Drives a cleanliness check from its first write to its confirmed photo against a served store,
 * trying at each stage some writes that must be refused. Qt Test runs the slots in the order they
 * are declared, and the state one slot leaves in the c1 document is where the next begins, so
 * moving one breaks those after it. Document writes go through a signed-in till's database and
 * photos through plain HTTP requests, while the check's state is read back from the store itself.
 * The last slot makes a second check, because c1 is already submitted by then.
 */
#include "core/data/app_database.h"
#include "core/data/db/app_field_value.h"
#include "core/data/db/database_error.h"
#include "store/document_store_thread.h"
#include "support/database_test_support.h"
#include "support/fake_clock.h"
#include "support/member_listing.h"
#include "support/served_store_fixture.h"
#include "support/served_till.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QUrl>
#include <memory>

namespace {

const QString kCheck = QStringLiteral("users/ownerA/cleanliness_checks/c1");
const QString kPhotoName = QStringLiteral("cleanlinessEvidence/ownerA/c1/photo.jpg");
// 2004 bytes in all. The four leading bytes matter: a put of the 2000 filler bytes alone is
// refused below.
const QByteArray kPhoto = QByteArray("\xFF\xD8\xFF\xE0", 4) + QByteArray(2000, 'j');

// Gives 64 lower-case hex characters. The case matters, since a reservation with the same digest
// in upper case is refused.
QString digestOf(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// Must stay below kPhoto: globals in one source file are initialised from top to bottom, and this
// one hashes the finished bytes.
const QString kDigest = digestOf(kPhoto);

// Used for both m-clean and m-other, so the two hold the same rights. Where m-other is refused,
// the cause is that they did not start the check, not a missing permission.
QVariantMap cleanlinessMember(const QString& email)
{
    return {{"email", email},
            {"role", "custom"},
            {"status", "active"},
            {"permissionMode", "custom_only"},
            {"customPermissions", QVariantMap{{"/cleanliness", QVariantList{"view", "create"}}}}};
}

}  // namespace

// A cleanliness check's life through the app's cloud client and the local cloud: written once,
// in order, by the account that started it; started in the caller's name and awaiting its
// capture, locked once, reserved once with a digest; never confirmed or deleted by a client,
// the owner included. Its photo is put once, as the check allows, and confirmed by the upload
// watcher when its bytes give the check's digest.
class TestServedCleanlinessChecks : public QObject
{
    Q_OBJECT

    FakeClock m_clock{Timestamp::fromDateTime(QDateTime(QDate(2026, 12, 17), QTime(9, 0)))};
    // The tills are built on this fixture, so it is created before them and outlives them.
    std::unique_ptr<ServedStoreFixture> m_served;
    std::unique_ptr<ServedTill> m_starter;
    std::unique_ptr<ServedTill> m_other;
    std::unique_ptr<ServedTill> m_owner;

    static Database databaseOf(ServedTill& till) { return till.context->database().database(); }
    // Asks the store directly rather than through a till, so a test sees what was really
    // committed. Empty when the document does not exist.
    std::optional<QVariantMap> storedCheck()
    {
        const std::optional<StoredDocument> document = awaitTask(m_served->cloud().store()->getDocument(kCheck));
        return document ? std::optional<QVariantMap>(document->data) : std::nullopt;
    }
    // One uid fills both staffId and authUid, so passing another account's uid gives a start that
    // is wrong in whose name it is made and in nothing else.
    QVariantMap start(ServedTill& till, const QString& authUid, const QString& status) const
    {
        return {{"staffId", authUid}, {"staffName", "Asha"}, {"contributorType", "member"}, {"authUid", authUid},
                {"area", "Kitchen"}, {"status", status}, {"startedAt", AppFieldValue::serverTimestamp(databaseOf(till))}};
    }
    static QVariantMap lock(ServedTill& till)
    {
        return {{"status", "captureLocked"}, {"lockedAt", AppFieldValue::serverTimestamp(databaseOf(till))}};
    }
    // The capture and location times are the fake clock's, as a device would send them, while
    // reservedAt is left for the server to fill in. The digest is a parameter so that tests can
    // spoil it alone.
    QVariantMap reservation(ServedTill& till, const QString& digest) const
    {
        const QVariant now = QVariant::fromValue(m_clock.now());
        return {{"status", "uploading"}, {"imageHash", digest}, {"capturedAt", now}, {"locationAt", now},
                {"latitude", 18.52}, {"longitude", 73.85}, {"accuracy", 12.0},
                {"reservedAt", AppFieldValue::serverTimestamp(databaseOf(till))}};
    }
    // True for a permission refusal and nothing else. A write that succeeds or fails with another
    // kind of database error gives false, so an outage can't pass for a rule at work. The task is
    // taken by value because awaiting it uses it up.
    static bool refused(QCoro::Task<> write)
    {
        try {
            awaitTask(std::move(write));
        } catch (const DatabaseError& error) {
            return error.kind() == DatabaseError::Kind::PermissionDenied;
        }
        return false;
    }
    DocumentReference check(ServedTill& till) const { return databaseOf(till).doc(kCheck); }

    // The storage REST surface as the app's storage client calls it.
    HttpResponse storageCall(const QByteArray& method, const QString& pathAndQuery, const QString& uid,
                             const QString& email, const QByteArray& body = {}, const HttpHeaders& extra = {})
    {
        HttpHeaders headers = extra;
        // An empty uid sends no Authorization header at all, which is how the tests call as
        // someone not signed in.
        if (!uid.isEmpty())
            headers.append({"Authorization", "Bearer " + m_served->idTokenFor(uid, email).toUtf8()});
        const QString base = m_served->origin().toString() + "/v0/b/" + m_served->cloud().storageBucket() + "/o";
        // Strict parsing takes the address as written, so callers must have percent-encoded the
        // object name already.
        const HttpRequest request{QUrl(base + pathAndQuery, QUrl::StrictMode), headers, body};
        return awaitTask(m_served->http().send(method, request, {}));
    }
    // The digest travels as metadata beside the bytes and is not worked out from them, so a test
    // can send a pair that does not match. Returns the HTTP status alone.
    int put(const QString& name, const QByteArray& bytes, const QString& uid, const QString& email,
            const QString& digest, const QByteArray& contentType = "image/jpeg")
    {
        return storageCall("POST", "?name=" + QUrl::toPercentEncoding(name), uid, email, bytes,
                           {{"Content-Type", contentType}, {"X-Goog-Meta-imageHash", digest.toUtf8()}})
            .status;
    }
    HttpResponse get(const QString& name, const QString& uid, const QString& email, const QString& query = "?alt=media")
    {
        // Encoding turns the slashes inside the name into %2F, as in
        // cleanlinessEvidence%2FownerA%2Fc1%2Fphoto.jpg, so the whole name stays one path segment
        // after /o/.
        return storageCall("GET", "/" + QUrl::toPercentEncoding(name) + query, uid, email);
    }

private slots:
    void initTestCase()
    {
        m_served = std::make_unique<ServedStoreFixture>(m_clock);
        QList<std::pair<QString, QVariantMap>> documents{
            {"users/ownerA", {{"shopName", "Annapurna"}, {"status", "active"}, {"ownerUid", "ownerA"}}},
            {"users/ownerA/members/m-clean", cleanlinessMember("clean@quelmo.test")},
            {"users/ownerA/members/m-other", cleanlinessMember("other@quelmo.test")},
            {"users/ownerA/members/m-none",
             {{"email", "none@quelmo.test"}, {"role", "custom"}, {"status", "active"}, {"permissionMode", "custom_only"},
              {"customPermissions", QVariantMap{{"/events", QVariantList{"view"}}}}}},
        };
        // Walks a copy because the body appends to documents. Appending to the list being walked
        // could move its storage and leave the loop's iterators dangling.
        for (const auto& [path, member] : QList(documents)) {
            if (const auto entry = storeListEntryFor(path, member))
                documents.append(*entry);
        }
        m_served->put(documents);
        m_starter = std::make_unique<ServedTill>(*m_served, m_clock, "m-clean", "clean@quelmo.test", "ownerA");
        m_other = std::make_unique<ServedTill>(*m_served, m_clock, "m-other", "other@quelmo.test", "ownerA");
        // The owner's uid is also the id of the shop's document, which is why both arguments read
        // ownerA.
        m_owner = std::make_unique<ServedTill>(*m_served, m_clock, "ownerA", "owner@quelmo.test", "ownerA");
    }
    void cleanupTestCase()
    {
        // The tills go while the served store they were built on still stands.
        m_starter.reset();
        m_other.reset();
        m_owner.reset();
    }

    void aStartIsTheCallersAndAwaitsItsCapture()
    {
        // Each refused start differs from the accepted one below in a single respect: here whose
        // name it carries, then its status, then a receivedAt it should not have yet.
        QVERIFY(refused(check(*m_starter).set(start(*m_starter, "m-other", "awaitingCapture"))));
        QVERIFY(refused(check(*m_starter).set(start(*m_starter, "m-clean", "submitted"))));
        QVariantMap confirmed = start(*m_starter, "m-clean", "awaitingCapture");
        confirmed.insert("receivedAt", QVariant::fromValue(m_clock.now()));
        QVERIFY(refused(check(*m_starter).set(confirmed)));
        // The three refusals must have left no document behind, or the good start would be an
        // update instead of a create.
        QVERIFY(!storedCheck());
        awaitTask(check(*m_starter).set(start(*m_starter, "m-clean", "awaitingCapture")));
        QCOMPARE(storedCheck()->value("status").toString(), QStringLiteral("awaitingCapture"));
    }

    void onlyItsStarterLocksItAndOnlyOnce()
    {
        // Holding the create permission, or owning the shop, is not enough to lock a check
        // somebody else started.
        QVERIFY(refused(check(*m_other).update(lock(*m_other))));
        QVERIFY(refused(check(*m_owner).update(lock(*m_owner))));
        // A valid reservation is still refused here because the check is awaiting its capture: the
        // lock can't be skipped.
        QVERIFY(refused(check(*m_starter).update(reservation(*m_starter, kDigest))));
        awaitTask(check(*m_starter).update(lock(*m_starter)));
        QCOMPARE(storedCheck()->value("status").toString(), QStringLiteral("captureLocked"));
        QVERIFY(refused(check(*m_starter).update(lock(*m_starter))));
    }

    void theReservationCarriesADigestAndIsMadeOnce()
    {
        QVERIFY(refused(check(*m_starter).update(reservation(*m_starter, "not-a-digest"))));
        QVERIFY(refused(check(*m_starter).update(reservation(*m_starter, kDigest.toUpper()))));
        QVERIFY(refused(check(*m_other).update(reservation(*m_other, kDigest))));
        awaitTask(check(*m_starter).update(reservation(*m_starter, kDigest)));
        QCOMPARE(storedCheck()->value("status").toString(), QStringLiteral("uploading"));
        // 64 times the letter a has the form of a digest, so this refusal comes from the check
        // being reserved already and not from a malformed value.
        QVariantMap another = reservation(*m_starter, QString(64, QLatin1Char('a')));
        QVERIFY(refused(check(*m_starter).update(another)));
        QCOMPARE(storedCheck()->value("imageHash").toString(), kDigest);
    }

    // The confirmation is the upload watcher's: no client sets it, and no check goes.
    void noClientConfirmsOrDeletes()
    {
        const QVariantMap submitted{{"status", "submitted"}, {"receivedAt", QVariant::fromValue(m_clock.now())}};
        QVERIFY(refused(check(*m_starter).update(submitted)));
        QVERIFY(refused(check(*m_owner).update(submitted)));
        QVERIFY(refused(check(*m_owner).remove()));
        QVERIFY(refused(check(*m_starter).remove()));
        // Read once after the four refusals, so both comparisons below look at the same state.
        const std::optional<QVariantMap> stored = storedCheck();
        QVERIFY(stored);
        QCOMPARE(stored->value("status").toString(), QStringLiteral("uploading"));
        QVERIFY(!stored->contains("receivedAt"));
        // Reading stays open to the members holding the view.
        QCOMPARE(awaitTask(databaseOf(*m_other).collection("users/ownerA/cleanliness_checks").get(Source::Server)).size(), 1);
    }

    // The photo is put once by the check's account while it is uploading, with the check's
    // digest; the watcher then confirms the check with the time it received it.
    void thePhotoIsJudgedOnTheCheckAndConfirmsIt()
    {
        // From here to the accepted put, each request spoils one thing: the account, the digest,
        // the content type, the leading bytes, the size, and lastly the sign-in.
        QCOMPARE(put(kPhotoName, kPhoto, "m-other", "other@quelmo.test", kDigest), 403);
        QCOMPARE(put(kPhotoName, kPhoto, "m-clean", "clean@quelmo.test", QString(64, QLatin1Char('b'))), 403);
        QCOMPARE(put(kPhotoName, kPhoto, "m-clean", "clean@quelmo.test", kDigest, "image/png"), 403);
        // The refusal is not due to the digest of these bytes: otherBytesConfirmNothing sends
        // bytes that don't match either and gets 200. What is lacking here is the start of a JPEG.
        QCOMPARE(put(kPhotoName, QByteArray(2000, 'j'), "m-clean", "clean@quelmo.test", kDigest), 403);
        // One byte over 2 MiB: 2004 bytes of photo plus 2097152 - 2004 + 1 of filler make 2097153.
        const QByteArray tooLarge = kPhoto + QByteArray(2097152 - kPhoto.size() + 1, 'j');
        QCOMPARE(put(kPhotoName, tooLarge, "m-clean", "clean@quelmo.test", kDigest), 403);
        QCOMPARE(put(kPhotoName, kPhoto, {}, {}, kDigest), 403);
        QCOMPARE(storedCheck()->value("status").toString(), QStringLiteral("uploading"));

        QCOMPARE(put(kPhotoName, kPhoto, "m-clean", "clean@quelmo.test", kDigest), 200);
        // The watcher works after the put has been answered, so the status is polled instead of
        // compared once.
        QTRY_COMPARE(storedCheck()->value("status").toString(), QStringLiteral("submitted"));
        // Exact equality holds because nothing in this class moves the fake clock on.
        QCOMPARE(storedCheck()->value("receivedAt").value<Timestamp>(), m_clock.now());
        // The same request that was just accepted is refused now that the photo is in place and
        // the check is no longer uploading.
        QCOMPARE(put(kPhotoName, kPhoto, "m-clean", "clean@quelmo.test", kDigest), 403);
        QCOMPARE(storageCall("DELETE", "/" + QUrl::toPercentEncoding(kPhotoName), "m-clean", "clean@quelmo.test").status,
                 403);
        QCOMPARE(storageCall("DELETE", "/" + QUrl::toPercentEncoding(kPhotoName), "ownerA", "owner@quelmo.test").status,
                 403);
    }

    void thePhotoIsReadByThoseWhoReadTheCheckOnly()
    {
        // Needs the photo stored by the slot before. The whole body is compared, so the bytes must
        // come back unchanged.
        QCOMPARE(get(kPhotoName, "ownerA", "owner@quelmo.test").body, kPhoto);
        QCOMPARE(get(kPhotoName, "m-other", "other@quelmo.test").body, kPhoto);
        // An empty query leaves out alt=media, and the answer is then the JSON description of the
        // object instead of its bytes.
        const HttpResponse described = get(kPhotoName, "ownerA", "owner@quelmo.test", {});
        QCOMPARE(described.status, 200);
        const QString token = QJsonDocument::fromJson(described.body).object().value("downloadTokens").toString();
        QVERIFY(!token.isEmpty());
        // Knowing the download token does not replace signing in: the token is real, yet the read
        // is refused.
        QCOMPARE(get(kPhotoName, {}, {}, "?alt=media&token=" + token).status, 403);
        // An active member of the same shop, but one whose permissions cover events and not
        // cleanliness.
        QCOMPARE(get(kPhotoName, "m-none", "none@quelmo.test").status, 403);
        QCOMPARE(get(kPhotoName, {}, {}).status, 403);
    }

    // Bytes other than those the check's digest names are kept, but confirm nothing.
    void otherBytesConfirmNothing()
    {
        const QString second = QStringLiteral("users/ownerA/cleanliness_checks/c2");
        DocumentReference check2 = databaseOf(*m_starter).doc(second);
        awaitTask(check2.set(start(*m_starter, "m-clean", "awaitingCapture")));
        awaitTask(check2.update(lock(*m_starter)));
        awaitTask(check2.update(reservation(*m_starter, kDigest)));
        // Begins like a JPEG and is small, so the put itself is accepted. The metadata names the
        // check's digest, but the bytes hash to something else, and that alone keeps the check
        // unconfirmed.
        const QByteArray other = QByteArray("\xFF\xD8\xFF\xE1", 4) + QByteArray(100, 'x');
        QCOMPARE(put("cleanlinessEvidence/ownerA/c2/photo.jpg", other, "m-clean", "clean@quelmo.test", kDigest), 200);
        // The watcher's read and commit run on after the put's answer: give them time to.
        QTest::qWait(200);
        const std::optional<StoredDocument> stored = awaitTask(m_served->cloud().store()->getDocument(second));
        QCOMPARE(stored->data.value("status").toString(), QStringLiteral("uploading"));
        QVERIFY(!stored->data.contains("receivedAt"));
    }
};

QTEST_GUILESS_MAIN(TestServedCleanlinessChecks)
#include "tst_served_cleanliness_checks.moc"
