#pragma once
#include "core/providers/provider.h"
#include "features/support/models/support_ticket.h"
#include "features/support/services/support_admin_service.h"

#include <QList>
#include <optional>

// The signed-in store's tickets, live; made again on a sign-in change and every demo start,
// end and reset.
class MyTicketsProvider : public StreamProvider<QList<SupportTicket>>
{
    SnapshotStream<QList<SupportTicket>> build(ProviderRef ref) override;
};

// One ticket's conversation, oldest first, keyed by the ticket id.
class TicketMessagesProvider : public StreamProvider<QList<ChatMessage>>
{
    SnapshotStream<QList<ChatMessage>> build(ProviderRef ref) override;
};

// One ticket, keyed by its id; none while it does not exist.
class SupportTicketProvider : public StreamProvider<std::optional<SupportTicket>>
{
    SnapshotStream<std::optional<SupportTicket>> build(ProviderRef ref) override;
};

// Every store's tickets as the operators' inbox shows them, polled.
class AllAdminTicketsProvider : public StreamProvider<QList<SupportTicket>>
{
    SnapshotStream<QList<SupportTicket>> build(ProviderRef ref) override;
};

// One ticket with its conversation as an operator opens it, polled, keyed by the ticket id; a
// refresh reads at once.
class AdminTicketProvider : public StreamProvider<TicketThread>
{
    SnapshotStream<TicketThread> build(ProviderRef ref) override;
};
