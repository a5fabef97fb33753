/*
 * Connects the support services' streams to the provider scope. The reads of demoGeneration and
 * userId drop their results on purpose: they are there to tie the provider to that value, so that
 * its stream is built again when the value changes. Keyed providers take the ticket id from the
 * ref's key.
 */
#include "features/support/providers/support_providers.h"

#include "features/support/services/support_service.h"

SnapshotStream<QList<SupportTicket>> MyTicketsProvider::build(ProviderRef ref)
{
    ref.demoGeneration();
    ref.userId();
    return ref.service<const SupportService>().myTicketsStream();
}

SnapshotStream<QList<ChatMessage>> TicketMessagesProvider::build(ProviderRef ref)
{
    ref.demoGeneration();
    return ref.service<const SupportService>().messagesStream(ref.key().toString());
}

SnapshotStream<std::optional<SupportTicket>> SupportTicketProvider::build(ProviderRef ref)
{
    ref.demoGeneration();
    return ref.service<const SupportService>().ticketStream(ref.key().toString());
}

SnapshotStream<QList<SupportTicket>> AllAdminTicketsProvider::build(ProviderRef ref)
{
    // Without this read the inbox would stay tied to the stream made for the earlier sign-in.
    ref.userId();
    return ref.service<const SupportAdminService>().allTicketsStream();
}

SnapshotStream<TicketThread> AdminTicketProvider::build(ProviderRef ref)
{
    ref.userId();
    return ref.service<const SupportAdminService>().ticketStream(ref.key().toString());
}
