#pragma once
#include <QString>
#include <QUrl>

struct SupportTicket;

// The operator's two ways to write to a ticket's store outside the app. Every query value is
// encoded, so nothing a store typed can add to an address.
namespace TicketContactLinks {

// The ticket's first 8 characters (the whole id when shorter).
QString shortReference(const QString& ticketId);
// "mailto:" the store's address (none when it has none) with "Re: …" and a greeting.
QUrl email(const SupportTicket& ticket);
// The click-to-chat page on `host`, without a number, with the greeting as its text.
QUrl whatsApp(const QString& host, const SupportTicket& ticket);

}
