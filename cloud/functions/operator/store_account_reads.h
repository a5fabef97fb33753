#pragma once
#include "core/data/db/timestamp.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

class RemoteStore;
struct StoredDocument;

// What the operator console reads of the store accounts ("users", one document per store) and
// the platform summary "app_config/stats", on the store of record with server authority.
// Accounts go out in their wire form: the fields the console shows, timestamps in milliseconds.
namespace StoreAccountReads {

QJsonObject wire(const StoredDocument& account);
// A stored value as JSON: timestamps in milliseconds, maps and lists all the way down.
QJsonValue jsonOf(const QVariant& value);

struct Page
{
    QJsonArray users;
    QString cursor;   // the id of the last account read; empty when none was
    bool hasMore = false;
};

// Newest registration first, after the account `startAfter` when given: reads on until
// `limit` accounts match the search (shop name, e-mail or owner name containing it in any
// case, or the phone containing it as stored) or the end is reached.
QCoro::Task<Page> search(RemoteStore& store, int limit, QString startAfter, QString searchQuery);
QCoro::Task<QJsonArray> newest(RemoteStore& store, int limit);
// Registered at or after `from` and before `to`, newest first.
QCoro::Task<QJsonArray> registeredBetween(RemoteStore& store, Timestamp from, Timestamp to);

// The summary's total (recounted when it says none) and the five live counts.
QCoro::Task<QJsonObject> stats(RemoteStore& store, Timestamp now);
// Counts every account again and merges the summary; gives the total.
QCoro::Task<qint64> recount(RemoteStore& store, Timestamp now);
// The summary's platform counts of at least 1, or "unknown" with 0.
QCoro::Task<QJsonArray> platforms(RemoteStore& store);
// The measured shares of the stores: "billing", "products", "khata".
QCoro::Task<QJsonObject> featureShares(RemoteStore& store);
QCoro::Task<QJsonArray> npsAnswers(RemoteStore& store);
QCoro::Task<QJsonArray> newestNotifications(RemoteStore& store, int limit);

// Sets the status on the account and on its store-list entries in one commit; gives the number
// of documents written. Refuses an id without an account with NOT_FOUND.
QCoro::Task<int> setStatus(RemoteStore& store, QString storeId, QString status);

}
