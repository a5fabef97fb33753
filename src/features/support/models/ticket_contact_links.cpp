/*
 * Builds the links an operator uses to write to a ticket's store. Both carry the store's name, the
 * ticket's subject and the short reference, so a reply can be matched to its ticket.
 */
#include "features/support/models/ticket_contact_links.h"

#include "core/utils/chat_links.h"
#include "core/utils/upi_links.h"
#include "features/support/models/support_ticket.h"

namespace TicketContactLinks {

QString shortReference(const QString& ticketId)
{
    return ticketId.left(8);
}

QUrl email(const SupportTicket& ticket)
{
    const QString subject =
        QStringLiteral("Re: %1 [Ticket #%2]").arg(ticket.subject, shortReference(ticket.id));
    const QString body =
        QStringLiteral("Hi %1,\n\nRegarding your support ticket: %2\n").arg(ticket.storeName, ticket.subject);
    // "@" is left unencoded to keep the address readable as one, while a "?" or "&" in it becomes
    // an escape and cannot start a new query field.
    const QByteArray address = QUrl::toPercentEncoding(ticket.storeEmail, "@");
    const QString link = QStringLiteral("mailto:") + QString::fromLatin1(address) + QStringLiteral("?subject=") +
                         UpiLinks::encodeComponent(subject) + QStringLiteral("&body=") +
                         UpiLinks::encodeComponent(body);
    // Strict parsing gives an invalid QUrl for a malformed link instead of repairing it.
    return QUrl::fromEncoded(link.toLatin1(), QUrl::StrictMode);
}

QUrl whatsApp(const QString& host, const SupportTicket& ticket)
{
    const QString text = QStringLiteral("Hi %1, this is regarding your support ticket: %2 [#%3]")
                             .arg(ticket.storeName, ticket.subject, shortReference(ticket.id));
    return ChatLinks::whatsAppWeb(host, QString(), text);
}

}
