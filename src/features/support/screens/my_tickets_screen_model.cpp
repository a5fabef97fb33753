/*
 * Feeds the support list and the single-ticket chat from watched providers and sends their actions
 * through the support service. Attaching the services starts the watch, and the provider's changed
 * signal drives each refresh. The list model filters the provider's tickets into rows and a
 * status, while the chat model reads its ticket on demand. Creating and closing run as named
 * actions that leave the rows and the held ticket alone, and both do nothing until services are
 * attached.
 */
#include "features/support/screens/my_tickets_screen_model.h"

#include "core/data/messaging/support_writes.h"
#include "core/modules/service_set.h"
#include "core/providers/provider_scope.h"
#include "core/utils/clock.h"
#include "features/support/services/support_service.h"

MyTicketsScreenModel::MyTicketsScreenModel(QObject* parent) : ScreenModel(parent)
{
    // The creating flag is computed from the running actions, so every change among them is passed
    // on, even when "create" is not the one that changed.
    connect(this, &ScreenModel::runningActionsChanged, this, &MyTicketsScreenModel::creatingChanged);
}

MyTicketsScreenModel::MyTicketsScreenModel(const ServiceSet& services, QObject* parent) : MyTicketsScreenModel(parent)
{
    attachTo(&services);
}

MyTicketsScreenModel::~MyTicketsScreenModel() = default;

void MyTicketsScreenModel::attach(const ServiceSet* services)
{
    if (!services)
        return;
    m_service = &services->get<const SupportService>();
    m_clock = &services->get<Clock>();
    m_list = services->get<ProviderScope>().watch<MyTicketsProvider>();
    connect(m_list.get(), &ProviderBase::changed, this, &MyTicketsScreenModel::showList);
    // The provider may already hold a value, with no further change to announce it, so the list is
    // shown once straight away.
    showList();
}

void MyTicketsScreenModel::showList()
{
    if (!showProviderState(*m_list, QStringLiteral("Error: ") + m_list->errorText()))
        return;
    const QList<SupportTicket> shown = ticketsShown(m_list->value(), m_filter, m_clock->now());
    m_shown.setRecords(shown);
    setStatus(shown.isEmpty() ? Status::Empty : Status::Ready);
    // Emitted after setRecords because emptyText reads the new rows and shares this signal, even
    // when the filter itself is the same.
    emit filterChanged();
}

QString MyTicketsScreenModel::emptyText() const
{
    // An account without tickets gets no text here even with a filter chosen; noTickets reports
    // that case.
    if (noTickets() || m_filter.isEmpty() || !m_shown.records().isEmpty())
        return {};
    return QStringLiteral("No ") + enumLabel(enumFromString<TicketStatus>(m_filter)).toLower() + QStringLiteral(" tickets");
}

bool MyTicketsScreenModel::noTickets() const
{
    // False until a value has arrived, so a list still loading is not reported as empty.
    return m_list && m_list->hasValue() && m_list->value().isEmpty();
}

QStringList MyTicketsScreenModel::categories() const
{
    return SupportWrites::categories;
}

QString MyTicketsScreenModel::categoryLabel(const QString& category)
{
    return QString(category).replace(QLatin1Char('-'), QLatin1Char(' ')).toUpper();
}

QColor MyTicketsScreenModel::filterColour(const QString& status)
{
    return status.isEmpty() ? QColor() : statusColor(enumFromString<TicketStatus>(status));
}

void MyTicketsScreenModel::choose(const QString& status)
{
    m_filter = status == m_filter ? QString() : status;
    if (m_list)
        showList();
    // showList returns early when the provider has nothing to show, so the new filter is announced
    // here as well.
    emit filterChanged();
}

bool MyTicketsScreenModel::create(const QString& category, const QString& subject, const QString& description)
{
    const QString s = subject.trimmed();
    const QString d = description.trimmed();
    // Blank is judged after trimming, so "  " counts as empty. Returning true only means the
    // action was started; its outcome comes later as ticketCreated or createFailed.
    if (s.isEmpty() || d.isEmpty() || !m_service)
        return false;
    const QStringList tags{category};
    run(
        QStringLiteral("create"), [this, s, d, tags] { return m_service->createTicket(s, d, tags); },
        [this](const std::optional<QString>& id) {
            // The service turns the failures it catches into an empty optional, so that and a
            // thrown error both end in createFailed.
            if (id)
                emit ticketCreated(*id);
            else
                emit createFailed();
        },
        [this](const QString&) { emit createFailed(); });
    return true;
}

TicketChatScreenModel::TicketChatScreenModel(QObject* parent) : ScreenModel(parent) {}

TicketChatScreenModel::TicketChatScreenModel(const ServiceSet& services, QString ticketId, QObject* parent)
    : TicketChatScreenModel(parent)
{
    m_ticketId = std::move(ticketId);
    attachTo(&services);
}

TicketChatScreenModel::~TicketChatScreenModel() = default;

void TicketChatScreenModel::attach(const ServiceSet* services)
{
    if (!services)
        return;
    m_service = &services->get<const SupportService>();
    m_scope = &services->get<ProviderScope>();
    setStatus(Status::Ready);
    follow();
}

void TicketChatScreenModel::setTicketId(const QString& ticketId)
{
    if (ticketId == m_ticketId)
        return;
    m_ticketId = ticketId;
    follow();
}

void TicketChatScreenModel::follow()
{
    if (!m_scope || m_ticketId.isEmpty())
        return;
    m_ticket = m_scope->watch<SupportTicketProvider>(m_ticketId);
    connect(m_ticket.get(), &ProviderBase::changed, this, &TicketChatScreenModel::changed);
    emit changed();
}

QString TicketChatScreenModel::title() const
{
    // Checked from the outside in, each test guarding the next dereference: no handle yet, nothing
    // loaded, then a loaded but empty optional because no ticket has the id.
    if (!m_ticket || !m_ticket->hasValue() || !m_ticket->value())
        return QStringLiteral("Support Chat");
    return m_ticket->value()->subject;
}

QString TicketChatScreenModel::statusLabel() const
{
    if (!m_ticket || !m_ticket->hasValue() || !m_ticket->value())
        return {};
    return m_ticket->value()->statusLabel();
}

void TicketChatScreenModel::closeTicket()
{
    if (!m_service)
        return;
    // Neither outcome is handled here: the service prints the failures it catches, and statusLabel
    // follows the watched ticket rather than this result.
    run(QStringLiteral("close"), [this] { return m_service->closeTicket(m_ticketId); }, [](bool) {},
        [](const QString&) {});
}
