/*
 * Fills a cloud's store with generated account documents, writing directly to the store and not
 * through a served function. Writes gather in one request that is committed and emptied whenever
 * it is full or the last account is reached. A count of zero commits nothing.
 */
#pragma once
#include "server/local_cloud.h"
#include "store/document_store_thread.h"
#include "store/remote_store.h"

#include "support/database_test_support.h"

#include <QDateTime>
#include <functional>

// `count` store accounts a minute apart, newest first, "users/store_00001" on, each named by
// `shopName`, committed 500 at a time straight to the store of record.
inline void fillStoreAccounts(LocalCloud& cloud, int count, const std::function<QString(int)>& shopName)
{
    // Read once, so the accounts' ages differ by exact minutes: number 1 is one minute old, number
    // 3 three. The LL below keeps the product from overflowing int for large numbers.
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    CommitRequest request;
    for (int number = 1; number <= count; ++number) {
        const QVariantMap account{
            {"shopName", shopName(number)},
            {"ownerName", QStringLiteral("Owner %1").arg(number)},
            {"email", QStringLiteral("owner%1@stores.example").arg(number)},
            {"phone", QStringLiteral("9845%1").arg(number, 6, 10, QLatin1Char('0'))},
            {"createdAt", QVariant::fromValue(Timestamp::fromMilliseconds(now - 60000LL * number))},
            {"status", QStringLiteral("active")},
            {"activity", QVariantMap{{"lastActiveAt", QVariant::fromValue(Timestamp::fromMilliseconds(now))},
                                     {"appVersion", QStringLiteral("1.4.2")},
                                     {"platform", QStringLiteral("android")}}}};
        request.writes.append(WriteOperation::set(QStringLiteral("users/store_%1").arg(number, 5, 10, QLatin1Char('0')),
                                                  account, {}));
        // With 1200 accounts this commits 500, 500 and then the remaining 200.
        if (request.writes.size() == 500 || number == count) {
            awaitTask(cloud.store()->commit(request));
            request = {};
        }
    }
}
