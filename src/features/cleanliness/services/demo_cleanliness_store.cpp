/*
 * Plays a check through start, lock and save on the demo's own documents, going straight to
 * submitted since nothing is uploaded. The photo bytes stay in a map keyed by check id, beside a
 * weak pointer to the database they were taken in; each access goes through photos(), which
 * compares the two first.
 */
#include "features/cleanliness/services/demo_cleanliness_store.h"

#include "core/data/app_database.h"
#include "core/data/db/app_field_value.h"
#include "core/utils/clock.h"
#include "features/cleanliness/models/cleanliness_check.h"
#include "features/cleanliness/services/cleanliness_service.h"

namespace {
const QString demoChecks = QStringLiteral("users/demo_restaurant/cleanliness_checks");
}

QHash<QString, QByteArray>& DemoCleanlinessStore::photos() const
{
    const std::shared_ptr<LocalDemoDatabase>& open = m_database.demoDatabase();
    // An expired pointer locks to null, so a new database is not taken for the old one even at the
    // same address.
    if (m_takenIn.lock() != open) {
        m_photos.clear();
        m_takenIn = open;
    }
    return m_photos;
}

QCoro::Task<QString> DemoCleanlinessStore::start(QString area, QString contributorType, QString staffId,
                                                 QString staffName)
{
    const QString trimmed = CleanlinessService::checkedArea(area);
    const Database db = m_database.database();
    const DocumentReference check = db.collection(demoChecks).doc();
    QVariantMap data;
    data.insert(QStringLiteral("staffId"), staffId);
    data.insert(QStringLiteral("staffName"), staffName);
    data.insert(QStringLiteral("contributorType"), contributorType);
    // A fixed account id, as no signed-in user is involved.
    data.insert(QStringLiteral("authUid"), QStringLiteral("demo"));
    data.insert(QStringLiteral("area"), trimmed);
    data.insert(QStringLiteral("status"), CleanlinessStatuses::name(CleanlinessStatus::awaitingCapture));
    data.insert(QStringLiteral("startedAt"), AppFieldValue::serverTimestamp(db));
    co_await check.set(data);
    co_return check.id();
}

QCoro::Task<> DemoCleanlinessStore::lock(QString checkId)
{
    QVariantMap change;
    change.insert(QStringLiteral("status"), CleanlinessStatuses::name(CleanlinessStatus::captureLocked));
    co_await m_database.database().collection(demoChecks).doc(checkId).update(change);
}

QCoro::Task<> DemoCleanlinessStore::save(QString checkId, PendingCapture capture)
{
    // Kept before the status changes, so whoever sees the check as submitted can already find its
    // photo.
    photos().insert(checkId, capture.bytes);
    QVariantMap change;
    change.insert(QStringLiteral("status"), CleanlinessStatuses::name(CleanlinessStatus::submitted));
    change.insert(QStringLiteral("imageHash"), capture.imageHash());
    change.insert(QStringLiteral("capturedAt"), QVariant::fromValue(capture.capturedAt));
    // The device's clock gives the time of receipt here.
    change.insert(QStringLiteral("receivedAt"), QVariant::fromValue(m_clock.now()));
    co_await m_database.database().collection(demoChecks).doc(checkId).update(change);
}

std::optional<QByteArray> DemoCleanlinessStore::photo(const QString& checkId) const
{
    const QHash<QString, QByteArray>& kept = photos();
    const auto found = kept.constFind(checkId);
    // Empty for a check without a photo taken in this session, such as a sample one.
    return found == kept.constEnd() ? std::nullopt : std::optional<QByteArray>(*found);
}
