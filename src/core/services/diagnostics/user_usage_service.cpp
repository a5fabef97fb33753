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

void UserUsageService::trackStorageUpload(qint64 bytes)
{
    if (m_database.isDemo())
        return;
    m_uploadBytes += bytes;
    maybeFlush();
}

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
            if (count > 0)
                update.insert(QString::fromLatin1(key), AppFieldValue::increment(db, QVariant::fromValue<qint64>(count)));
        }
        co_await db.collection(QStringLiteral("user_usage")).doc(user->uid).set(update, SetOptions::merged());
    } catch (...) {
        // The counts taken are lost with the write.
    }
}

QCoro::Task<QList<UserUsage>> UserUsageService::getAllUserUsage()
{
    try {
        const QuerySnapshot snapshot = co_await m_database.database()
                                           .collection(QStringLiteral("user_usage"))
                                           .orderBy("estimatedCost", true)
                                           .limit(200)
                                           .get();
        QList<UserUsage> users;
        for (const DocumentSnapshot& document : snapshot.docs()) {
            const QVariantMap data = document.data().value_or(QVariantMap());
            // Ordering by the field leaves out the documents without it.
            if (!data.contains(QStringLiteral("estimatedCost")))
                continue;
            ReadResult<UserUsage> usage = UserUsage::fromFirestore(document.id(), data);
            if (!usage)
                throw std::invalid_argument(usage.error().toStdString());
            users.append(usage.take());
        }
        co_return users;
    } catch (...) {
        qInfo().noquote() << QStringLiteral("❌ Failed to get user usage: ") + errorText(std::current_exception());
        co_return QList<UserUsage>();
    }
}

QCoro::Task<QVariantMap> UserUsageService::getUsageSummary()
{
    try {
        const QList<UserUsage> users = co_await getAllUserUsage();
        if (users.isEmpty()) {
            co_return QVariantMap{{QStringLiteral("totalCost"), 0.0},     {QStringLiteral("adminCost"), 0.0},
                                  {QStringLiteral("userCost"), 0.0},      {QStringLiteral("totalUsers"), qint64(0)},
                                  {QStringLiteral("adminUsers"), qint64(0)}, {QStringLiteral("regularUsers"), qint64(0)},
                                  {QStringLiteral("totalReads"), qint64(0)}, {QStringLiteral("totalWrites"), qint64(0)},
                                  {QStringLiteral("totalStorage"), qint64(0)}};
        }
        double totalCost = 0;
        double adminCost = 0;
        qint64 admins = 0;
        qint64 sums[8] = {};
        QVariantList list;
        for (const UserUsage& user : users) {
            const double cost = user.estimatedCost();
            totalCost += cost;
            if (user.isAdmin) {
                adminCost += cost;
                ++admins;
            }
            const qint64 figures[8] = {user.firestoreReads,    user.firestoreWrites,      user.firestoreDeletes,
                                       user.storageBytes,      user.functionCalls,        user.networkEgressBytes,
                                       user.storageUploadBytes, user.storageDownloadBytes};
            for (int i = 0; i < 8; ++i)
                sums[i] += figures[i];
            list.append(QVariant::fromValue(user));
        }
        co_return QVariantMap{{QStringLiteral("totalCost"), totalCost},
                              {QStringLiteral("adminCost"), adminCost},
                              {QStringLiteral("userCost"), totalCost - adminCost},
                              {QStringLiteral("totalUsers"), qint64(users.size())},
                              {QStringLiteral("adminUsers"), admins},
                              {QStringLiteral("regularUsers"), qint64(users.size()) - admins},
                              {QStringLiteral("totalReads"), sums[0]},
                              {QStringLiteral("totalWrites"), sums[1]},
                              {QStringLiteral("totalDeletes"), sums[2]},
                              {QStringLiteral("totalStorage"), sums[3]},
                              {QStringLiteral("totalFunctionCalls"), sums[4]},
                              {QStringLiteral("totalNetworkBytes"), sums[5]},
                              {QStringLiteral("totalStorageUpload"), sums[6]},
                              {QStringLiteral("totalStorageDownload"), sums[7]},
                              {QStringLiteral("users"), list}};
    } catch (...) {
        qInfo().noquote() << QStringLiteral("❌ Failed to get usage summary: ") + errorText(std::current_exception());
        co_return QVariantMap();
    }
}
