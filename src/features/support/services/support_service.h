#pragma once
#include "core/data/db/snapshot_stream.h"
#include "core/data/messaging/support_writes.h"
#include "features/support/models/support_ticket.h"

#include <QCoroTask>
#include <QList>
#include <optional>

class AppDatabase;
class CloudFunctionHelper;
class FirebaseAuthNotifier;

// The store's side of support. The store is the signed-in account (a member raises tickets
// under their own), or "demo_restaurant" with the deployment's demo address during a demo.
// Live, every write is a support function of the local cloud, which takes the store from the
// caller's token; in a demo the same writes go to the demo database. Ids are made here, so a
// repeated call writes nothing twice.
class SupportService
{
public:
    static constexpr int listLimit = 50;

    SupportService(const AppDatabase& database, const CloudFunctionHelper& functions, const FirebaseAuthNotifier& auth,
                   QString demoEmail);

    // None with nobody signed in or when it failed (printed).
    QCoro::Task<std::optional<QString>> createTicket(QString subject, QString message, QStringList tags) const;
    // Whether the message was written (a failure is printed).
    QCoro::Task<bool> sendMessage(QString ticketId, QString text) const;
    QCoro::Task<bool> closeTicket(QString ticketId) const;
    // Never fails.
    QCoro::Task<> markRead(QString ticketId) const;

    // The 50 most recently updated tickets of the store; one empty list with nobody signed in.
    SnapshotStream<QList<SupportTicket>> myTicketsStream() const;
    SnapshotStream<QList<ChatMessage>> messagesStream(const QString& ticketId) const;
    // None while the ticket does not exist.
    SnapshotStream<std::optional<SupportTicket>> ticketStream(const QString& ticketId) const;

    bool isDemo() const;

private:
    std::optional<SupportWrites::Store> store() const;
    QString newId() const;

    const AppDatabase& m_database;
    const CloudFunctionHelper& m_functions;
    const FirebaseAuthNotifier& m_auth;
    QString m_demoEmail;
};
