/*
 * Carries the operators' support work over cloud function calls. Reads unpack a reply map into
 * tickets and messages, restoring their times first, and the two streams repeat those reads
 * through a poller. Message, status, priority and tag changes share one write helper that turns an
 * exception into a printed line and false. Reads have no such guard, so a failed call reaches
 * whoever awaits them or the poller. The object keeps only references, so the functions helper and
 * the clock must outlive it.
 */
#include "features/support/services/support_admin_service.h"

#include "core/data/poll_calls.h"
#include "core/services/cloud_function_helper.h"
#include "core/utils/error_text.h"
#include "core/utils/identifiers.h"
#include "domain/functions/function_contract.h"
#include "domain/monitoring/monitoring_wire.h"

#include <QDebug>

namespace {

// A document as the functions send it, its times (milliseconds) as timestamps again.
QVariantMap storedForm(const QVariant& sent)
{
    // Only the fields named here are turned back into timestamps, so a new time field in tickets
    // or messages has to be added to this list. One list serves both kinds of document.
    static const QStringList times{QStringLiteral("createdAt"), QStringLiteral("updatedAt"), QStringLiteral("closedAt"),
                                   QStringLiteral("readAt")};
    return MonitoringWire::fromJson(sent.toMap(), times);
}

QString idOf(const QVariantMap& fields)
{
    return fields.value(QStringLiteral("id")).toString();
}

}

SupportAdminService::SupportAdminService(const CloudFunctionHelper& functions, Clock& clock)
    : m_functions(functions), m_clock(clock)
{
}

QCoro::Task<QList<SupportTicket>> SupportAdminService::getAllTickets() const
{
    const QVariantMap data{{QStringLiteral("limit"), inboxLimit}};
    const QVariantMap reply = co_await m_functions.call(CloudFunctions::getAllSupportTickets, data);
    QList<SupportTicket> tickets;
    // A reply without "tickets" gives an empty QVariantList, and so an empty result rather than an
    // error.
    for (const QVariant& entry : reply.value(QStringLiteral("tickets")).toList()) {
        const QVariantMap fields = storedForm(entry);
        // The id travels inside the sent fields, whereas a database snapshot has it apart, so it
        // is taken out and passed separately.
        tickets.append(SupportTicket::fromFirestore(idOf(fields), fields));
    }
    co_return tickets;
}

// The id is taken by value because a coroutine copies its parameters into its frame; a reference
// could dangle once the call suspends.
QCoro::Task<TicketThread> SupportAdminService::getTicket(QString ticketId) const
{
    const QVariantMap data{{QStringLiteral("ticketId"), ticketId}};
    const QVariantMap reply = co_await m_functions.call(CloudFunctions::getSupportTicket, data);
    TicketThread thread;
    const QVariant ticket = reply.value(QStringLiteral("ticket"));
    // A missing key and an explicit null both mean no such ticket and leave the optional empty, so
    // a reply of {ticket: null, messages: []} becomes a thread with neither.
    if (ticket.isValid() && !ticket.isNull()) {
        const QVariantMap fields = storedForm(ticket);
        thread.ticket = SupportTicket::fromFirestore(idOf(fields), fields);
    }
    for (const QVariant& entry : reply.value(QStringLiteral("messages")).toList()) {
        const QVariantMap fields = storedForm(entry);
        thread.messages.append(ChatMessage::fromFirestore(idOf(fields), fields));
    }
    co_return thread;
}

SnapshotStream<QList<SupportTicket>> SupportAdminService::allTicketsStream() const
{
    return CallPoller<QList<SupportTicket>>::stream(m_clock, [this] { return getAllTickets(); });
}

SnapshotStream<TicketThread> SupportAdminService::ticketStream(const QString& ticketId) const
{
    // The lambda outlives this call, so it copies the id instead of holding the reference. It also
    // holds this, so the service must live as long as the stream.
    return CallPoller<TicketThread>::stream(m_clock, [this, ticketId] { return getTicket(ticketId); });
}

QCoro::Task<> SupportAdminService::markTicketReadAdmin(QString ticketId) const
{
    // A failed read mark is dropped without a print, so opening a ticket does not depend on it.
    try {
        const QVariantMap data{{QStringLiteral("ticketId"), ticketId}};
        co_await m_functions.call(CloudFunctions::markSupportTicketReadAdmin, data);
    } catch (...) {
    }
}

QCoro::Task<bool> SupportAdminService::write(CallableFunction function, QVariantMap data, QString failure) const
{
    try {
        co_await m_functions.call(function, data);
        co_return true;
    } catch (...) {
        // std::current_exception is set only while the handler runs, so the text is built here.
        // noquote keeps QDebug from wrapping the line in quotes and escaping it.
        qDebug().noquote() << failure + errorText(std::current_exception());
    }
    co_return false;
}

QCoro::Task<bool> SupportAdminService::sendAdminMessage(QString text, QString ticketId) const
{
    // The message id is drawn once per call, before sending; calling the method again makes a new
    // one.
    const QVariantMap data{{"ticketId", ticketId}, {"messageId", randomDocumentId()}, {"text", text}};
    const QString failure = QStringLiteral("❌ AdminFirestore: Failed to send admin message: ");
    const bool written = co_await write(CloudFunctions::sendAdminSupportMessage, data, failure);
    co_return written;
}

QCoro::Task<bool> SupportAdminService::updateTicketStatus(QString ticketId, QString status) const
{
    // A status change carries a message id of its own, unlike the priority and tag changes below.
    const QVariantMap data{{"ticketId", ticketId}, {"messageId", randomDocumentId()}, {"status", status}};
    const QString failure = QStringLiteral("❌ AdminFirestore: Failed to update ticket status: ");
    const bool written = co_await write(CloudFunctions::updateSupportTicketStatus, data, failure);
    co_return written;
}

QCoro::Task<bool> SupportAdminService::updateTicketPriority(QString ticketId, QString priority) const
{
    const QVariantMap data{{"ticketId", ticketId}, {"priority", priority}};
    const QString failure = QStringLiteral("❌ AdminFirestore: Failed to update priority: ");
    const bool written = co_await write(CloudFunctions::updateSupportTicketPriority, data, failure);
    co_return written;
}

QCoro::Task<bool> SupportAdminService::updateTicketTags(QString ticketId, QString tag, bool adding) const
{
    // One function handles both directions: adding true puts the tag on, false takes it off.
    const QVariantMap data{{"ticketId", ticketId}, {"tag", tag}, {"adding", adding}};
    const QString failure = QStringLiteral("❌ AdminFirestore: Failed to update tags: ");
    const bool written = co_await write(CloudFunctions::updateSupportTicketTags, data, failure);
    co_return written;
}
