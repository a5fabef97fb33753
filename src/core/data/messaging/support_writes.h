#pragma once
#include "core/data/db/field_transform.h"
#include "core/data/db/write_operation.h"

#include <QList>
#include <QString>
#include <QStringList>

// The support tickets' writes, built once for the demo database and the local cloud's
// handlers alike: "support_tickets/{id}" and its "messages", every transform in the form of the
// database it goes to.
namespace SupportWrites {

inline constexpr int subjectLimit = 100;
inline constexpr int descriptionLimit = 1000;
inline constexpr int messageLimit = 2000;

inline const QStringList categories{"billing", "bug", "feature-request", "account",
                                    "printing", "sync-issue", "subscription", "general"};
inline const QStringList statuses{"open", "inProgress", "resolved", "closed"};
inline const QStringList priorities{"low", "medium", "high", "urgent"};

QString ticketPath(const QString& ticketId);
QString messagePath(const QString& ticketId, const QString& messageId);

// Who raises a ticket: the signed-in account (or the demo's), with its shop name then.
struct Store
{
    QString id;
    QString name;
    QString email;
};

// A new ticket with its first message, one commit.
QList<WriteOperation> createTicket(const QString& ticketId, const QString& messageId, const Store& store,
                                   const QString& subject, const QString& message, const QStringList& tags,
                                   FieldTransform::Form form);
// A store message and the ticket's last message and counters; a ticket stored as resolved
// (`status`, as read in the same commit) opens again.
QList<WriteOperation> storeMessage(const QString& ticketId, const QString& messageId, const Store& store,
                                   const QString& text, const QString& status, FieldTransform::Form form);
// Closed, whatever it was, with a notice.
QList<WriteOperation> closeTicket(const QString& ticketId, const QString& messageId, FieldTransform::Form form);
// The store's unread counter, or the operators', back to 0.
WriteOperation markRead(const QString& ticketId, bool byStore);

// An operator's reply under their name; the status stays.
QList<WriteOperation> operatorMessage(const QString& ticketId, const QString& messageId, const QString& operatorName,
                                      const QString& text, FieldTransform::Form form);
// A status change with its notice; "closedAt" stamped when closed, never cleared.
QList<WriteOperation> statusChange(const QString& ticketId, const QString& messageId, const QString& status,
                                   FieldTransform::Form form);
WriteOperation priorityChange(const QString& ticketId, const QString& priority);
// Adds or removes the one tag, so changes that cross both hold.
WriteOperation tagChange(const QString& ticketId, const QString& tag, bool adding, FieldTransform::Form form);

// "Ticket status changed to In Progress." and the like.
QString statusNotice(const QString& status);

}
