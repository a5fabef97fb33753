/*
 * Answers the operator console's calls. One table pairs each callable function with its handler,
 * and registration wraps every row in the same gate, which judges the caller by verified address
 * and then passes that address and the operator list on to the handler. Handlers check their
 * input, leave the store work to StoreAccountReads, NotificationSends and the other function
 * groups, and shape the JSON reply. The exception is the admin list, which is changed here by a
 * judged commit that only the primary owner may start.
 */
#include "functions/operator/operator_functions.h"
#include "functions/operator/library_functions.h"
#include "functions/operator/monitoring_functions.h"
#include "functions/auth/function_input.h"
#include "functions/function_error.h"
#include "functions/operator/notification_sends.h"
#include "functions/operator/operator_list.h"
#include "functions/operator/store_account_reads.h"
#include "functions/operator/ticket_functions.h"
#include "store/remote_store.h"

#include "core/data/db/field_transform.h"
#include "core/data/db/snapshots.h"
#include "core/utils/clock.h"
#include "domain/functions/function_contract.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>

namespace {

// Who passed the gate: an operator, by the verified address of the token.
struct OperatorCaller
{
    // Never empty once the gate has passed, since it refuses a caller without a verified address.
    QString email;
    // A reference into the list that the gate's coroutine owns, valid while the handler it awaits
    // is running. Work that outlives the handler must not keep it.
    const OperatorList& operators;

