/*
 * Answers the operator's monitoring calls: it reads logs and measurements, has the domain's
 * ErrorGroups and DiagnosticFigures turn them into figures, and replies with JSON. Most reads are
 * built by query(), given an order where one matters, and passed through read(), which reduces
 * stored documents to id and data for the domain code. The other calls write: they mark errors
 * resolved, delete old logs, or seed usage records for accounts that have none. Times come from
 * the clock handed in, so the windows follow that clock and not the machine's.
 */
#include "functions/operator/monitoring_functions.h"
#include "functions/auth/function_input.h"
#include "functions/function_error.h"
#include "functions/operator/operator_list.h"
#include "store/remote_store.h"

#include "core/utils/clock.h"
#include "domain/monitoring/diagnostic_figures.h"
#include "domain/monitoring/error_groups.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonObject>
#include <QSet>

namespace MonitoringFunctions {

namespace {

const QString errorLogs = QStringLiteral("error_logs");

QVariant at(const Timestamp& moment)
{
    return QVariant::fromValue(moment);
}

FieldFilter where(const char* field, FilterOperator op, QVariant operand)
{
    return FieldFilter{FieldPath(QString::fromLatin1(field)), op, std::move(operand)};
}

// Without a limit the query covers every match, which the day counts and the usage seeding rely
// on.
QuerySpec query(const QString& collection, QList<FieldFilter> filters, std::optional<int> limit = std::nullopt)
{
    QuerySpec spec;
    spec.path = collection;
    spec.filters = std::move(filters);
    spec.limit = limit;
    return spec;
}

// Ordered by the time its range is on, a query is served by the store's index of that field: it
// reads the entries of its window, not the whole log.
QuerySpec inTimeOrder(QuerySpec spec)
{
    // False means ascending. Together with a limit this keeps the earliest entries of the window
    // and drops the latest.
    spec.orderings = {FieldOrdering{FieldPath(QStringLiteral("timestamp")), false}};
    return spec;
}

QString idOf(const StoredDocument& document)
{
    // The last path segment, so "error_logs/abc" gives "abc".
    return document.path.section(QLatin1Char('/'), -1);
}

QList<MonitoringDocument> documentsOf(const QList<StoredDocument>& stored)
{
    QList<MonitoringDocument> documents;
    for (const StoredDocument& document : stored)
        documents.append({idOf(document), document.data});
    return documents;
}

QCoro::Task<QList<MonitoringDocument>> read(RemoteStore& store, QuerySpec spec)
{
    const QList<StoredDocument> stored = co_await store.runQuery(std::move(spec));
    co_return documentsOf(stored);
}

Timestamp dayAgo(const Clock& clock)
{
    // Worked out in whole microseconds, the unit both the clock and the window length use.
    return Timestamp::fromMicroseconds(clock.now().microsecondsSinceEpoch() - DiagnosticFigures::windowMicros);
}

QCoro::Task<QList<MonitoringDocument>> lastDay(RemoteStore& store, const Clock& clock, QString collection, int limit,
                                                 QList<FieldFilter> more = {})
{
    // Strictly greater, so an entry exactly one window old is left out. The filters in "more"
    // narrow the query itself, so the limit is spent only on entries that match them too.
    QList<FieldFilter> filters{where("timestamp", FilterOperator::IsGreaterThan, at(dayAgo(clock)))};
    filters += more;
    co_return co_await read(store, inTimeOrder(query(collection, filters, limit)));
}

QString errorPath(const QString& id)
{
    return errorLogs + QLatin1Char('/') + id;
}

QVariantMap resolvedFlag()
{
    return {{QStringLiteral("resolved"), true}};
}

QJsonValue summaryReply(const QVariantMap& summary)
{
    return QJsonObject{{"summary", MonitoringWire::toJson(summary)}};
}

// A missing "ids", or one that is not an array, gives an empty list, and the caller must judge
// that. One bad id refuses the whole call, since skipping it would hide a mistake. Repeats are
// folded: "a", "a", "b" becomes "a", "b", so each entry is written and counted once.
QStringList idsOf(const QJsonValue& data)
{
    QStringList ids;
    for (const QJsonValue& id : data.toObject().value(QLatin1String("ids")).toArray()) {
        if (!id.isString() || !FunctionInput::isDocumentId(id.toString()))
            throw FunctionError(QStringLiteral("INVALID_ARGUMENT"), QStringLiteral("An entry id is not valid."));
        if (!ids.contains(id.toString()))
            ids.append(id.toString());
    }
    return ids;
}

}

QCoro::Task<QJsonValue> readGroups(RemoteStore& store, const Clock& clock)
{
    // No time filter: the groups are made from the newest entries however old they are, and the
    // descending order makes the limit cut off the oldest.
    QuerySpec newest = query(errorLogs, {}, ErrorGroups::newestEntries);
    newest.orderings = {FieldOrdering{FieldPath(QStringLiteral("timestamp")), true}};
    const QList<MonitoringDocument> entries = co_await read(store, newest);
    const QJsonObject reply{{"groups", ErrorGroups::toWire(ErrorGroups::group(entries, clock))}};
    co_return reply;
}

// One count per day, so a busy month is counted whole.
QCoro::Task<QJsonValue> readDays(RemoteStore& store, const Clock& clock)
{
    const QList<ErrorGroups::DayWindow> windows = ErrorGroups::windows(clock.now());
    QList<qint64> counts;
    for (const ErrorGroups::DayWindow& window : windows) {
        // A window that starts at the cut-off leaves out that exact moment, while the others
        // include their start. The end is excluded in each, so where one window ends as the next
        // begins, an entry at that moment counts once, in the later one.
        const FilterOperator start =
            window.fromCutOff ? FilterOperator::IsGreaterThan : FilterOperator::IsGreaterThanOrEqualTo;
        QuerySpec day = inTimeOrder(query(errorLogs, {where("timestamp", start, at(window.from)),
                                                      where("timestamp", FilterOperator::IsLessThan, at(window.until))}));
        // The store counts, so no entries are fetched. The counts are appended in the order of the
        // windows, because daily() receives the two as separate lists.
        counts.append(co_await store.count(std::move(day)));
    }
    const QJsonObject reply{{"days", ErrorGroups::toWire(ErrorGroups::daily(windows, counts))}};
    co_return reply;
}

QCoro::Task<QJsonValue> readHealth(RemoteStore& store, const Clock& clock)
{
    const QList<MonitoringDocument> starts =
        co_await lastDay(store, clock, QStringLiteral("app_health"), DiagnosticFigures::healthReadLimit);
    // Only the number of entries is used, and the read limit caps it: a day with more errors than
    // that shows the limit.
    const QList<MonitoringDocument> errors = co_await lastDay(store, clock, errorLogs, DiagnosticFigures::healthReadLimit);
    co_return summaryReply(DiagnosticFigures::health(starts, errors.size()));
}

QCoro::Task<QJsonValue> groupedErrors(FunctionCall, FunctionAuthority& authority)
{
    co_return co_await readGroups(authority.store, authority.clock);
}

QCoro::Task<QJsonValue> dailyErrorCounts(FunctionCall, FunctionAuthority& authority)
{
    co_return co_await readDays(authority.store, authority.clock);
}

QCoro::Task<QJsonValue> healthSummary(FunctionCall, FunctionAuthority& authority)
{
    co_return co_await readHealth(authority.store, authority.clock);
}

QCoro::Task<QJsonValue> resolveOne(FunctionCall call, FunctionAuthority& authority)
{
    const QString id = FunctionInput::documentId(call.data.toObject(), "id");
    // The read is there to tell a missing entry from a present one. An entry already resolved is
    // written again and still answers 1.
    const std::optional<StoredDocument> entry = co_await authority.store.getDocument(errorPath(id));
    if (!entry)
        throw FunctionError(QStringLiteral("NOT_FOUND"), QStringLiteral("The error entry no longer exists."));
    CommitRequest request;
    request.writes = {WriteOperation::update(errorPath(id), resolvedFlag())};
    co_await authority.store.commit(std::move(request));
    const QJsonObject reply{{"resolved", 1}};
    co_return reply;
}

QCoro::Task<QJsonValue> resolveGroup(FunctionCall call, FunctionAuthority& authority)
{
    const QString hash = FunctionInput::text(call.data, "errorHash");
    QStringList ids;
    // A hash wins over ids: when both are sent, the ids are not looked at.
    if (!hash.isEmpty()) {
        // Only unresolved entries are asked for, at most resolveLimit of them. A larger group is
        // resolved in part, and a further call takes the next ones because those already marked no
        // longer match.
        QuerySpec ofHash = query(
            errorLogs, {where("errorHash", FilterOperator::IsEqualTo, hash), where("resolved", FilterOperator::IsEqualTo, false)},
            ErrorGroups::resolveLimit);
        const QList<StoredDocument> unresolved = co_await authority.store.runQuery(std::move(ofHash));
        for (const StoredDocument& document : unresolved)
            ids.append(idOf(document));
    } else {
        ids = idsOf(call.data);
        if (ids.isEmpty())
            throw FunctionError(QStringLiteral("INVALID_ARGUMENT"), QStringLiteral("A group needs its hash or its ids."));
        // Counted after repeats are folded and before the store is read, so an oversized request
        // costs no reads.
        if (ids.size() > ErrorGroups::resolveLimit)
            throw FunctionError(QStringLiteral("INVALID_ARGUMENT"), QStringLiteral("Too many entries at once."));
        QStringList paths;
        for (const QString& id : ids)
            paths.append(errorPath(id));
        const QList<std::optional<StoredDocument>> found = co_await authority.store.getDocuments(paths);
        // The list is rebuilt from what was found, which keeps missing entries from reaching the
        // update and resolved ones from being counted again. Of five ids with one missing and one
        // resolved, three remain and the reply is 3. An entry without a "resolved" field counts as
        // unresolved here.
        ids.clear();
        for (const std::optional<StoredDocument>& document : found) {
            if (document && !document->data.value(QStringLiteral("resolved")).toBool())
                ids.append(idOf(*document));
        }
    }
    // With nothing left to mark, no commit is sent and the reply is 0; this is not an error.
    if (!ids.isEmpty()) {
        CommitRequest request;
        for (const QString& id : ids)
            request.writes.append(WriteOperation::update(errorPath(id), resolvedFlag()));
        co_await authority.store.commit(std::move(request));
    }
    const QJsonObject reply{{"resolved", int(ids.size())}};
    co_return reply;
}

QCoro::Task<QJsonValue> deleteOldLogs(FunctionCall, FunctionAuthority& authority)
{
    // Taken once, so the boundary stays put while the pages are worked through.
    const Timestamp cut = ErrorGroups::cutOff(authority.clock.now());
    const QuerySpec old =
        query(errorLogs, {where("timestamp", FilterOperator::IsLessThan, at(cut))}, ErrorGroups::deletePage);
    int total = 0;
    // The same query is run each time without a cursor: the entries it returned are gone after the
    // commit, so the next run yields the following ones. The commit must therefore finish before
    // the next read, or the same page would come back.
    for (;;) {
        const QList<StoredDocument> page = co_await authority.store.runQuery(old);
        if (page.isEmpty())
            break;
        CommitRequest request;
        for (const StoredDocument& document : page)
            request.writes.append(WriteOperation::remove(document.path));
        co_await authority.store.commit(std::move(request));
        // Added only after the page's commit succeeded. If a later page fails, the call throws and
        // replies with no total, but the pages already committed stay deleted.
        total += int(page.size());
        // A page that is not full was the last, which saves one query. With two full pages and
        // three entries over, the third page ends the loop; with exactly two full pages, a third
        // query comes back empty and the check above ends it.
        if (page.size() != ErrorGroups::deletePage)
            break;
    }
    const QJsonObject reply{{"deleted", total}};
    co_return reply;
}

QCoro::Task<QJsonValue> crashFreeStats(FunctionCall, FunctionAuthority& authority)
{
    const QList<MonitoringDocument> starts = co_await lastDay(authority.store, authority.clock, QStringLiteral("app_health"),
                                                              DiagnosticFigures::performanceReadLimit);
    // Filtered in the query rather than afterwards, so that less serious errors do not use up the
    // read limit.
    QList<FieldFilter> critical{where("severity", FilterOperator::IsEqualTo, QStringLiteral("critical"))};
    const QList<MonitoringDocument> crashes = co_await lastDay(authority.store, authority.clock, errorLogs,
                                                               DiagnosticFigures::performanceReadLimit, std::move(critical));
    const QJsonObject reply{{"stats", MonitoringWire::toJson(DiagnosticFigures::crashFree(starts, crashes))}};
    co_return reply;
}

QCoro::Task<QJsonValue> screenPerformance(FunctionCall, FunctionAuthority& authority)
{
    // Limited like the other daily reads, so a very busy day is summed up from its earliest
    // measurements.
    const QList<MonitoringDocument> measured = co_await lastDay(
        authority.store, authority.clock, QStringLiteral("screen_performance"), DiagnosticFigures::performanceReadLimit);
    co_return summaryReply(DiagnosticFigures::screens(measured));
}

QCoro::Task<QJsonValue> networkHealth(FunctionCall, FunctionAuthority& authority)
{
    const QList<MonitoringDocument> calls = co_await lastDay(authority.store, authority.clock, QStringLiteral("network_metrics"),
                                                             DiagnosticFigures::performanceReadLimit);
    co_return summaryReply(DiagnosticFigures::network(calls));
}

QCoro::Task<QJsonValue> usageSummary(FunctionCall, FunctionAuthority& authority)
{
    QuerySpec costliest = query(QStringLiteral("user_usage"), {}, DiagnosticFigures::usageReadLimit);
    // Highest cost first, so when there are more records than the limit, the cheapest are the ones
    // missing from the summary.
    costliest.orderings = {FieldOrdering{FieldPath(QStringLiteral("estimatedCost")), true}};
    const QList<MonitoringDocument> records = co_await read(authority.store, costliest);
    co_return summaryReply(DiagnosticFigures::usageSummary(DiagnosticFigures::usage(records)));
}

QCoro::Task<QJsonValue> seedUserUsage(FunctionCall, FunctionAuthority& authority, const OperatorList& operators)
{
    // Both collections are read whole, because an account cut off by a limit would look as if it
    // needed no record.
    QuerySpec allAccounts = query(QStringLiteral("users"), {});
    QuerySpec allRecords = query(QStringLiteral("user_usage"), {});
    const QList<StoredDocument> accounts = co_await authority.store.runQuery(std::move(allAccounts));
    const QList<StoredDocument> records = co_await authority.store.runQuery(std::move(allRecords));
    // A usage record carries the id of its account, so comparing ids is enough to find the
    // accounts without one.
    QSet<QString> recorded;
    for (const StoredDocument& record : records)
        recorded.insert(idOf(record));
    const std::optional<StoredDocument> list = co_await authority.store.getDocument(OperatorList::documentPath);
    // Without a stored list only the deployment's own operators are recognised below.
    const QStringList stored = list ? OperatorList::emailsOf(list->data) : QStringList();
    QStringList paths;
    QList<QVariantMap> zeros;
    for (const StoredDocument& account : accounts) {
        const QString id = idOf(account);
        if (recorded.contains(id))
            continue;
        UserUsage zero;
        zero.userId = id;
        const QString email = OperatorList::normalised(account.data.value(QStringLiteral("email")).toString());
        if (!email.isEmpty())
            zero.email = email;
        // An address in either list makes the account an operator. The empty address is ruled out
        // first, so an account without one cannot match.
        zero.isAdmin = !email.isEmpty() && (operators.isDeployment(email) || stored.contains(email));
        QVariantMap record = DiagnosticFigures::usageToMap(zero);
        // usageSummary() orders by this field, so it is written explicitly here, even at zero.
        record.insert(QStringLiteral("estimatedCost"), 0.0);
        paths.append(QStringLiteral("user_usage/") + id);
        zeros.append(record);
    }
    // A record the app's own counting made meanwhile is kept.
    auto seeded = std::make_shared<int>(0);
    // Captures copies, so it does not depend on this function's locals. The documents arrive in
    // the order of the paths, so index i names the same account in all three lists. If three
    // records were missing and the second has appeared since, two are written and the reply is 2.
    const RemoteStore::CommitJudge judge = [paths, zeros, seeded](const QList<std::optional<StoredDocument>>& read,
                                                                  CommitRequest& request) {
        for (qsizetype i = 0; i < paths.size(); ++i) {
            if (!read.value(i))
                request.writes.append(WriteOperation::set(paths[i], zeros[i], {}));
        }
        *seeded = int(request.writes.size());
    };
    // An empty list means no account needs a record, so neither a read nor a commit is made.
    if (!paths.isEmpty()) {
        CommitRequest request;
        QStringList reads = paths;
        co_await authority.store.commitJudged(std::move(request), std::move(reads), judge);
    }
    qDebug().noquote() << QStringLiteral("📊 Seeded usage records: %1").arg(*seeded);
    const QJsonObject reply{{"seeded", *seeded}};
    co_return reply;
}

}
