#pragma once
#include "core/data/db/snapshot_stream.h"
#include "core/services/callable_function.h"
#include "features/support/models/support_ticket.h"

#include <QCoroTask>
#include <QList>
#include <optional>

class CloudFunctionHelper;
class Clock;

// One ticket as an operator opens it: the ticket (none when no ticket has the id) and its
// conversation, oldest first.
struct TicketThread
{
    std::optional<SupportTicket> ticket;
    QList<ChatMessage> messages;

    friend bool operator==(const TicketThread&, const TicketThread&) = default;
};

// The operators' side of support, every read and write a call of the local cloud's operator
// functions (a store's rules let no client read another's tickets). The reads are polled every
// 5 seconds; the writes say whether they landed (a failure is printed).
class SupportAdminService
{
public:
    static constexpr int inboxLimit = 200;

    SupportAdminService(const CloudFunctionHelper& functions, Clock& clock);

    QCoro::Task<QList<SupportTicket>> getAllTickets() const;
    QCoro::Task<TicketThread> getTicket(QString ticketId) const;
    // The 200 most recently updated tickets of every store.
    SnapshotStream<QList<SupportTicket>> allTicketsStream() const;
    SnapshotStream<TicketThread> ticketStream(const QString& ticketId) const;

    // Never fails.
    QCoro::Task<> markTicketReadAdmin(QString ticketId) const;
    // The reply goes under the name of the caller's token.
    QCoro::Task<bool> sendAdminMessage(QString text, QString ticketId) const;
    QCoro::Task<bool> updateTicketStatus(QString ticketId, QString status) const;
    QCoro::Task<bool> updateTicketPriority(QString ticketId, QString priority) const;
    // Adds or removes the one tag.
    QCoro::Task<bool> updateTicketTags(QString ticketId, QString tag, bool adding) const;

private:
    QCoro::Task<bool> write(CallableFunction function, QVariantMap data, QString failure) const;

    const CloudFunctionHelper& m_functions;
    Clock& m_clock;
};
