#pragma once
#include "features/super_admin/models/admin_user.h"

#include <QCoroTask>
#include <QStringList>
#include <QVariantMap>

class CloudFunctionHelper;
class DeploymentSettings;

// The operator list as the console shows it: the primary owner first.
struct AdminList
{
    QStringList emails;
    QStringList deployment;   // the deployment's addresses: always operators, never removed
    QString primaryOwner;
    // Whose verified address it was read with; empty: read for nobody (the fallback).
    QString reader = {};

    friend bool operator==(const AdminList&, const AdminList&) = default;
};

// One page of the store-account list: the matches, and where the next page starts.
struct UsersPage
{
    QList<AdminUser> users;
    QString cursor;
    bool hasMore = false;
};

// The operator console's reads and writes, every one a call of the local cloud's operator
// functions, which refuse callers who are not operators. Reads that fail pass the failure on
// (after their console line), so a page shows its error rather than zeros or an empty list.
class AdminFirestoreService
{
public:
    AdminFirestoreService(const CloudFunctionHelper& functions, const DeploymentSettings& deployment);

    // The primary owner alone when the list cannot be read (a caller who is not an operator
    // is refused); never fails.
    QCoro::Task<AdminList> getAdminEmails() const;
    // Whether the address was added or removed; never fails.
    QCoro::Task<bool> addAdminEmail(QString email) const;
    QCoro::Task<bool> removeAdminEmail(QString email) const;

    QCoro::Task<UsersPage> getAllUsers(int limit, QString cursor, QString searchQuery) const;
    QCoro::Task<QList<AdminUser>> getRecentUsers() const;
    // None when the account does not exist.
    QCoro::Task<std::optional<AdminUser>> getUser(QString storeId) const;
    QCoro::Task<QList<AdminUser>> getUsersRegisteredBetween(DayRange range) const;
    QCoro::Task<AdminStats> getAdminStats() const;
    // Counts every store account again; only the total is set.
    QCoro::Task<AdminStats> recalculateStats() const;
    // Whether the status was written; never fails.
    QCoro::Task<bool> setStoreStatus(QString storeId, QString status) const;
    // The newest notifications sent to stores; empty when they cannot be read.
    QCoro::Task<QList<QVariantMap>> getNotificationHistory() const;
    // Platform key to store count, in the summary's order.
    QCoro::Task<QList<std::pair<QString, qint64>>> getPlatformStats() const;
    // "billing", "products", "khata": shares between 0 and 1.
    QCoro::Task<QVariantMap> getFeatureUsageStats() const;
    // "userId", "score" and "completedAt" (a local date and time, or none), by score.
    QCoro::Task<QList<QVariantMap>> getNpsResults() const;

    QString primaryOwner() const;
    // The primary owner alone: the list without a read.
    AdminList fallbackList() const;

private:
    const CloudFunctionHelper& m_functions;
    const DeploymentSettings& m_deployment;
};