    // The empty test keeps a blank address from matching when no primary owner is set.
    bool isPrimaryOwner() const { return !email.isEmpty() && email == operators.primaryOwner(); }
};

using OperatorHandler = QCoro::Task<QJsonValue> (*)(FunctionCall call, FunctionAuthority& authority, OperatorCaller caller);

// The handler is a plain function pointer, so a row can hold a free function or an instance of
// anyOperator, but not a lambda with captures.
struct OperatorFunction
{
    const CallableFunction* function;
    OperatorHandler handler;
};

// A marker the store replaces with its own time at the commit, so the list's dates do not depend
// on this machine's clock.
QVariant listWriteTime()
{
    return QVariant::fromValue(FieldTransform{FieldTransform::Kind::ServerTimestamp, {}});
}

// The gate gives this one answer to an anonymous caller, an unverified address and an unlisted
// one, so the reply does not tell them apart.
FunctionError notOperator()
{
    return FunctionError(QStringLiteral("PERMISSION_DENIED"), QStringLiteral("Only operators may do this."));
}

// A second check on top of the gate: any operator may read the admin list, but changing it needs
// the primary owner.
void requirePrimaryOwner(const OperatorCaller& caller)
{
    if (!caller.isPrimaryOwner())
        throw FunctionError(QStringLiteral("PERMISSION_DENIED"),
                            QStringLiteral("Only the primary owner can add or remove admins."));
}

// The stored list with the primary owner first, the deployment's addresses after it.
QStringList shownList(const OperatorList& operators, const QStringList& stored)
{
    // With primary p, stored b, p and deployment c, b the result is p, b, c: the first appearance
    // decides the place and later ones are skipped. Blank entries are taken out last, which also
    // covers an unset primary owner.
    QStringList emails{operators.primaryOwner()};
    for (const QString& email : stored + operators.deployment()) {
        if (!emails.contains(email))
            emails.append(email);
    }
    emails.removeAll(QString());
    return emails;
}

// The primary owner and the deployment addresses are also sent on their own, because changeList
// refuses to remove them and the full list alone would not show which they are.
QJsonValue listReply(const OperatorList& operators, const QStringList& stored)
{
    return QJsonObject{{"emails", QJsonArray::fromStringList(shownList(operators, stored))},
                       {"primaryOwner", operators.primaryOwner()},
                       {"deployment", QJsonArray::fromStringList(operators.deployment())}};
}

// An address as the dialog checks it, and one that can name its document in "admins".
QString requireAddress(const QJsonValue& data)
{
    static const QRegularExpression pattern(QStringLiteral("^[^@]+@[^@]+\\.[^@]+"));
    const QString email = OperatorList::normalised(FunctionInput::text(data, "email"));
    if (email.isEmpty() || !email.contains(QLatin1Char('@')) || !pattern.match(email).hasMatch()
        || email.contains(QLatin1Char('/')))
        throw FunctionError(QStringLiteral("INVALID_ARGUMENT"), QStringLiteral("Enter a valid email"));
    return email;
}

// A list that was never written reads as empty, not as an error.
QStringList storedOf(const std::optional<StoredDocument>& document)
{
    return document ? OperatorList::emailsOf(document->data) : QStringList();
}

QCoro::Task<QJsonValue> getAdminEmails(FunctionCall, FunctionAuthority& authority, OperatorCaller caller)
{
    const std::optional<StoredDocument> list = co_await authority.store.getDocument(OperatorList::documentPath);
    co_return listReply(caller.operators, storedOf(list));
}

// Both changes are judged on the list as the store holds it when they land, so two at once
// both hold.
QCoro::Task<QJsonValue> changeList(FunctionCall call, FunctionAuthority& authority, OperatorCaller caller, bool adding)
{
    // Comes before the address is looked at, so an operator without the right gets
    // PERMISSION_DENIED whatever was sent.
    requirePrimaryOwner(caller);
    const QString email = requireAddress(call.data);
    const OperatorList& operators = caller.operators;
    // These refusals rest on the deployment's settings alone and need no read. The ones that
    // depend on the stored list are made inside the judge.
    if (!adding && email == operators.primaryOwner())
        throw FunctionError(QStringLiteral("FAILED_PRECONDITION"), QStringLiteral("The primary owner cannot be removed."));
    if (!adding && operators.isDeployment(email))
        throw FunctionError(QStringLiteral("FAILED_PRECONDITION"),
                            QStringLiteral("A deployment address cannot be removed."));
    // A deployment address passes the gate without the stored list, so adding it there would
    // change nothing about its access.
    if (adding && operators.isDeployment(email))
        throw FunctionError(QStringLiteral("ALREADY_EXISTS"), QStringLiteral("Already an admin."));
    const QString adminPath = QStringLiteral("admins/") + email;
    const QString primary = operators.primaryOwner();
    // Carries the resulting list out of the judge. It is shared because the judge may be copied,
    // and every copy must write to the list that the reply reads.
    auto kept = std::make_shared<QStringList>();
    const RemoteStore::CommitJudge judge = [email, adding, adminPath, primary, kept](
                                               const QList<std::optional<StoredDocument>>& read, CommitRequest& request) {
        // Index 0 is the list document, the one path given in reads below. Adding a path there
        // means keeping these positions in step.
        QStringList emails = storedOf(read.value(0));
        // Puts the primary owner into a list that lacks it, so the first addition of b to a
        // missing list stores p, b. The owner check above has already shown that this address is
        // not empty.
        if (!emails.contains(primary))
            emails.prepend(primary);
        if (adding) {
            // Thrown before any write is added to the request. Adding the primary owner also ends
            // here, since it has just been put into the list.
            if (emails.contains(email))
                throw FunctionError(QStringLiteral("ALREADY_EXISTS"), QStringLiteral("Already an admin."));
            emails.append(email);
        } else {
            if (!emails.contains(email))
                throw FunctionError(QStringLiteral("NOT_FOUND"), QStringLiteral("Not an admin."));
            emails.removeOne(email);
        }
        // Merged, so fields of the document other than these three are kept. The emails are
        // written as the whole new list, which is why it must be built from the document read for
        // this commit.
        request.writes.append(WriteOperation::set(
            OperatorList::documentPath,
            {{"emails", QVariant(emails)}, {"primaryOwner", primary}, {"updatedAt", listWriteTime()}},
            SetOptions::merged()));
        // The address's own document is written or removed in the same commit as the list, so the
        // two cannot drift apart. The primary owner is named in addedBy because no one else gets
        // this far.
        if (adding)
            request.writes.append(WriteOperation::set(
                adminPath, {{"email", email}, {"addedAt", listWriteTime()}, {"addedBy", primary}}, {}));
        else
            request.writes.append(WriteOperation::remove(adminPath));
        *kept = emails;
    };
    // Starts empty: both writes are added by the judge once it has seen the stored list.
    CommitRequest request;
    QStringList reads{OperatorList::documentPath};
    co_await authority.store.commitJudged(std::move(request), std::move(reads), judge);
    qDebug().noquote() << (adding ? "🔑 Admin added: " : "🔑 Admin removed: ") + email;
    // Replies from the list the judge built, which saves a second read and shows this change's own
    // result.
    co_return listReply(operators, *kept);
}

QCoro::Task<QJsonValue> addAdminEmail(FunctionCall call, FunctionAuthority& authority, OperatorCaller caller)
{
    co_return co_await changeList(std::move(call), authority, caller, true);
}

QCoro::Task<QJsonValue> removeAdminEmail(FunctionCall call, FunctionAuthority& authority, OperatorCaller caller)
{
    co_return co_await changeList(std::move(call), authority, caller, false);
}

QCoro::Task<QJsonValue> getAllUsers(FunctionCall call, FunctionAuthority& authority, OperatorCaller)
{
    const QJsonObject data = call.data.toObject();
    // A missing or non-numeric limit becomes 100, and numbers are held to 1 to 100: 0 gives 1 and
    // 250 gives 100.
    const int limit = std::clamp(data.value(QLatin1String("limit")).toInt(100), 1, 100);
    const StoreAccountReads::Page page = co_await StoreAccountReads::search(
        authority.store, limit, FunctionInput::text(call.data, "startAfter"), FunctionInput::text(call.data, "searchQuery"));
    // An empty cursor goes out as null. A cursor that is present can be sent back as "startAfter"
    // to go on from there.
    co_return QJsonObject{{"users", page.users},
                          {"cursor", page.cursor.isEmpty() ? QJsonValue() : QJsonValue(page.cursor)},
                          {"hasMore", page.hasMore}};
}

QCoro::Task<QJsonValue> getRecentUsers(FunctionCall, FunctionAuthority& authority, OperatorCaller)
{
    const QJsonArray users = co_await StoreAccountReads::newest(authority.store, 5);
    co_return QJsonObject{{"users", users}};
}

QCoro::Task<QJsonValue> getUser(FunctionCall call, FunctionAuthority& authority, OperatorCaller)
{
    const QString storeId = FunctionInput::documentId(call.data.toObject(), "storeId");
    const std::optional<StoredDocument> account = co_await authority.store.getDocument(QStringLiteral("users/") + storeId);
    // An unknown account is answered with a null user, not with an error.
    co_return QJsonObject{{"user", account ? QJsonValue(StoreAccountReads::wire(*account)) : QJsonValue()}};
}

QCoro::Task<QJsonValue> getUsersRegisteredBetween(FunctionCall call, FunctionAuthority& authority, OperatorCaller)
{
    const QJsonObject data = call.data.toObject();
    const QJsonValue from = data.value(QLatin1String("from"));
    const QJsonValue to = data.value(QLatin1String("to"));
    // Both ends must be JSON numbers, in milliseconds since the epoch; text such as "1500" is
    // refused. A fraction is cut off below, so 1500.9 becomes 1500.
    if (!from.isDouble() || !to.isDouble())
        throw FunctionError(QStringLiteral("INVALID_ARGUMENT"), QStringLiteral("A range needs \"from\" and \"to\"."));
    const QJsonArray users = co_await StoreAccountReads::registeredBetween(
        authority.store, Timestamp::fromMilliseconds(qint64(from.toDouble())),
        Timestamp::fromMilliseconds(qint64(to.toDouble())));
    co_return QJsonObject{{"users", users}};
}

QCoro::Task<QJsonValue> getAdminStats(FunctionCall, FunctionAuthority& authority, OperatorCaller)
{
    // The time comes from the authority's clock, not from the system, so the figures follow
    // whatever clock the server was given.
    const QJsonObject stats = co_await StoreAccountReads::stats(authority.store, authority.clock.now());
    co_return QJsonObject{{"stats", stats}};
}

QCoro::Task<QJsonValue> recalculateStats(FunctionCall, FunctionAuthority& authority, OperatorCaller)
{
    const qint64 total = co_await StoreAccountReads::recount(authority.store, authority.clock.now());
    // Carries the new total only, under the same "stats" key as getAdminStats but without its
    // other figures.
    co_return QJsonObject{{"stats", QJsonObject{{"totalUsers", total}}}};
}

QCoro::Task<QJsonValue> setStoreStatus(FunctionCall call, FunctionAuthority& authority, OperatorCaller)
{
    static const QStringList statuses{"active", "suspended", "inactive", "locked", "archived"};
    const QString storeId = FunctionInput::documentId(call.data.toObject(), "storeId");
    const QString status = FunctionInput::text(call.data, "status");
    // The match is exact, so "Active" or an empty status is refused, and this happens before
    // setStatus can write.
    if (!statuses.contains(status))
        throw FunctionError(QStringLiteral("INVALID_ARGUMENT"), QStringLiteral("\"%1\" is not a store status.").arg(status));
    const int written = co_await StoreAccountReads::setStatus(authority.store, storeId, status);
    co_return QJsonObject{{"written", written}};
}

QCoro::Task<QJsonValue> getPlatformStats(FunctionCall, FunctionAuthority& authority, OperatorCaller)
{
    const QJsonArray platforms = co_await StoreAccountReads::platforms(authority.store);
    co_return QJsonObject{{"platforms", platforms}};
}

QCoro::Task<QJsonValue> getFeatureUsageStats(FunctionCall, FunctionAuthority& authority, OperatorCaller)
{
    // Passed on unchanged: here the reads already return the whole reply, while the neighbouring
    // handlers wrap an array under a key.
    co_return co_await StoreAccountReads::featureShares(authority.store);
}

QCoro::Task<QJsonValue> getNpsResults(FunctionCall, FunctionAuthority& authority, OperatorCaller)
{
    const QJsonArray results = co_await StoreAccountReads::npsAnswers(authority.store);
    co_return QJsonObject{{"results", results}};
}

QCoro::Task<QJsonValue> getNotificationHistory(FunctionCall call, FunctionAuthority& authority, OperatorCaller)
{
    // Three entries when no usable limit is sent, otherwise held to 1 to 50: 80 gives 50 and 0
    // gives 1.
    const int limit = std::clamp(call.data.toObject().value(QLatin1String("limit")).toInt(3), 1, 50);
    const QJsonArray notifications = co_await StoreAccountReads::newestNotifications(authority.store, limit);
    co_return QJsonObject{{"notifications", notifications}};
}

// A handler any operator may run, whoever it is.
template <QCoro::Task<QJsonValue> (*Handler)(FunctionCall, FunctionAuthority&)>
QCoro::Task<QJsonValue> anyOperator(FunctionCall call, FunctionAuthority& authority, OperatorCaller)
{
    // Handler is a template argument, so each instance is a function of its own with the signature
    // the table needs. The caller is dropped here; a handler that needs the address or the list
    // gets a wrapper like the three below.
    co_return co_await Handler(std::move(call), authority);
}

QCoro::Task<QJsonValue> seedUserUsage(FunctionCall call, FunctionAuthority& authority, OperatorCaller caller)
{
    // Takes the operator list from the caller, because the monitoring handler receives no
    // OperatorCaller.
    co_return co_await MonitoringFunctions::seedUserUsage(std::move(call), authority, caller.operators);
}

QCoro::Task<QJsonValue> sendNotificationToAll(FunctionCall call, FunctionAuthority& authority, OperatorCaller caller)
{
    // The sender is the address the gate verified, not anything in the call's data. As it is never
    // empty, the "admin" fallback in contentOf is not used on this path.
    co_return co_await NotificationSends::toAll(std::move(call), authority, caller.email);
}

QCoro::Task<QJsonValue> sendNotificationToUsers(FunctionCall call, FunctionAuthority& authority, OperatorCaller caller)
{
    co_return co_await NotificationSends::toAccounts(std::move(call), authority, caller.email);
}

// The single source for both public functions below: a row added here is registered behind the
// gate and also appears in operatorFunctions. It is built once, on first use, and its rows point
// to the contract's own function objects, which must outlive it.
const QList<OperatorFunction>& operatorTable()
{
    static const QList<OperatorFunction> table{
        {&CloudFunctions::getAdminEmails, getAdminEmails},
        {&CloudFunctions::addAdminEmail, addAdminEmail},
        {&CloudFunctions::removeAdminEmail, removeAdminEmail},
        {&CloudFunctions::getAllUsers, getAllUsers},
        {&CloudFunctions::getRecentUsers, getRecentUsers},
        {&CloudFunctions::getUser, getUser},
        {&CloudFunctions::getUsersRegisteredBetween, getUsersRegisteredBetween},
        {&CloudFunctions::getAdminStats, getAdminStats},
        {&CloudFunctions::recalculateStats, recalculateStats},
        {&CloudFunctions::setStoreStatus, setStoreStatus},
        {&CloudFunctions::getPlatformStats, getPlatformStats},
        {&CloudFunctions::getFeatureUsageStats, getFeatureUsageStats},
        {&CloudFunctions::getNpsResults, getNpsResults},
        {&CloudFunctions::getNotificationHistory, getNotificationHistory},
        {&CloudFunctions::getGroupedErrors, anyOperator<MonitoringFunctions::groupedErrors>},
        {&CloudFunctions::getDailyErrorCounts, anyOperator<MonitoringFunctions::dailyErrorCounts>},
        {&CloudFunctions::getHealthSummary, anyOperator<MonitoringFunctions::healthSummary>},
        {&CloudFunctions::markErrorResolved, anyOperator<MonitoringFunctions::resolveOne>},
        {&CloudFunctions::markErrorGroupResolved, anyOperator<MonitoringFunctions::resolveGroup>},
        {&CloudFunctions::deleteOldErrorLogs, anyOperator<MonitoringFunctions::deleteOldLogs>},
        {&CloudFunctions::getCrashFreeStats, anyOperator<MonitoringFunctions::crashFreeStats>},
        {&CloudFunctions::getScreenPerformanceSummary, anyOperator<MonitoringFunctions::screenPerformance>},
        {&CloudFunctions::getNetworkHealthSummary, anyOperator<MonitoringFunctions::networkHealth>},
        {&CloudFunctions::getUsageSummary, anyOperator<MonitoringFunctions::usageSummary>},
        {&CloudFunctions::seedUserUsage, seedUserUsage},
        {&CloudFunctions::createLibraryImage, anyOperator<LibraryFunctions::create>},
        {&CloudFunctions::updateLibraryImage, anyOperator<LibraryFunctions::update>},
        {&CloudFunctions::archiveLibraryImage, anyOperator<LibraryFunctions::archive>},
        {&CloudFunctions::importLibraryImage, anyOperator<LibraryFunctions::importDemo>},
        {&CloudFunctions::sendNotificationToAll, sendNotificationToAll},
        {&CloudFunctions::sendNotificationToUsers, sendNotificationToUsers},
        {&CloudFunctions::getAllSupportTickets, anyOperator<TicketFunctions::allTickets>},
        {&CloudFunctions::getSupportTicket, anyOperator<TicketFunctions::oneTicket>},
        {&CloudFunctions::markSupportTicketReadAdmin, anyOperator<TicketFunctions::markRead>},
        {&CloudFunctions::sendAdminSupportMessage, anyOperator<TicketFunctions::reply>},
        {&CloudFunctions::updateSupportTicketStatus, anyOperator<TicketFunctions::setStatus>},
        {&CloudFunctions::updateSupportTicketPriority, anyOperator<TicketFunctions::setPriority>},
        {&CloudFunctions::updateSupportTicketTags, anyOperator<TicketFunctions::changeTag>},
    };
    return table;
}

// The gate: the stored list is read as the store holds it now before the caller is judged.
QCoro::Task<QJsonValue> gated(OperatorHandler handler, std::shared_ptr<const OperatorList> operators, FunctionCall call,
                              FunctionAuthority& authority)
{
    const QString email = OperatorList::verifiedEmail(call.caller.claims);
    // Refused before the store is asked, so a call without a verified address costs no read.
    if (call.caller.isAnonymous() || email.isEmpty())
        throw notOperator();
    // Deployment addresses pass without a read, so they still get in when the stored list is
    // missing or empty. Everyone else is looked up anew on each call, so a removed admin is
    // refused from the next call on.
    if (!operators->isDeployment(email)) {
        const std::optional<StoredDocument> list = co_await authority.store.getDocument(OperatorList::documentPath);
        if (!storedOf(list).contains(email))
            throw notOperator();
    }
    // The operators parameter lives in this coroutine's frame, and awaiting the handler here keeps
    // the list alive for the reference inside the caller.
    const OperatorCaller passed{email, *operators};
    co_return co_await handler(std::move(call), authority, passed);
}

}

void addOperatorFunctions(FunctionRegistry& registry, std::shared_ptr<const OperatorList> operators)
{
    for (const OperatorFunction& row : operatorTable()) {
        // The lambda is not a coroutine itself: it copies the handler and the shared list into
        // gated's parameters, so the task it returns does not lean on the lambda's captures. The
        // authority is passed by reference and must stay alive until that task is done.
        registry.add(*row.function, [handler = row.handler, operators](FunctionCall call, FunctionAuthority& authority) {
            return gated(handler, operators, std::move(call), authority);
        });
    }
}

// Lists the same rows that addOperatorFunctions registers, without needing a registry or an
// operator list.
QList<const CallableFunction*> operatorFunctions()
{
    QList<const CallableFunction*> functions;
    for (const OperatorFunction& row : operatorTable())
        functions.append(row.function);
    return functions;
}
