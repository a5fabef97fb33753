/*
 * Wraps the cloud's operator functions in coroutines: arguments go out as a QVariantMap, and named
 * fields of the reply come back as typed values. A failure is logged and then takes one of two
 * ways: the page reads throw it on, while the writes return false and the admin list and
 * notification history return a substitute. Absent reply fields become empty or zero values
 * instead of failures. The helper and the settings are held by reference and must outlive the
 * service.
 */
#include "features/super_admin/services/admin_firestore_service.h"

#include "core/config/deployment_settings.h"
#include "core/services/cloud_function_helper.h"
#include "domain/functions/function_contract.h"

#include <QDateTime>
#include <QDebug>

namespace {

// Prefers the message of the refusal when the exception carries one, then the exception's own
// message; other exception types give their what() text, read as UTF-8.
QString failureText(const std::exception& error)
{
    if (const auto* refused = dynamic_cast<const FirebaseFunctionsException*>(&error))
        return refused->refusal() ? refused->refusal()->message : refused->message();
    return QString::fromUtf8(error.what());
}

bool isPermissionDenied(const std::exception& error)
{
    // The pointer form of dynamic_cast gives null for other exception types, so those, and
    // failures without a refusal, count as not denied.
    const auto* refused = dynamic_cast<const FirebaseFunctionsException*>(&error);
    return refused && refused->refusal() && refused->refusal()->status == QLatin1String("PERMISSION_DENIED");
}

// The text in `what` completes the sentence: "get users" logs "Failed to get users: " and the
// failure.
void logFailure(const char* what, const std::exception& error)
{
    // The failure text is joined on after arg() has run, so a "%1" inside it is not taken for a
    // placeholder.
    qDebug().noquote() << QStringLiteral("❌ AdminFirestore: Failed to %1: ").arg(QLatin1String(what)) + failureText(error);
}

QStringList textsOf(const QVariant& list)
{
    // An absent field is an invalid QVariant, whose toList() is empty, so the result is empty too.
    QStringList texts;
    for (const QVariant& entry : list.toList())
        texts.append(entry.toString());
    return texts;
}

}

AdminFirestoreService::AdminFirestoreService(const CloudFunctionHelper& functions, const DeploymentSettings& deployment)
    : m_functions(functions), m_deployment(deployment)
{
}

QString AdminFirestoreService::primaryOwner() const
{
    return m_deployment.primaryOwnerEmail;
}

AdminList AdminFirestoreService::fallbackList() const
{
    AdminList list;
    // Without a configured owner the list stays empty instead of holding one blank address.
    if (!primaryOwner().isEmpty())
        list.emails = {primaryOwner()};
    list.deployment = m_deployment.operatorEmails;
    list.primaryOwner = primaryOwner();
    return list;
}

QCoro::Task<AdminList> AdminFirestoreService::getAdminEmails() const
{
    // Taken before the call: a call cancelled as the program closes resumes after the service has gone.
    AdminList fallback = fallbackList();
    try {
        const QVariantMap reply = co_await m_functions.call(CloudFunctions::getAdminEmails);
        AdminList list{textsOf(reply.value(QStringLiteral("emails"))), textsOf(reply.value(QStringLiteral("deployment"))),
                       reply.value(QStringLiteral("primaryOwner")).toString()};
        co_return list;
    } catch (const std::exception& error) {
        // A refusal is the expected answer for a caller who isn't an operator, so it is noted as a
        // skip and not as a failure. Both cases end in the fallback.
        if (isPermissionDenied(error))
            qDebug().noquote() << "⏭️ AdminFirestore: Admin email lookup skipped for non-admin user";
        else
            logFailure("get admin emails", error);
    }
    co_return fallback;
}

QCoro::Task<bool> AdminFirestoreService::addAdminEmail(QString email) const
{
    const QVariantMap data{{"email", email}};
    try {
        co_await m_functions.call(CloudFunctions::addAdminEmail, data);
        // Success means the call returned without throwing; the reply itself isn't read.
        co_return true;
    } catch (const std::exception& error) {
        logFailure("add admin", error);
    }
    co_return false;
}

