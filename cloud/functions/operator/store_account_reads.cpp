/*
 * Answers the console's questions about store accounts by querying the store and turning documents
 * into JSON, and changes an account's status. Account lists are built from one newest-first query
 * and pass through wire(), which picks fields, while notifications pass whole through jsonOf().
 * Figures come from two sources: stats() counts recent activity live, but the total, the platform
 * counts and the feature shares come from a summary document that recount() writes. stats() calls
 * recount() itself when the summary gives no total; platforms() and featureShares() only read what
 * is there. Nothing is kept in memory between calls.
 */
#include "functions/operator/store_account_reads.h"
#include "functions/function_error.h"
#include "store/remote_store.h"

#include "core/data/db/field_transform.h"
#include "core/data/db/snapshots.h"

#include <QDateTime>
#include <QDebug>
#include <QJsonValue>

namespace StoreAccountReads {

namespace {

const QString summaryPath = QStringLiteral("app_config/stats");

QVariant summaryWriteTime()
{
    return QVariant::fromValue(FieldTransform{FieldTransform::Kind::ServerTimestamp, {}});
}

bool isTimestamp(const QVariant& value)
{
    return value.metaType() == QMetaType::fromType<Timestamp>();
}

}

// Goes down through maps and lists by calling itself. Timestamps are tested first because the
// closing fromVariant() knows only Qt's own types; bytes become Base64 text, as JSON has no binary
// value.
QJsonValue jsonOf(const QVariant& value)
{
    if (isTimestamp(value))
        return double(value.value<Timestamp>().millisecondsSinceEpoch());
    if (value.metaType() == QMetaType::fromType<QVariantMap>()) {
        QJsonObject object;
        const QVariantMap map = value.toMap();
        for (auto it = map.begin(); it != map.end(); ++it)
            object.insert(it.key(), jsonOf(it.value()));
        return object;
    }
    if (value.metaType() == QMetaType::fromType<QVariantList>()) {
        QJsonArray array;
        for (const QVariant& entry : value.toList())
            array.append(jsonOf(entry));
        return array;
    }
    if (value.metaType() == QMetaType::fromType<QByteArray>())
        return QString::fromLatin1(value.toByteArray().toBase64());
    return QJsonValue::fromVariant(value);
}

namespace {

QString lastSegment(const QString& path)
{
    return path.section(QLatin1Char('/'), -1);
}

// The fallback stands in for a missing field or one of another type. A stored empty string is
// returned as it is.
QString textOf(const QVariantMap& data, const char* key, const QString& absent = {})
{
    const QVariant value = data.value(QLatin1String(key));
    return value.metaType() == QMetaType::fromType<QString>() ? value.toString() : absent;
}

// Accounts without a shop or owner name are matched by the placeholder text, so the query "unkn"
// finds them. The phone is compared with the query as typed, not with the lower-cased needle.
bool matches(const QVariantMap& data, const QString& query)
{
    if (query.isEmpty())
        return true;
    const QString needle = query.toLower();
    return textOf(data, "shopName", QStringLiteral("Unknown Shop")).toLower().contains(needle)
        || textOf(data, "email").toLower().contains(needle)
        || textOf(data, "ownerName", QStringLiteral("Unknown")).toLower().contains(needle)
        || textOf(data, "phone").contains(query);
}

QuerySpec newestFirst()
{
    QuerySpec spec;
    spec.path = QStringLiteral("users");
    spec.orderings = {FieldOrdering{FieldPath(QStringLiteral("createdAt")), true}};
    return spec;
}

// Wraps a stored document as the snapshot that a query's startAfter takes. The reference gets a
// null first argument and the path; the field values come from the document itself.
std::shared_ptr<const DocumentSnapshot> cursorOf(const StoredDocument& document)
{
    return std::make_shared<const DocumentSnapshot>(DocumentReference(nullptr, document.path), document.data);
}

QJsonArray wireAll(const QList<StoredDocument>& documents)
{
    QJsonArray users;
    for (const StoredDocument& document : documents)
        users.append(wire(document));
    return users;
}

// The field and time are taken by value, so the coroutine's frame keeps its own copies while it
// waits. The bound is inclusive.
QCoro::Task<qint64> countSince(RemoteStore& store, QString field, Timestamp since)
{
    QuerySpec spec;
    spec.path = QStringLiteral("users");
    spec.filters = {FieldFilter{FieldPath(field), FilterOperator::IsGreaterThanOrEqualTo, QVariant::fromValue(since)}};
    const qint64 counted = co_await store.count(spec);
    co_return counted;
}

// Whether a store's collection holds a document (matching the filter): one limit-1 read.
QCoro::Task<bool> holdsAny(RemoteStore& store, QString path, std::optional<FieldFilter> filter)
{
    QuerySpec spec;
    spec.path = path;
    if (filter)
        spec.filters = {*filter};
    spec.limit = 1;
    const QList<StoredDocument> found = co_await store.runQuery(spec);
    co_return !found.isEmpty();
}

// The day starts in the time zone of the running process. Where a clock change skips midnight,
// startOfDay() gives the first moment that exists on that date.
Timestamp localMidnight(const QDate& date)
{
    return Timestamp::fromDateTime(date.startOfDay());
}

}

// Fields that are missing or of another type are left out rather than sent as null. "activity" is
// the exception: it is always present, and is an empty object when nothing usable was reported.
QJsonObject wire(const StoredDocument& account)
{
    QJsonObject user{{"id", lastSegment(account.path)}};
    for (const char* key : {"email", "shopName", "ownerName", "phone", "address", "gstNumber", "status"}) {
        const QVariant value = account.data.value(QLatin1String(key));
        if (value.metaType() == QMetaType::fromType<QString>())
            user.insert(QLatin1String(key), value.toString());
    }
    const QVariant created = account.data.value(QStringLiteral("createdAt"));
    if (isTimestamp(created))
        user.insert(QStringLiteral("createdAt"), jsonOf(created));
    const QVariantMap activity = account.data.value(QStringLiteral("activity")).toMap();
    QJsonObject reported;
    if (isTimestamp(activity.value(QStringLiteral("lastActiveAt"))))
        reported.insert(QStringLiteral("lastActiveAt"), jsonOf(activity.value(QStringLiteral("lastActiveAt"))));
    for (const char* key : {"appVersion", "platform"}) {
        const QVariant value = activity.value(QLatin1String(key));
        if (value.metaType() == QMetaType::fromType<QString>())
            reported.insert(QLatin1String(key), value.toString());
    }
    user.insert(QStringLiteral("activity"), reported);
    return user;
}

QCoro::Task<Page> search(RemoteStore& store, int limit, QString startAfter, QString searchQuery)
{
    QuerySpec spec = newestFirst();
    spec.limit = limit;
    if (!startAfter.isEmpty()) {
        // The account is read in full because the query's cursor needs its data as well as its
        // path. If it was removed since the last page, the search is refused.
        const std::optional<StoredDocument> cursor = co_await store.getDocument(QStringLiteral("users/") + startAfter);
        if (!cursor)
            throw FunctionError(QStringLiteral("INVALID_ARGUMENT"), QStringLiteral("The page's cursor is gone."));
        spec.startAfter = cursorOf(*cursor);
    }
    Page page;
    page.hasMore = true;
    while (page.hasMore) {
        const QList<StoredDocument> read = co_await store.runQuery(spec);
        for (qsizetype i = 0; i < read.size(); ++i) {
            const StoredDocument& account = read.at(i);
            // Moves on with every account looked at, matching or not, so the next page starts
            // after the last one examined and repeats none of them.
            page.cursor = lastSegment(account.path);
            if (matches(account.data, searchQuery))
                page.users.append(wire(account));
            // The page is full, perhaps in the middle of a batch. With limit 3 and three accounts
            // read, a third match at i = 0 leaves two unread, so there is more. At i = 2 none are
            // left, but the batch was full (3 == 3), which also counts as more.
            if (page.users.size() == limit) {
                page.hasMore = i + 1 < read.size() || read.size() == limit;
                co_return Page(page);
            }
        }
        // A batch shorter than the limit means the end was reached and stops the loop. A full one
        // may happen to be the last, so hasMore can be true although the next page turns out
        // empty.
        page.hasMore = read.size() == limit;
        if (!read.isEmpty())
            spec.startAfter = cursorOf(read.last());
    }
    co_return Page(page);
}

QCoro::Task<QJsonArray> newest(RemoteStore& store, int limit)
{
    QuerySpec spec = newestFirst();
    spec.limit = limit;
    const QList<StoredDocument> read = co_await store.runQuery(spec);
    co_return wireAll(read);
}

// The range is half-open, so an account registered exactly at the boundary of two adjoining ranges
// appears in the later one only. No limit is set on the query.
QCoro::Task<QJsonArray> registeredBetween(RemoteStore& store, Timestamp from, Timestamp to)
{
    QuerySpec spec = newestFirst();
    spec.filters = {FieldFilter{FieldPath(QStringLiteral("createdAt")), FilterOperator::IsGreaterThanOrEqualTo,
                                QVariant::fromValue(from)},
                    FieldFilter{FieldPath(QStringLiteral("createdAt")), FilterOperator::IsLessThan, QVariant::fromValue(to)}};
    const QList<StoredDocument> read = co_await store.runQuery(spec);
    co_return wireAll(read);
}

QCoro::Task<QJsonObject> stats(RemoteStore& store, Timestamp now)
{
    const QDateTime local = now.toDateTime();
    // "Today" starts at local midnight, while the other two bounds roll back from this moment:
    // 604800000 ms is 7 days of 24 hours and 2592000000 ms is 30. At 10:00 on a Wednesday the week
    // therefore reaches back to 10:00 UTC-equivalent time 168 hours earlier, not to a calendar
    // week's start.
    const Timestamp today = localMidnight(local.date());
    const Timestamp weekAgo = Timestamp::fromMilliseconds(now.millisecondsSinceEpoch() - 604800000LL);
    const Timestamp monthAgo = Timestamp::fromMilliseconds(now.millisecondsSinceEpoch() - 2592000000LL);
    const std::optional<StoredDocument> summary = co_await store.getDocument(summaryPath);
    qint64 total = summary ? summary->data.value(QStringLiteral("totalUsers")).toLongLong() : 0;
    // A missing summary, a missing field and a stored 0 all arrive here as 0 and lead to a full
    // recount, which also writes the summary for later calls.
    if (total == 0)
        total = co_await recount(store, now);
    const qint64 activeToday = co_await countSince(store, QStringLiteral("activity.lastActiveAt"), today);
    const qint64 activeThisWeek = co_await countSince(store, QStringLiteral("activity.lastActiveAt"), weekAgo);
    const qint64 activeThisMonth = co_await countSince(store, QStringLiteral("activity.lastActiveAt"), monthAgo);
    const qint64 newToday = co_await countSince(store, QStringLiteral("createdAt"), today);
    const qint64 newThisWeek = co_await countSince(store, QStringLiteral("createdAt"), weekAgo);
    co_return QJsonObject{{"totalUsers", total},          {"activeToday", activeToday},
                          {"activeThisWeek", activeThisWeek}, {"activeThisMonth", activeThisMonth},
                          {"newToday", newToday},           {"newThisWeek", newThisWeek}};
}

// Reads all accounts and then makes up to three limit-1 queries for each, one after another, so
// the cost grows with the number of accounts.
QCoro::Task<qint64> recount(RemoteStore& store, Timestamp now)
{
    QuerySpec all;
    all.path = QStringLiteral("users");
    const QList<StoredDocument> accounts = co_await store.runQuery(all);
    const QDate today = now.toDateTime().date();
    const Timestamp monthStart = localMidnight(QDate(today.year(), today.month(), 1));
    QVariantMap platformCounts;
    qint64 billing = 0, products = 0, khata = 0;
    for (const StoredDocument& account : accounts) {
        QString platform = account.data.value(QStringLiteral("activity")).toMap().value(QStringLiteral("platform")).toString();
        // Lower-casing puts "Android" and "android" under one key; accounts that report no
        // platform are gathered under "unknown".
        platform = platform.isEmpty() ? QStringLiteral("unknown") : platform.toLower();
        platformCounts.insert(platform, platformCounts.value(platform).toLongLong() + 1);
        const QString root = account.path;
        // Only bills are tied to the current month: on 17 March a store counts as billing if it
        // has a bill created since 1 March, 00:00 local time. Products and customers count
        // whatever their age.
        const FieldFilter thisMonth{FieldPath(QStringLiteral("createdAt")), FilterOperator::IsGreaterThanOrEqualTo,
                                    QVariant::fromValue(monthStart)};
        const bool billed = co_await holdsAny(store, root + QStringLiteral("/bills"), thisMonth);
        if (billed)
            ++billing;
        const bool listsProducts = co_await holdsAny(store, root + QStringLiteral("/products"), std::nullopt);
        if (listsProducts)
            ++products;
        const bool keepsKhata = co_await holdsAny(store, root + QStringLiteral("/customers"), std::nullopt);
        if (keepsKhata)
            ++khata;


    }
    const qint64 total = accounts.size();
    const QVariantMap features{{"billing", billing}, {"products", products}, {"khata", khata}};
    CommitRequest request;
    // Merged, so other fields of the summary document survive. The total and the feature counts go
    // out in one commit, which keeps the shares in featureShares() based on the same count.
    request.writes = {WriteOperation::set(summaryPath,
                                          {{"totalUsers", total},
                                           {"platformCounts", platformCounts},
                                           {"featureUsageCounts", features},
                                           {"updatedAt", summaryWriteTime()},
                                           {"recalculatedAt", summaryWriteTime()}},
                                          SetOptions::merged())};
    co_await store.commit(request);
    qDebug().noquote() << QStringLiteral("✅ AdminFirestore: Recalculated stats — %1 users").arg(total);
    co_return total;
}

QCoro::Task<QJsonArray> platforms(RemoteStore& store)
{
    const std::optional<StoredDocument> summary = co_await store.getDocument(summaryPath);
    QJsonArray counted;
    if (summary) {
        const QVariantMap counts = summary->data.value(QStringLiteral("platformCounts")).toMap();
        for (auto it = counts.begin(); it != counts.end(); ++it) {
            // Read as a double so that whole and fractional stored numbers both work; the fraction
            // is cut, so 0.9 becomes 0 and is dropped.
            const qint64 count = qint64(it.value().toDouble());
            if (count >= 1)
                counted.append(QJsonObject{{"platform", it.key()}, {"count", count}});
        }
    }
    if (counted.isEmpty())
        counted.append(QJsonObject{{"platform", "unknown"}, {"count", 0}});
    co_return counted;
}

QCoro::Task<QJsonObject> featureShares(RemoteStore& store)
{
    const std::optional<StoredDocument> summary = co_await store.getDocument(summaryPath);
    QJsonObject shares{{"billing", 0.0}, {"products", 0.0}, {"khata", 0.0}};
    if (!summary)
        co_return shares;
    // Shares of the stores counted at the last recount; without a count there is nothing to share.
    const double total = summary->data.value(QStringLiteral("totalUsers")).toDouble();
    if (total <= 0)
        co_return shares;
    const QVariantMap counts = summary->data.value(QStringLiteral("featureUsageCounts")).toMap();
    // With 40 accounts of which 10 are billing, "billing" becomes 10 / 40 = 0.25. A missing count
    // gives 0.
    for (const char* key : {"billing", "products", "khata"})
        shares.insert(QLatin1String(key), counts.value(QLatin1String(key)).toDouble() / total);
    co_return shares;
}

QCoro::Task<QJsonArray> npsAnswers(RemoteStore& store)
{
    QuerySpec spec;
    spec.path = QStringLiteral("surveys");
    // Asks all collections named "surveys", whatever document they sit under, so one query covers
    // every account.
    spec.group = true;
    spec.filters = {FieldFilter{FieldPath(QStringLiteral("score")), FilterOperator::IsGreaterThanOrEqualTo, 0}};
    spec.orderings = {FieldOrdering{FieldPath(QStringLiteral("score")), false}};
    const QList<StoredDocument> read = co_await store.runQuery(spec);
    QJsonArray answers;
    for (const StoredDocument& survey : read) {
        const QVariant score = survey.data.value(QStringLiteral("score"));
        if (!score.isValid() || score.isNull())
            continue;
        const QStringList segments = survey.path.split(QLatin1Char('/'));
        // The account id is the third segment from the end: "users/abc/surveys/s1" splits into
        // four, and index 4 - 3 = 1 gives "abc". A shorter path has no owning document and gives
        // an empty id.
        QJsonObject answer{{"userId", segments.size() >= 4 ? segments.at(segments.size() - 3) : QString()},
                           {"score", qint64(score.toDouble())}};
        const QVariant completed = survey.data.value(QStringLiteral("lastCompletedAt"));
        answer.insert(QStringLiteral("completedAt"), isTimestamp(completed) ? jsonOf(completed) : QJsonValue());
        answers.append(answer);
    }
    co_return answers;
}

QCoro::Task<QJsonArray> newestNotifications(RemoteStore& store, int limit)
{
    QuerySpec spec;
    spec.path = QStringLiteral("notifications");
    spec.orderings = {FieldOrdering{FieldPath(QStringLiteral("createdAt")), true}};
    spec.limit = limit;
    const QList<StoredDocument> read = co_await store.runQuery(spec);
    QJsonArray records;
    for (const StoredDocument& record : read) {
        QJsonObject fields = jsonOf(record.data).toObject();
        // Inserted after the fields were converted, so the document's own id replaces any stored
        // field called "id".
        fields.insert(QStringLiteral("id"), lastSegment(record.path));
        records.append(fields);
    }
    co_return records;
}

QCoro::Task<int> setStatus(RemoteStore& store, QString storeId, QString status)
{
    const QString accountPath = QStringLiteral("users/") + storeId;
    const std::optional<StoredDocument> account = co_await store.getDocument(accountPath);
    if (!account)
        throw FunctionError(QStringLiteral("NOT_FOUND"), QStringLiteral("No store account %1.").arg(storeId));
    // The owner becomes a path segment below. An empty value or one with a slash would change the
    // path's depth, so the store's id is used instead.
    QString owner = account->data.value(QStringLiteral("ownerUid")).toString().trimmed();
    if (owner.isEmpty() || owner.contains(QLatin1Char('/')))
        owner = storeId;
    const QVariantMap change{{"status", status}};
    CommitRequest request;
    request.writes = {WriteOperation::set(accountPath, change, SetOptions::merged()),
                      WriteOperation::set(QStringLiteral("user_hotels/%1/hotels/%2").arg(owner, storeId), change,
                                          SetOptions::merged())};
    // When the owner differs, the entry under the store's own id is updated too. Store "s1" owned
    // by "u1" gives three writes: the account, "s1" under "u1" and "s1" under "s1". Without a
    // separate owner the last two would be the same path, so only two are made.
    if (owner != storeId)
        request.writes.append(WriteOperation::set(QStringLiteral("user_hotels/%1/hotels/%1").arg(storeId), change,
                                                  SetOptions::merged()));
    // Not applied over an account removed since the read.
    request.preconditions = {CommitPrecondition{accountPath, account->version}};
    co_await store.commit(request);
    co_return int(request.writes.size());
}

}
