/*
 * Reads and writes a store's own support tickets. Each write first looks at isDemo: live it
 * becomes one cloud function call, in a demo it is applied to the database directly from the
 * operations SupportWrites builds. The streams make no such split and query the database in both
 * modes. Creating, sending and listing need an account from store(), while closing and marking
 * read go by the ticket id alone. Write failures are caught here and come back as an empty
 * optional or false, except for marking read, which drops them silently.
 */
#include "features/support/services/support_service.h"

#include "core/data/app_database.h"
#include "core/data/db/transaction.h"
#include "core/data/db/write_batch.h"
#include "core/providers/stream_values.h"
#include "core/services/cloud_function_helper.h"
#include "core/utils/error_text.h"
#include "core/utils/identifiers.h"
#include "domain/functions/function_contract.h"
#include "features/auth/providers/firebase_auth_notifier.h"

#include <QDebug>

namespace {

constexpr auto demoStoreId = "demo_restaurant";

// Must be called from inside a catch block, since it takes the error from std::current_exception.
// The line is a prefix that the error text is appended to.
void printFailure(const QString& line)
{
    qDebug().noquote() << line + errorText(std::current_exception());
}

}

SupportService::SupportService(const AppDatabase& database, const CloudFunctionHelper& functions,
                               const FirebaseAuthNotifier& auth, QString demoEmail)
    : m_database(database), m_functions(functions), m_auth(auth), m_demoEmail(std::move(demoEmail))
{
}

bool SupportService::isDemo() const
{
    return m_database.isDemo();
}

QString SupportService::newId() const
{
    return randomDocumentId();
}

std::optional<SupportWrites::Store> SupportService::store() const
{
    // A demo uses its fixed store whoever is signed in, so the auth state is not looked at. The
    // name stays empty in both modes; the demo writes fill it from the store's profile.
    if (isDemo())
        return SupportWrites::Store{QString::fromLatin1(demoStoreId), {}, m_demoEmail};
    const std::optional<IdentityUser>& user = m_auth.state().firebaseUser;
    if (!user || user->uid.isEmpty())
        return std::nullopt;
    return SupportWrites::Store{user->uid, {}, user->email};
}

QCoro::Task<std::optional<QString>> SupportService::createTicket(QString subject, QString message, QStringList tags) const
{
    // Tested before any id is made or call sent, so with nobody signed in nothing is written and
    // nothing printed.
    std::optional<SupportWrites::Store> account = store();
    if (!account)
        co_return std::nullopt;
    const QString ticketId = newId();
    const QString messageId = newId();
    try {
        // Live, the account only serves as the signed-in check above; its id and email are not
        // part of the data sent.
        if (!isDemo()) {
            const QVariantMap data{{"ticketId", ticketId}, {"messageId", messageId}, {"subject", subject},
                                   {"description", message}, {"tags", tags}};
            const QVariantMap reply = co_await m_functions.call(CloudFunctions::createSupportTicket, data);
            // The id in the reply is what the caller gets, not the one made above.
            co_return reply.value(QStringLiteral("ticketId")).toString();
        }
        const Database db = m_database.database();
        const DocumentSnapshot profile = co_await db.doc(QStringLiteral("users/") + account->id).get();
        // Each gap falls through to an empty string: no profile document gives an empty map, and
        // no shopName gives an invalid QVariant. Both then end up as "Unknown Shop".
        account->name = profile.data().value_or(QVariantMap()).value(QStringLiteral("shopName")).toString();
        if (account->name.isEmpty())
            account->name = QStringLiteral("Unknown Shop");
        co_await commitWrites(db, SupportWrites::createTicket(ticketId, messageId, *account, subject, message, tags,
                                                              db.engine()->fieldValueForm()));
        co_return ticketId;
    } catch (...) {
        printFailure(QStringLiteral("❌ SupportService: Failed to create ticket: "));
    }
    co_return std::nullopt;
}

QCoro::Task<bool> SupportService::sendMessage(QString ticketId, QString text) const
{
    std::optional<SupportWrites::Store> account = store();
    if (!account)
        co_return false;
    const QString messageId = newId();
    try {
        if (!isDemo()) {
            const QVariantMap data{{"ticketId", ticketId}, {"messageId", messageId}, {"text", text}};
            co_await m_functions.call(CloudFunctions::sendSupportMessage, data);
            co_return true;
        }
        const Database db = m_database.database();
        // The lambda captures copies, since its body runs later as a coroutine of its own. The
        // shared copy stays unchanged, and each run starts from a fresh author, so a repeated run
        // does not see a name set by an earlier one.
        const SupportWrites::Store known = *account;
        // The message and the reopening of a resolved ticket land together, judged on the
        // ticket as it is then.
        const std::function<QCoro::Task<>(Transaction&)> write = [db, known, ticketId, messageId,
                                                                  text](Transaction& transaction) -> QCoro::Task<> {
            SupportWrites::Store author = known;
            const DocumentSnapshot ticket = co_await transaction.get(db.doc(SupportWrites::ticketPath(ticketId)));
            // Throwing leaves before any write is queued, so a message cannot be added under a
            // ticket that does not exist. The check also makes the dereference of ticket.data()
            // below valid.
            if (!ticket.exists())
                throw DatabaseError::state(QStringLiteral("No ticket ") + ticketId);
            const DocumentSnapshot profile = co_await transaction.get(db.doc(QStringLiteral("users/") + author.id));
            author.name = profile.data().value_or(QVariantMap()).value(QStringLiteral("shopName")).toString();
            if (author.name.isEmpty())
                author.name = QStringLiteral("Unknown Shop");
            // The status comes from the transaction's own read and decides which operations
            // storeMessage returns, so reading it outside could act on an outdated one. Both reads
            // are done before the first write is queued.
            const QString status = ticket.data()->value(QStringLiteral("status")).toString();
            for (const WriteOperation& op : SupportWrites::storeMessage(ticketId, messageId, author, text, status,
                                                                        db.engine()->fieldValueForm())) {
                // Operations are replayed one by one on the transaction instead of through
                // commitWrites, so that they belong to the same unit as the reads. Whatever is not
                // a Set is applied as an update.
                if (op.kind == WriteOperation::Kind::Set)
                    transaction.set(db.doc(op.path), op.data, {op.merge});
                else
                    transaction.update(db.doc(op.path), op.data);
            }
        };
        co_await db.runTransaction(write);
        co_return true;
    } catch (...) {
        printFailure(QStringLiteral("❌ SupportService: Failed to send message: "));
    }
    co_return false;
}

