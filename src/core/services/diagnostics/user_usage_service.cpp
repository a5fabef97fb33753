/*
 * Collects a user's database operations and uploaded bytes in memory and writes them out in
 * batches. The track methods add to the counters and call maybeFlush, which decides whether
 * flushUsage runs now. flushUsage takes the counters, resets them and sends them as increments, so
 * only the counts since the last flush are held here.
 */
#include "core/services/diagnostics/user_usage_service.h"

#include "core/config/deployment_settings.h"
#include "core/data/app_database.h"
#include "core/data/db/app_field_value.h"
#include "core/platform/identity_service.h"
#include "core/utils/clock.h"
#include "core/utils/error_text.h"

#include <QDebug>
#include <QPointer>

using namespace std::chrono_literals;

UserUsageService::UserUsageService(const AppDatabase& database, Clock& clock, const DeploymentSettings& deployment,
                                   QObject* parent)
    : QObject(parent), m_database(database), m_clock(clock), m_deployment(deployment)
{
}

// Defined here because the header only declares ClockAlarm, and the unique_ptr needs the complete
// type to destroy it.
UserUsageService::~UserUsageService() = default;

void UserUsageService::trackRead(int count)
{
    if (m_database.isDemo())
        return;
    m_reads += count;
    maybeFlush();
}

void UserUsageService::trackWrite(int count)
{
    if (m_database.isDemo())
        return;
    m_writes += count;
    maybeFlush();
}

void UserUsageService::trackDelete()
{
    if (m_database.isDemo())
        return;
    ++m_deletes;
    maybeFlush();
}

// Bytes do not count towards the operation limit, so uploads alone are flushed by time.
void UserUsageService::trackStorageUpload(qint64 bytes)
{
    if (m_database.isDemo())
        return;
    m_uploadBytes += bytes;
    maybeFlush();
}

// The first counted operation only sets the stamp and the alarm, whatever its size. Later ones
// flush by age or by number: 30 reads, 15 writes and 5 deletes make 50 and flush at once, even
// before the alarm fires.
void UserUsageService::maybeFlush()
{
    if (!m_flushStamp) {
        m_flushStamp = m_clock.now();
        m_firstFlush = m_clock.callAfter(10s, [this] { flushUsage(); });
        return;
    }
    const qint64 sinceFlush = m_clock.now().microsecondsSinceEpoch() - m_flushStamp->microsecondsSinceEpoch();
    if (sinceFlush >= 30LL * 1000000 || m_reads + m_writes + m_deletes >= operationsPerFlush)
        flushUsage();
}

// When nobody is signed in, this returns before touching the counters or the stamp, so the counts
// are kept and a later operation tries again.
QCoro::Task<> UserUsageService::flushUsage()
{
    try {
        if (m_database.isDemo())
            co_return;
        const IdentityService::MaybeUser user = m_identity ? m_identity->currentUser() : std::nullopt;
        if (!user)
            co_return;
        if (m_reads == 0 && m_writes == 0 && m_deletes == 0 && m_uploadBytes == 0)
            co_return;
        // Counts that arrive during the write go to the next flush.
        const qint64 reads = std::exchange(m_reads, 0);
        const qint64 writes = std::exchange(m_writes, 0);
        const qint64 deletes = std::exchange(m_deletes, 0);
        const qint64 uploadBytes = std::exchange(m_uploadBytes, 0);
        // Set before the write is awaited, so operations counted meanwhile measure their 30
        // seconds from here and do not start another flush by age.
        m_flushStamp = m_clock.now();

        const Database db = m_database.database();
        const QString email = user->email.toLower();
        QVariantMap update{{QStringLiteral("userId"), user->uid},
                           {QStringLiteral("email"), email},
                           {QStringLiteral("isAdmin"), !email.isEmpty() && m_deployment.isOperator(email)},
                           {QStringLiteral("lastUpdated"), AppFieldValue::serverTimestamp(db)}};
        const std::pair<const char*, qint64> counts[] = {{"firestoreReads", reads},
                                                         {"firestoreWrites", writes},
                                                         {"firestoreDeletes", deletes},
                                                         {"storageUploadBytes", uploadBytes}};
        for (const auto& [key, count] : counts) {
            // Counters without new operations are left out, and the merge leaves their stored
            // totals as they are.
            if (count > 0)
                update.insert(QString::fromLatin1(key), AppFieldValue::increment(db, QVariant::fromValue<qint64>(count)));
        }
        // The merge is needed for the batches to add up: it keeps fields this update does not
        // name, and the increments are applied to the stored values.
        co_await db.collection(QStringLiteral("user_usage")).doc(user->uid).set(update, SetOptions::merged());
    } catch (...) {
        // The counts taken are lost with the write.
    }
}


