/*
 * Serves the operator's side of support tickets: listing them, opening one, and changing it. The
 * two reads query the store directly and convert documents with wired(). Every change checks its
 * input first, then describes its writes as a function and passes it to commitOnTicket(), which
 * has the store run it on freshly read documents. That function may answer with no writes when the
 * change is already there, and the caller still gets success. Bad input and missing tickets leave
 * as a thrown FunctionError.
 */
#include "functions/operator/ticket_functions.h"
#include "functions/auth/function_input.h"
#include "functions/function_error.h"
#include "functions/operator/store_account_reads.h"
#include "store/remote_store.h"

#include "core/data/messaging/support_writes.h"

#include <QJsonArray>
#include <QJsonObject>

namespace TicketFunctions {

namespace {

constexpr int inboxLimit = 200;

FunctionError invalid(const QString& message)
{
    return FunctionError(QStringLiteral("INVALID_ARGUMENT"), message);
}

FunctionError unknownTicket()
{
    return FunctionError(QStringLiteral("NOT_FOUND"), QStringLiteral("No such ticket."));
}

// The id comes from the last path segment and is inserted last, so it wins over a stored field of
// the same name.
QJsonObject wired(const StoredDocument& document)
{
    QJsonObject fields = StoreAccountReads::jsonOf(document.data).toObject();
    fields.insert(QStringLiteral("id"), document.path.section(QLatin1Char('/'), -1));
    return fields;
}

QString ticketIdOf(const FunctionCall& call)
{
    return FunctionInput::documentId(call.data.toObject(), "ticketId");
}

// The comparison is exact, including case. The key doubles as the noun in the error text, as in:
// "x" is not a ticket priority.
QString oneOf(const FunctionCall& call, const char* key, const QStringList& allowed)
{
    const QString value = FunctionInput::text(call.data, key);
    if (!allowed.contains(value))
        throw invalid(QStringLiteral("\"%1\" is not a ticket %2.").arg(value, QString::fromLatin1(key)));
    return value;
}

// The name an operator's replies go under.
QString operatorName(const FunctionCaller& caller)
{
    // Takes the first claim that is not blank after trimming, so a name of spaces falls through to
    // the e-mail.
    for (const char* claim : {"name", "email"}) {
        const QString value = caller.claims.value(QLatin1String(claim)).toString().trimmed();
        if (!value.isEmpty())
            return value;
    }
    return QStringLiteral("Admin");
}

// Judged on [ticket, reads after it…]: the ticket must exist; `writes` gives nothing for a
// change that is already there.
using Judged = std::function<QList<WriteOperation>(const QList<std::optional<StoredDocument>>& read)>;

// The ticket's path is put first in the reads, so the ticket is at index 0 and the documents of
// moreReads follow from index 1; the `writes` functions rely on that order. An error thrown by the
// judge comes out at the co_await.
QCoro::Task<> commitOnTicket(FunctionAuthority& authority, QString ticketId, QStringList moreReads, Judged writes)
{
    const QString path = SupportWrites::ticketPath(ticketId);
    const RemoteStore::CommitJudge judge = [path, writes](const QList<std::optional<StoredDocument>>& read,
                                                          CommitRequest& request) {
        if (!read.value(0))
            throw unknownTicket();
        request.writes = writes(read);
        // Ties the commit to the ticket version just judged, so a decision made on an older state
        // is not applied over a newer one.
        request.preconditions = {{path, read.value(0)->version}};
    };
    QStringList reads{path};
    reads.append(moreReads);
    CommitRequest request;
    co_await authority.store.commitJudged(std::move(request), std::move(reads), judge);
}

QJsonValue success()
{
    return QJsonObject{{"success", true}};
}

}

QCoro::Task<QJsonValue> allTickets(FunctionCall call, FunctionAuthority& authority)
{
    QuerySpec spec;
    spec.path = QStringLiteral("support_tickets");
    spec.orderings = {FieldOrdering{FieldPath(QStringLiteral("updatedAt")), true}};
    // The constant is both default and ceiling: no limit gives 200, 500 is cut to 200, and 0 or a
    // negative number is raised to 1.
    spec.limit = std::clamp(call.data.toObject().value(QLatin1String("limit")).toInt(inboxLimit), 1, inboxLimit);
    const QList<StoredDocument> read = co_await authority.store.runQuery(spec);
    QJsonArray tickets;
    for (const StoredDocument& ticket : read)
        tickets.append(wired(ticket));
    co_return QJsonObject{{"tickets", tickets}};
}

// Unlike the changes below, a missing ticket is no error here: the answer carries a null ticket
// and an empty list, and the messages are not queried. Messages come oldest first.
QCoro::Task<QJsonValue> oneTicket(FunctionCall call, FunctionAuthority& authority)
{
    const QString ticketId = ticketIdOf(call);
    const std::optional<StoredDocument> ticket = co_await authority.store.getDocument(SupportWrites::ticketPath(ticketId));
    QJsonArray messages;
    if (ticket) {
        QuerySpec spec;
        spec.path = SupportWrites::ticketPath(ticketId) + QStringLiteral("/messages");
        spec.orderings = {FieldOrdering{FieldPath(QStringLiteral("createdAt")), false}};
        const QList<StoredDocument> read = co_await authority.store.runQuery(spec);
        for (const StoredDocument& message : read)
            messages.append(wired(message));
    }
    co_return QJsonObject{{"ticket", ticket ? QJsonValue(wired(*ticket)) : QJsonValue()}, {"messages", messages}};
}

QCoro::Task<QJsonValue> markRead(FunctionCall call, FunctionAuthority& authority)
{
    const QString ticketId = ticketIdOf(call);
    const Judged writes = [ticketId](const QList<std::optional<StoredDocument>>&) {
        return QList<WriteOperation>{SupportWrites::markRead(ticketId, false)};
    };
    const QStringList ticketOnly;
    co_await commitOnTicket(authority, ticketId, ticketOnly, writes);
    co_return success();
}

QCoro::Task<QJsonValue> reply(FunctionCall call, FunctionAuthority& authority)
{
    const QString ticketId = ticketIdOf(call);
    const QString messageId = FunctionInput::documentId(call.data.toObject(), "messageId");
    const QString text = FunctionInput::text(call.data, "text").trimmed();
    // Tested after trimming, so a text of white space alone is refused, and the limit below
    // applies to the trimmed text. size() counts UTF-16 units, so many emoji count as two.
    if (text.isEmpty())
        throw invalid(QStringLiteral("A message is required."));
    if (text.size() > SupportWrites::messageLimit)
        throw invalid(QStringLiteral("A message has at most %1 characters.").arg(SupportWrites::messageLimit));
    const QString name = operatorName(call.caller);
    const Judged writes = [=](const QList<std::optional<StoredDocument>>& read) {
        // Index 1 is the message under the id the caller sent. A retry with the same id finds it
        // and writes nothing; a new id would make a second reply.
        if (read.value(1))
            return QList<WriteOperation>();   // a repeat: the reply stands
        return SupportWrites::operatorMessage(ticketId, messageId, name, text, FieldTransform::Form::Cloud);
    };
    const QStringList message{SupportWrites::messagePath(ticketId, messageId)};
    co_await commitOnTicket(authority, ticketId, message, writes);
    co_return success();
}

QCoro::Task<QJsonValue> setStatus(FunctionCall call, FunctionAuthority& authority)
{
    const QString ticketId = ticketIdOf(call);
    const QString messageId = FunctionInput::documentId(call.data.toObject(), "messageId");
    const QString status = oneOf(call, "status", SupportWrites::statuses);
    const Judged writes = [=](const QList<std::optional<StoredDocument>>& read) {
        // Index 0 can be dereferenced because commitOnTicket() has already thrown for a missing
        // ticket. Comparing here, not before the commit, judges the status on the same read that
        // the version check covers.
        const QVariant stored = read.value(0)->data.value(QStringLiteral("status"));
        if (read.value(1) || stored == QVariant(status))
            return QList<WriteOperation>();   // a repeat, or the status it has
        return SupportWrites::statusChange(ticketId, messageId, status, FieldTransform::Form::Cloud);
    };
    const QStringList notice{SupportWrites::messagePath(ticketId, messageId)};
    co_await commitOnTicket(authority, ticketId, notice, writes);
    co_return success();
}

QCoro::Task<QJsonValue> setPriority(FunctionCall call, FunctionAuthority& authority)
{
    const QString ticketId = ticketIdOf(call);
    const QString priority = oneOf(call, "priority", SupportWrites::priorities);
    // Looks at nothing already stored, so setting the same priority again still writes. The
    // ticket's existence is checked by commitOnTicket().
    const Judged writes = [=](const QList<std::optional<StoredDocument>>&) {
        return QList<WriteOperation>{SupportWrites::priorityChange(ticketId, priority)};
    };
    const QStringList ticketOnly;
    co_await commitOnTicket(authority, ticketId, ticketOnly, writes);
    co_return success();
}

QCoro::Task<QJsonValue> changeTag(FunctionCall call, FunctionAuthority& authority)
{
    const QString ticketId = ticketIdOf(call);
    const QString tag = oneOf(call, "tag", SupportWrites::categories);
    const bool adding = FunctionInput::flag(call.data, "adding");
    // One function handles both directions: the caller's flag is passed on to choose between
    // adding the tag and removing it.
    const Judged writes = [=](const QList<std::optional<StoredDocument>>&) {
        return QList<WriteOperation>{SupportWrites::tagChange(ticketId, tag, adding, FieldTransform::Form::Cloud)};
    };
    const QStringList ticketOnly;
    co_await commitOnTicket(authority, ticketId, ticketOnly, writes);
    co_return success();
}

}