QCoro::Task<bool> SupportService::closeTicket(QString ticketId) const
{
    // No account is needed here, so unlike createTicket and sendMessage this does not stop early
    // when nobody is signed in.
    const QString messageId = newId();
    try {
        if (!isDemo()) {
            const QVariantMap data{{"ticketId", ticketId}, {"messageId", messageId}};
            co_await m_functions.call(CloudFunctions::closeSupportTicket, data);
            co_return true;
        }
        const Database db = m_database.database();
        co_await commitWrites(db, SupportWrites::closeTicket(ticketId, messageId, db.engine()->fieldValueForm()));
        co_return true;
    } catch (...) {
        printFailure(QStringLiteral("❌ SupportService: Failed to close ticket: "));
    }
    co_return false;
}

QCoro::Task<> SupportService::markRead(QString ticketId) const
{
    try {
        if (!isDemo()) {
            const QVariantMap data{{"ticketId", ticketId}};
            co_await m_functions.call(CloudFunctions::markSupportTicketRead, data);
            co_return;
        }
        QList<WriteOperation> mark{SupportWrites::markRead(ticketId, true)};
        // A failure in either mode ends in the empty handler below, so callers cannot tell whether
        // the mark landed.
        co_await commitWrites(m_database.database(), std::move(mark));
    } catch (...) {
    }
}

SnapshotStream<QList<SupportTicket>> SupportService::myTicketsStream() const
{
    // The account is read once, when the stream is made. A later sign-in or change of account does
    // not alter this stream; a new one has to be asked for.
    const std::optional<SupportWrites::Store> account = store();
    if (!account)
        return singleValueStream(QList<SupportTicket>());
    // Sorting comes before the limit, so the tickets left out are those updated longest ago: of 60
    // tickets, the 10 least recently updated are missing.
    const Query query = m_database.database()
                            .collection(QStringLiteral("support_tickets"))
                            .where(FieldPath(QStringLiteral("storeId")), FilterOperator::IsEqualTo, account->id)
                            .orderBy(FieldPath(QStringLiteral("updatedAt")), true)
                            .limit(listLimit);
    return mapStream<QList<SupportTicket>>(query.snapshots(), [](const QuerySnapshot& snapshot) {
        QList<SupportTicket> tickets;
        for (const DocumentSnapshot& document : snapshot.docs())
            tickets.append(SupportTicket::fromFirestore(document.id(), document.data().value_or(QVariantMap())));
        return tickets;
    });
}

SnapshotStream<QList<ChatMessage>> SupportService::messagesStream(const QString& ticketId) const
{
    // Ascending by creation, so the conversation reads oldest first, and without a limit, so the
    // whole of it is delivered.
    const Query query = m_database.database()
                            .collection(SupportWrites::ticketPath(ticketId) + QStringLiteral("/messages"))
                            .orderBy(FieldPath(QStringLiteral("createdAt")));
    return mapStream<QList<ChatMessage>>(query.snapshots(), [](const QuerySnapshot& snapshot) {
        QList<ChatMessage> messages;
        for (const DocumentSnapshot& document : snapshot.docs())
            messages.append(ChatMessage::fromFirestore(document.id(), document.data().value_or(QVariantMap())));
        return messages;
    });
}

SnapshotStream<std::optional<SupportTicket>> SupportService::ticketStream(const QString& ticketId) const
{
    const DocumentReference ticket = m_database.database().doc(SupportWrites::ticketPath(ticketId));
    return mapStream<std::optional<SupportTicket>>(ticket.snapshots(), [](const DocumentSnapshot& snapshot) {
        // A missing document is delivered as an empty optional rather than an error, which lets a
        // screen tell it from one still loading. Past this check the data can be dereferenced.
        if (!snapshot.exists())
            return std::optional<SupportTicket>();
        return std::optional<SupportTicket>(SupportTicket::fromFirestore(snapshot.id(), *snapshot.data()));
    });
}
