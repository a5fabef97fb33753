/*
 * Turns an operator's composed message into stored notifications. Both entry points first check
 * the content, then settle the recipient ids, either from the call's own list or from the whole
 * users collection, and pass them to one shared send step. That step draws a global id and lets
 * NotificationWrites::fanOut produce the writes, supplying it with a way to commit and a source of
 * ids. Refusals are thrown as FunctionError, and the checks made here all come before the first
 * write.
 */
#include "functions/operator/notification_sends.h"
#include "functions/auth/function_input.h"
#include "functions/function_error.h"
#include "store/remote_store.h"

#include "core/data/messaging/notification_writes.h"
#include "core/utils/identifiers.h"

#include <QJsonArray>
#include <QJsonObject>

namespace {

FunctionError invalid(const QString& message)
{
    return FunctionError(QStringLiteral("INVALID_ARGUMENT"), message);
}

NotificationContent contentOf(const QJsonValue& data, const QString& targetType, const QString& sentBy)
{
    static const QStringList types{"announcement", "alert", "reminder", "system"};
    NotificationContent content;
    content.title = FunctionInput::text(data, "title").trimmed();
    content.body = FunctionInput::text(data, "body").trimmed();
    // Both texts are trimmed before this test, so a title of spaces counts as missing, and the
    // limits below measure the trimmed length in UTF-16 units.
    if (content.title.isEmpty() || content.body.isEmpty())
        throw invalid(QStringLiteral("Title and message are required"));
    if (content.title.size() > NotificationWrites::titleLimit)
        throw invalid(QStringLiteral("A title has at most %1 characters.").arg(NotificationWrites::titleLimit));
    if (content.body.size() > NotificationWrites::messageLimit)
        throw invalid(QStringLiteral("A message has at most %1 characters.").arg(NotificationWrites::messageLimit));
    const QJsonValue type = data.toObject().value(QLatin1String("type"));
    // Only an absent or null type falls back to "system". A type that is not a string, such as 5,
    // reads as empty text and is refused by the list check.
    content.type = type.isUndefined() || type.isNull() ? QStringLiteral("system") : type.toString();
    if (!types.contains(content.type))
        throw invalid(QStringLiteral("\"%1\" is not a notification type.").arg(type.toString()));
    const QJsonValue extra = data.toObject().value(QLatin1String("data"));
    if (extra.isObject())
        content.data = extra.toObject().toVariantMap();
    content.targetType = targetType;
    content.sentBy = sentBy.isEmpty() ? QStringLiteral("admin") : sentBy;
    return content;
}

QCoro::Task<QJsonValue> send(RemoteStore& store, NotificationContent content, QStringList accounts)
{
    const QString globalId = randomDocumentId();
    // The closure and the id source are named locals so that they stay alive in this coroutine's
    // frame until fanOut has been awaited to its end.
    const NotificationWrites::Commit commit = [&store](QList<WriteOperation> writes) -> QCoro::Task<> {
        CommitRequest request;
        request.writes = std::move(writes);
        co_await store.commit(std::move(request));
    };
    const std::function<QString()> newId = randomDocumentId;
    const int count = co_await NotificationWrites::fanOut(commit, std::move(content), globalId, std::move(accounts), newId,
                                                          FieldTransform::Form::Cloud);
    co_return QJsonObject{{"recipientCount", count}, {"globalNotificationId", globalId}};
}

}

namespace NotificationSends {

QCoro::Task<QJsonValue> toAccounts(FunctionCall call, FunctionAuthority& authority, QString sentBy)
{
    NotificationContent content = contentOf(call.data, QStringLiteral("user"), sentBy);
    const QJsonValue ids = call.data.toObject().value(QLatin1String("userIds"));
    if (!ids.isArray())
        throw invalid(QStringLiteral("Please select at least one user"));
    QStringList chosen;
    for (const QJsonValue& id : ids.toArray()) {
        const QString text = id.toString();
        if (!FunctionInput::isDocumentId(text))
            throw invalid(QStringLiteral("\"userIds\" holds a value that is no account id."));
        // A repeated id is kept once, so ids a, b, a give two recipients and nobody gets the
        // message twice.
        if (!chosen.contains(text))
            chosen.append(text);
    }
    QStringList paths;
    for (const QString& id : chosen)
        paths.append(QStringLiteral("users/") + id);
    const QList<std::optional<StoredDocument>> accounts = co_await authority.store.getDocuments(paths);
    QStringList stored;
    // The results are matched to the ids by position, so paths must keep the order of chosen.
    // value() yields an empty optional past the end, which drops that id like an account that does
    // not exist.
    for (qsizetype i = 0; i < chosen.size(); ++i) {
        if (accounts.value(i))
            stored.append(chosen.at(i));
    }
    co_return co_await send(authority.store, std::move(content), std::move(stored));
}

QCoro::Task<QJsonValue> toAll(FunctionCall call, FunctionAuthority& authority, QString sentBy)
{
    NotificationContent content = contentOf(call.data, QStringLiteral("all"), sentBy);
    QuerySpec spec;
    spec.path = QStringLiteral("users");
    const QList<StoredDocument> accounts = co_await authority.store.runQuery(spec);
    QStringList ids;
    ids.reserve(accounts.size());
    // The account id is the last segment of the document path: "users/abc" gives "abc".
    for (const StoredDocument& account : accounts)
        ids.append(account.path.mid(account.path.lastIndexOf(QLatin1Char('/')) + 1));
    co_return co_await send(authority.store, std::move(content), std::move(ids));
}

}