QCoro::Task<bool> AdminFirestoreService::removeAdminEmail(QString email) const
{
    const QVariantMap data{{"email", email}};
    try {
        co_await m_functions.call(CloudFunctions::removeAdminEmail, data);
        co_return true;
    } catch (const std::exception& error) {
        logFailure("remove admin", error);
    }
    // Reached only after a caught failure. False doesn't tell a refusal from a lost call; only the
    // log line does.
    co_return false;
}

QCoro::Task<UsersPage> AdminFirestoreService::getAllUsers(int limit, QString cursor, QString searchQuery) const
{
    QVariantMap data{{"limit", limit}};
    // The first page is asked for by leaving "startAfter" out, not by sending it empty, and the
    // same goes for the search. A limit of 25, no cursor and the search "abc" send just "limit"
    // and "searchQuery".
    if (!cursor.isEmpty())
        data.insert(QStringLiteral("startAfter"), cursor);
    if (!searchQuery.isEmpty())
        data.insert(QStringLiteral("searchQuery"), searchQuery);
    try {
        const QVariantMap reply = co_await m_functions.call(CloudFunctions::getAllUsers, data);
        // A reply without "hasMore" reads as false, which ends the paging in UsersListScreenModel.
        UsersPage page{AdminUser::listFromWire(reply.value(QStringLiteral("users")).toList()),
                       reply.value(QStringLiteral("cursor")).toString(), reply.value(QStringLiteral("hasMore")).toBool()};
        co_return page;
    } catch (const std::exception& error) {
        logFailure("get users", error);
        // The bare throw passes on the same exception object; `throw error` would copy it as a
        // plain std::exception and lose the refusal.
        throw;
    }
}

QCoro::Task<QList<AdminUser>> AdminFirestoreService::getRecentUsers() const
{
    try {
        const QVariantMap reply = co_await m_functions.call(CloudFunctions::getRecentUsers);
        co_return AdminUser::listFromWire(reply.value(QStringLiteral("users")).toList());
    } catch (const std::exception& error) {
        logFailure("get recent users", error);
        // Thrown on because an empty list would read as "no recent accounts".
        throw;
    }
}

QCoro::Task<std::optional<AdminUser>> AdminFirestoreService::getUser(QString storeId) const
{
    const QVariantMap data{{"storeId", storeId}};
    try {
        const QVariantMap reply = co_await m_functions.call(CloudFunctions::getUser, data);
        const QVariant user = reply.value(QStringLiteral("user"));
        // An absent and a null "user" both mean there is no such account. That is an ordinary
        // result, kept apart from a failed read, which throws.
        if (!user.isValid() || user.isNull())
            co_return std::nullopt;
        co_return AdminUser::fromWire(user.toMap());
    } catch (const std::exception& error) {
        logFailure("get user", error);
        throw;
    }
}

QCoro::Task<QList<AdminUser>> AdminFirestoreService::getUsersRegisteredBetween(DayRange range) const
{
    // Both bounds travel as milliseconds since the epoch in UTC. A double holds whole numbers
    // exactly up to 2^53, about 9 × 10^15, and present-day values are near 1.8 × 10^12, so nothing
    // is rounded.
    const QVariantMap data{{"from", double(range.from().toMSecsSinceEpoch())}, {"to", double(range.to().toMSecsSinceEpoch())}};
    try {
        const QVariantMap reply = co_await m_functions.call(CloudFunctions::getUsersRegisteredBetween, data);
        co_return AdminUser::listFromWire(reply.value(QStringLiteral("users")).toList());
    } catch (const std::exception& error) {
        qDebug().noquote() << "AdminFirestore: Failed to get users for dashboard range: " + failureText(error);
        throw;
    }
}

