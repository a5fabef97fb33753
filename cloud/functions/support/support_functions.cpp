/*
 * Lets a store open support tickets, write on them, close them and mark them read. Each function
 * checks its input first and then passes a judge to commitJudged, which decides on the documents
 * read for that commit. Messages and closes share commitOnOwnTicket and differ only in the writes
 * they supply. Ticket and message ids come with the request, so a call sent twice is recognized by
 * the document it already created.
 */
#include "functions/support/support_functions.h"
#include "functions/auth/function_input.h"
#include "functions/function_error.h"
#include "store/remote_store.h"

#include "core/data/messaging/support_writes.h"
#include "domain/functions/function_contract.h"

#include <QJsonArray>
#include <QJsonObject>
#include <memory>

namespace {

FunctionError invalid(const QString& message)
{
    return FunctionError(QStringLiteral("INVALID_ARGUMENT"), message);
}

// One answer for a ticket that does not exist and for one of another account, so the reply does
// not reveal which ids are in use.
FunctionError notYours()
{
    return FunctionError(QStringLiteral("PERMISSION_DENIED"), QStringLiteral("No such ticket of this account."));
}

// A text within its limit after trimming; blank is refused.
QString boundedText(const QJsonValue& data, const char* key, int limit, const QString& what)
{
    // Trimming comes first, so surrounding blanks do not count towards the limit. A text of
    // exactly the limit passes; the length is in UTF-16 units, in which many emoji take two.
    const QString text = FunctionInput::text(data, key).trimmed();
    if (text.isEmpty())
        throw invalid(what + QStringLiteral(" is required."));
    if (text.size() > limit)
        throw invalid(QStringLiteral("%1 has at most %2 characters.").arg(what).arg(limit));
    return text;
}

// The caller's account as the store knows it: the shop name of its profile.
SupportWrites::Store storeOf(const FunctionCall& call, const std::optional<StoredDocument>& profile)
{
    // A missing profile and a profile without a shop name both end in the placeholder name. The
    // uid and e-mail come from the token, not from the profile or the request.
    QString name = profile ? profile->data.value(QStringLiteral("shopName")).toString() : QString();
    if (name.isEmpty())
        name = QStringLiteral("Unknown Shop");
    return {call.caller.uid, name, call.caller.claims.value(QStringLiteral("email")).toString()};
}

// False for a missing ticket as well, so after a true result the ticket may be dereferenced.
bool raisedBy(const std::optional<StoredDocument>& ticket, const QString& uid)
{
    return ticket && ticket->data.value(QStringLiteral("storeId")) == QVariant(uid);
}

// Both ids are chosen by the caller, who must send the same pair again when repeating a call.
struct Ids
{
    QString ticket;
    QString message;
};

Ids idsOf(const FunctionCall& call)
{
    const QJsonObject data = call.data.toObject();
    return {FunctionInput::documentId(data, "ticketId"), FunctionInput::documentId(data, "messageId")};
}

// What a message or a close writes on a ticket as it is stored.
using TicketWrites = std::function<QList<WriteOperation>(const SupportWrites::Store&, const StoredDocument&)>;

// Judged on [ticket, message, profile]: the ticket the caller's, the message not written yet.
QCoro::Task<bool> commitOnOwnTicket(FunctionCall call, FunctionAuthority& authority, Ids ids, TicketWrites writes)
{
    const QString uid = call.caller.uid;
    // Shared between this coroutine and the judge, which captures by value; a plain bool would be
    // set only in the judge's copy. It stays false for a repeat.
    auto written = std::make_shared<bool>(false);
    const RemoteStore::CommitJudge judge = [call, uid, ids, writes, written](
                                               const QList<std::optional<StoredDocument>>& read, CommitRequest& request) {
        // Ownership is checked before the repeat, so a stranger who knows both ids is still
        // refused.
        if (!raisedBy(read.value(0), uid))
            throw notYours();
        if (read.value(1))
            return;   // a repeat: the message stands
        // The writes are built here, not by the callers beforehand, because they may depend on the
        // ticket as just read.
        request.writes = writes(storeOf(call, read.value(2)), *read.value(0));
        // The ticket must still have the version judged here and the message must still be absent,
        // which version 0 stands for. Of two equal calls at once, only one can write the message.
        request.preconditions = {{read.value(0)->path, read.value(0)->version},
                                 {SupportWrites::messagePath(ids.ticket, ids.message), 0}};
        *written = true;
    };
    // The order is fixed by the judge, which reads ticket, message and profile as 0, 1 and 2.
    QStringList reads{SupportWrites::ticketPath(ids.ticket), SupportWrites::messagePath(ids.ticket, ids.message),
                      QStringLiteral("users/") + uid};
    CommitRequest request;
    co_await authority.store.commitJudged(std::move(request), std::move(reads), judge);
    co_return *written;
}

// Only the ticket's own id decides whether this is a repeat. The texts of a repeated call are
// checked again, but the stored ticket is left as it is.
QCoro::Task<QJsonValue> createTicket(FunctionCall call, FunctionAuthority& authority)
{
    const QString uid = FunctionInput::requireCaller(call.caller);
    const Ids ids = idsOf(call);
    const QString subject = boundedText(call.data, "subject", SupportWrites::subjectLimit, QStringLiteral("A subject"));
    const QString description =
        boundedText(call.data, "description", SupportWrites::descriptionLimit, QStringLiteral("A description"));
    QStringList tags;
    // A missing or mistyped tags value reads as an empty list and is refused by the count below.
    // Two valid tags, even the same one twice, give a size of 2 and are refused too.
    for (const QJsonValue& tag : call.data.toObject().value(QLatin1String("tags")).toArray()) {
        if (!SupportWrites::categories.contains(tag.toString()))
            throw invalid(QStringLiteral("\"%1\" is not a ticket category.").arg(tag.toString()));
        tags.append(tag.toString());
    }
    if (tags.size() != 1)
        throw invalid(QStringLiteral("A new ticket carries one category."));
    const RemoteStore::CommitJudge judge = [call, uid, ids, subject, description, tags](
                                               const QList<std::optional<StoredDocument>>& read, CommitRequest& request) {
        // An id already in use by another account is refused rather than reported as a repeat.
        if (read.value(0)) {
            if (!raisedBy(read.value(0), uid))
                throw notYours();
            return;   // a repeat: the ticket stands
        }
        request.writes = SupportWrites::createTicket(ids.ticket, ids.message, storeOf(call, read.value(1)), subject,
                                                     description, tags, FieldTransform::Form::Cloud);
        // The ticket must still be absent when the writes land, so that two calls with one id
        // cannot both create it.
        request.preconditions = {{SupportWrites::ticketPath(ids.ticket), 0}};
    };
    // Here the profile is the second read, not the third as in commitOnOwnTicket.
    QStringList reads{SupportWrites::ticketPath(ids.ticket), QStringLiteral("users/") + uid};
    CommitRequest request;
    co_await authority.store.commitJudged(std::move(request), std::move(reads), judge);
    co_return QJsonObject{{"ticketId", ids.ticket}};
}

QCoro::Task<QJsonValue> sendMessage(FunctionCall call, FunctionAuthority& authority)
{
    FunctionInput::requireCaller(call.caller);
    const Ids ids = idsOf(call);
    const QString text = boundedText(call.data, "text", SupportWrites::messageLimit, QStringLiteral("A message"));
    // Runs inside the judge, so the status passed on is the one stored at commit time and not one
    // the caller saw earlier.
    const TicketWrites writes = [ids, text](const SupportWrites::Store& store, const StoredDocument& ticket) {
        return SupportWrites::storeMessage(ids.ticket, ids.message, store, text,
                                           ticket.data.value(QStringLiteral("status")).toString(),
                                           FieldTransform::Form::Cloud);
    };
    co_await commitOnOwnTicket(std::move(call), authority, ids, writes);
    co_return QJsonObject{{"success", true}};
}

// A close also needs a message id: commitOnOwnTicket recognizes a repeated close by that message.
QCoro::Task<QJsonValue> closeTicket(FunctionCall call, FunctionAuthority& authority)
{
    FunctionInput::requireCaller(call.caller);
    const Ids ids = idsOf(call);
    const TicketWrites writes = [ids](const SupportWrites::Store&, const StoredDocument&) {
        return SupportWrites::closeTicket(ids.ticket, ids.message, FieldTransform::Form::Cloud);
    };
    co_await commitOnOwnTicket(std::move(call), authority, ids, writes);
    co_return QJsonObject{{"success", true}};
}

// Needs no message id and sets no precondition. Only ownership is judged, and a repeated call
// writes the same mark again.
QCoro::Task<QJsonValue> markRead(FunctionCall call, FunctionAuthority& authority)
{
    const QString uid = FunctionInput::requireCaller(call.caller);
    const QString ticketId = FunctionInput::documentId(call.data.toObject(), "ticketId");
    const RemoteStore::CommitJudge judge = [uid, ticketId](const QList<std::optional<StoredDocument>>& read,
                                                           CommitRequest& request) {
        if (!raisedBy(read.value(0), uid))
            throw notYours();
        request.writes = {SupportWrites::markRead(ticketId, true)};
    };
    QStringList reads{SupportWrites::ticketPath(ticketId)};
    CommitRequest request;
    co_await authority.store.commitJudged(std::move(request), std::move(reads), judge);
    co_return QJsonObject{{"success", true}};
}

}

void addSupportFunctions(FunctionRegistry& registry)
{
    registry.add(CloudFunctions::createSupportTicket, createTicket);
    registry.add(CloudFunctions::sendSupportMessage, sendMessage);
    registry.add(CloudFunctions::closeSupportTicket, closeTicket);
    registry.add(CloudFunctions::markSupportTicketRead, markRead);
}
