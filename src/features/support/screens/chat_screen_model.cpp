/*
 * Shows one ticket's conversation to either side and sends replies. The role picks the path: an
 * operator watches AdminTicketProvider and writes through SupportAdminService, a store watches
 * TicketMessagesProvider and writes through SupportService. Changes from either provider end in
 * showMessages, which rebuilds the rows. The role has to be set before the first follow, because
 * only the handle for that role is filled.
 */
#include "features/support/screens/chat_screen_model.h"

#include "core/async/unobserved.h"
#include "core/data/messaging/support_writes.h"
#include "core/modules/service_set.h"
#include "core/providers/provider_scope.h"
#include "core/utils/clock.h"
#include "core/utils/formatters.h"
#include "features/support/services/support_admin_service.h"
#include "features/support/services/support_service.h"

namespace {

QString dateLine(const Timestamp& moment, const Timestamp& now)
{
    // Calendar days are compared, not hours: a message from 23:59 reads "Yesterday" two minutes
    // later. Going back by addDays also holds across the end of a month or year.
    const QDate day = moment.toDateTime().date();
    const QDate today = now.toDateTime().date();
    if (day == today)
        return QStringLiteral("Today");
    if (day == today.addDays(-1))
        return QStringLiteral("Yesterday");
    return Formatters::localPattern(moment, QStringLiteral("MMM d, yyyy"));
}

}

ChatScreenModel::ChatScreenModel(QObject* parent) : ScreenModel(parent)
{
    // sending is derived from the running actions, so their signal has to be passed on for the
    // property to update.
    connect(this, &ScreenModel::runningActionsChanged, this, &ChatScreenModel::sendingChanged);
    connect(this, &ScreenModel::message, &m_snackBar, &SnackBarHost::showMessage);
}

ChatScreenModel::ChatScreenModel(const ServiceSet& services, QString ticketId, QString role, QObject* parent)
    : ChatScreenModel(parent)
{
    m_ticketId = std::move(ticketId);
    m_role = std::move(role);
    attachTo(&services);
}

ChatScreenModel::~ChatScreenModel() = default;

QList<ChatRow> ChatScreenModel::rowsOf(const QList<ChatMessage>& messages, const QString& role, const Timestamp& now)
{
    QList<ChatRow> rows;
    for (qsizetype i = 0; i < messages.size(); ++i) {
        const ChatMessage& message = messages.at(i);
        // A row counts as own by role and not by sender id, so a reply from another operator is
        // also drawn on the viewer's side.
        ChatRow row{message.id, message.text, message.senderName, message.senderRole == role, message.isSystem(), {}, {}};
        if (message.createdAt) {
            row.time = Formatters::localPattern(*message.createdAt, QStringLiteral("h:mm AP"));
            // Only the direct neighbour is compared. Messages of Dec 9, Dec 9 and Dec 10 get a
            // separator on the first and third; a message without a time gets none, and the timed
            // one after it starts a new date line.
            const std::optional<Timestamp>& before = i > 0 ? messages.at(i - 1).createdAt : std::nullopt;
            if (i == 0 || !before || before->toDateTime().date() != message.createdAt->toDateTime().date())
                row.separator = dateLine(*message.createdAt, now);
        }
        rows.append(row);
    }
    return rows;
}

void ChatScreenModel::attach(const ServiceSet* services)
{
    if (!services)
        return;
    m_service = &services->get<const SupportService>();
    m_admin = &services->get<const SupportAdminService>();
    m_clock = &services->get<Clock>();
    m_scope = &services->get<ProviderScope>();
    // demo reads the service just set, so the view has to ask for it again.
    emit ticketChanged();
    follow();
}

void ChatScreenModel::setTicketId(const QString& ticketId)
{
    if (ticketId == m_ticketId)
        return;
    m_ticketId = ticketId;
    emit ticketChanged();
    follow();
}

bool ChatScreenModel::demo() const
{
    return m_service && m_service->isDemo();
}

void ChatScreenModel::follow()
{
    if (!m_scope || m_ticketId.isEmpty())
        return;
    if (!m_opened) {
        m_opened = true;
        // Not awaited: the conversation is shown whether or not the unread count could be cleared.
        startUnobserved(isOperator() ? m_admin->markTicketReadAdmin(m_ticketId) : m_service->markRead(m_ticketId));
    }
    if (isOperator()) {
        m_thread = m_scope->watch<AdminTicketProvider>(m_ticketId);
        connect(m_thread.get(), &ProviderBase::changed, this, &ChatScreenModel::showMessages);
    } else {
        m_list = m_scope->watch<TicketMessagesProvider>(m_ticketId);
        connect(m_list.get(), &ProviderBase::changed, this, &ChatScreenModel::showMessages);
    }
    // Draws a value the provider may already hold, for which no signal would follow.
    showMessages();
}

void ChatScreenModel::showMessages()
{
    const ProviderBase& source = isOperator() ? static_cast<const ProviderBase&>(*m_thread) : *m_list;
    if (!showProviderState(source, QStringLiteral("Error: ") + source.errorText()))
        return;
    const QList<ChatMessage>& messages = isOperator() ? m_thread->value().messages : m_list->value();
    // The clock is read on each rebuild, so "Today" and "Yesterday" are worked out afresh whenever
    // the messages change.
    m_rows.setRecords(rowsOf(messages, m_role, m_clock->now()));
    setStatus(m_rows.records().isEmpty() ? Status::Empty : Status::Ready);
}

int ChatScreenModel::messageLimit()
{
    return SupportWrites::messageLimit;
}

bool ChatScreenModel::send(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || !m_service)
        return false;
    return run(
        QStringLiteral("send"), [this, trimmed] { return write(trimmed); },
        [this, trimmed](bool sent) {
            if (sent) {
                // Only an operator has m_thread, whose polled content needs the refresh; the
                // store's list is live and brings the new message itself.
                if (m_thread)
                    m_thread->refresh();
                return;
            }
            say(QStringLiteral("Failed to send message"), SnackBarTone::error);
            emit textReturned(trimmed);
        },
        [this, trimmed](const QString&) {
            say(QStringLiteral("Failed to send message"), SnackBarTone::error);
            emit textReturned(trimmed);
        });
}

// The two services take their arguments in opposite order, text first for the operator and ticket
// id first for the store. Both are QString, so a swap would still compile.
QCoro::Task<bool> ChatScreenModel::write(QString text) const
{
    if (isOperator())
        return m_admin->sendAdminMessage(std::move(text), m_ticketId);
    return m_service->sendMessage(m_ticketId, std::move(text));
}