QCoro::Task<AdminStats> AdminFirestoreService::getAdminStats() const
{
    try {
        const QVariantMap reply = co_await m_functions.call(CloudFunctions::getAdminStats);
        // Without "stats" in the reply, fromWire gets an empty map.
        co_return AdminStats::fromWire(reply.value(QStringLiteral("stats")).toMap());
    } catch (const std::exception& error) {
        logFailure("get stats", error);
        throw;
    }
}

QCoro::Task<AdminStats> AdminFirestoreService::recalculateStats() const
{
    try {
        const QVariantMap reply = co_await m_functions.call(CloudFunctions::recalculateStats);
        co_return AdminStats::fromWire(reply.value(QStringLiteral("stats")).toMap());
    } catch (const std::exception& error) {
        logFailure("recalculate stats", error);
        throw;
    }
}

QCoro::Task<bool> AdminFirestoreService::setStoreStatus(QString storeId, QString status) const
{
    // The status goes out as given; UsersListScreenModel sends "active" or "suspended".
    const QVariantMap data{{"storeId", storeId}, {"status", status}};
    try {
        co_await m_functions.call(CloudFunctions::setStoreStatus, data);
        co_return true;
    } catch (const std::exception& error) {
        logFailure("set store status", error);
    }
    co_return false;
}

QCoro::Task<QList<QVariantMap>> AdminFirestoreService::getNotificationHistory() const
{
    // Declared outside the try so the same co_return serves both ways out. It is filled only after
    // the call has returned, so a failed call gives an empty list that a caller can't tell from an
    // empty history.
    QList<QVariantMap> records;
    try {
        const QVariantMap reply = co_await m_functions.call(CloudFunctions::getNotificationHistory);
        for (const QVariant& record : reply.value(QStringLiteral("notifications")).toList())
            records.append(record.toMap());
    } catch (const std::exception& error) {
        qDebug().noquote() << "❌ Failed to get notification history from server: " + failureText(error);
    }
    co_return records;
}

QCoro::Task<QList<std::pair<QString, qint64>>> AdminFirestoreService::getPlatformStats() const
{
    try {
        const QVariantMap reply = co_await m_functions.call(CloudFunctions::getPlatformStats);
        // A list of pairs keeps the order of the reply, which a QMap or QHash keyed by platform
        // would lose.
        QList<std::pair<QString, qint64>> platforms;
        for (const QVariant& entry : reply.value(QStringLiteral("platforms")).toList()) {
            const QVariantMap platform = entry.toMap();
            platforms.append({platform.value(QStringLiteral("platform")).toString(),
                              platform.value(QStringLiteral("count")).toLongLong()});
        }
        co_return platforms;
    } catch (const std::exception& error) {
        logFailure("get platform stats", error);
        throw;
    }
}

QCoro::Task<QVariantMap> AdminFirestoreService::getFeatureUsageStats() const
{
    try {
        const QVariantMap reply = co_await m_functions.call(CloudFunctions::getFeatureUsageStats);
        // The whole reply is the result here; the other reads take one named field out of theirs.
        co_return reply;
    } catch (const std::exception& error) {
        logFailure("get feature usage", error);
        throw;
    }
}

QCoro::Task<QList<QVariantMap>> AdminFirestoreService::getNpsResults() const
{
    try {
        const QVariantMap reply = co_await m_functions.call(CloudFunctions::getNpsResults);
        QList<QVariantMap> results;
        for (const QVariant& entry : reply.value(QStringLiteral("results")).toList()) {
            // A copy of the entry, changed in one field; the rest pass through as received.
            QVariantMap answer = entry.toMap();
            const QVariant completed = answer.value(QStringLiteral("completedAt"));
            answer.insert(QStringLiteral("completedAt"),
                          completed.isNull() || !completed.isValid()
                              ? QVariant()
                              : QVariant(QDateTime::fromMSecsSinceEpoch(qint64(completed.toDouble()))));
            results.append(answer);
        }
        co_return results;
    } catch (const std::exception& error) {
        logFailure("get NPS results", error);
        throw;
    }
}
