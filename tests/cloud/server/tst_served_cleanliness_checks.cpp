#include "core/data/app_database.h"
#include "core/data/db/app_field_value.h"
#include "core/data/db/database_error.h"
#include "store/document_store_thread.h"
#include "support/database_test_support.h"
#include "support/fake_clock.h"
#include "support/member_listing.h"
#include "support/served_store_fixture.h"
#include "support/served_till.h"

#include <QTest>
#include <memory>

namespace {

const QString kCheck = QStringLiteral("users/ownerA/cleanliness_checks/c1");
const QString kDigest = QStringLiteral("9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08");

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
// the owner included.
class TestServedCleanlinessChecks : public QObject
{
    Q_OBJECT

    FakeClock m_clock{Timestamp::fromDateTime(QDateTime(QDate(2026, 12, 17), QTime(9, 0)))};
    std::unique_ptr<ServedStoreFixture> m_served;
    std::unique_ptr<ServedTill> m_starter;
    std::unique_ptr<ServedTill> m_other;
    std::unique_ptr<ServedTill> m_owner;

    static Database databaseOf(ServedTill& till) { return till.context->database().database(); }
    std::optional<QVariantMap> storedCheck()
    {
        const std::optional<StoredDocument> document = awaitTask(m_served->cloud().store()->getDocument(kCheck));
        return document ? std::optional<QVariantMap>(document->data) : std::nullopt;
    }
    QVariantMap start(ServedTill& till, const QString& authUid, const QString& status) const
    {
        return {{"staffId", authUid}, {"staffName", "Asha"}, {"contributorType", "member"}, {"authUid", authUid},
                {"area", "Kitchen"}, {"status", status}, {"startedAt", AppFieldValue::serverTimestamp(databaseOf(till))}};
    }
    static QVariantMap lock(ServedTill& till)
    {
        return {{"status", "captureLocked"}, {"lockedAt", AppFieldValue::serverTimestamp(databaseOf(till))}};
    }
    QVariantMap reservation(ServedTill& till, const QString& digest) const
    {
        const QVariant now = QVariant::fromValue(m_clock.now());
        return {{"status", "uploading"}, {"imageHash", digest}, {"capturedAt", now}, {"locationAt", now},
                {"latitude", 18.52}, {"longitude", 73.85}, {"accuracy", 12.0},
                {"reservedAt", AppFieldValue::serverTimestamp(databaseOf(till))}};
    }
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

private slots:
    void initTestCase()
    {
        m_served = std::make_unique<ServedStoreFixture>(m_clock);
        QList<std::pair<QString, QVariantMap>> documents{
            {"users/ownerA", {{"shopName", "Annapurna"}, {"status", "active"}, {"ownerUid", "ownerA"}}},
            {"users/ownerA/members/m-clean", cleanlinessMember("clean@quelmo.test")},
            {"users/ownerA/members/m-other", cleanlinessMember("other@quelmo.test")},
        };
        for (const auto& [path, member] : QList(documents)) {
            if (const auto entry = storeListEntryFor(path, member))
                documents.append(*entry);
        }
        m_served->put(documents);
        m_starter = std::make_unique<ServedTill>(*m_served, m_clock, "m-clean", "clean@quelmo.test", "ownerA");
        m_other = std::make_unique<ServedTill>(*m_served, m_clock, "m-other", "other@quelmo.test", "ownerA");
        m_owner = std::make_unique<ServedTill>(*m_served, m_clock, "ownerA", "owner@quelmo.test", "ownerA");
    }
    void cleanupTestCase()
    {
        m_starter.reset();
        m_other.reset();
        m_owner.reset();
    }

    void aStartIsTheCallersAndAwaitsItsCapture()
    {
        QVERIFY(refused(check(*m_starter).set(start(*m_starter, "m-other", "awaitingCapture"))));
        QVERIFY(refused(check(*m_starter).set(start(*m_starter, "m-clean", "submitted"))));
        QVariantMap confirmed = start(*m_starter, "m-clean", "awaitingCapture");
        confirmed.insert("receivedAt", QVariant::fromValue(m_clock.now()));
        QVERIFY(refused(check(*m_starter).set(confirmed)));
        QVERIFY(!storedCheck());
        awaitTask(check(*m_starter).set(start(*m_starter, "m-clean", "awaitingCapture")));
        QCOMPARE(storedCheck()->value("status").toString(), QStringLiteral("awaitingCapture"));
    }

    void onlyItsStarterLocksItAndOnlyOnce()
    {
        QVERIFY(refused(check(*m_other).update(lock(*m_other))));
        QVERIFY(refused(check(*m_owner).update(lock(*m_owner))));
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
        const std::optional<QVariantMap> stored = storedCheck();
        QVERIFY(stored);
        QCOMPARE(stored->value("status").toString(), QStringLiteral("uploading"));
        QVERIFY(!stored->contains("receivedAt"));
        // Reading stays open to the members holding the view.
        QCOMPARE(awaitTask(databaseOf(*m_other).collection("users/ownerA/cleanliness_checks").get(Source::Server)).size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestServedCleanlinessChecks)
#include "tst_served_cleanliness_checks.moc"
