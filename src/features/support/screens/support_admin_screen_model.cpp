/*
 * Shows operators the tickets of all stores, narrowed by a status chip. Attaching the services
 * starts a watch on the provider, and both its changes and a newly chosen chip go through
 * showList, which refills the rows, sets Ready or Empty and then signals. The filter is kept as
 * the stored status name, the same string the chips carry as their value.
 */
#include "features/support/screens/support_admin_screen_model.h"

#include "core/modules/service_set.h"
#include "core/providers/provider_scope.h"
#include "core/utils/clock.h"

SupportAdminScreenModel::SupportAdminScreenModel(QObject* parent) : ScreenModel(parent) {}

SupportAdminScreenModel::SupportAdminScreenModel(const ServiceSet& services, QObject* parent)
    : SupportAdminScreenModel(parent)
{
    attachTo(&services);
}

SupportAdminScreenModel::~SupportAdminScreenModel() = default;

void SupportAdminScreenModel::attach(const ServiceSet* services)
{
    if (!services)
        return;
    m_clock = &services->get<Clock>();
    m_list = services->get<ProviderScope>().watch<AllAdminTicketsProvider>();
    connect(m_list.get(), &ProviderBase::changed, this, &SupportAdminScreenModel::showList);
    showList();
}

QVariantList SupportAdminScreenModel::filters()
{
    // The empty value of "All" is what choose stores to mean no filter. The other chips pair the
    // stored name, which is matched on, with a label for display.
    QVariantList chips{QVariantMap{{"value", QString()}, {"label", QStringLiteral("All")}}};
    for (const TicketStatus status : {TicketStatus::open, TicketStatus::inProgress, TicketStatus::resolved,
                                      TicketStatus::closed})
        chips.append(QVariantMap{{"value", enumName(status)}, {"label", enumLabel(status)}});
    return chips;
}

void SupportAdminScreenModel::showList()
{
    if (!showProviderState(*m_list, QStringLiteral("Error: ") + m_list->errorText()))
        return;
    const QList<SupportTicket> shown = ticketsShown(m_list->value(), m_filter, m_clock->now());
    m_shown.setRecords(shown);
    setStatus(shown.isEmpty() ? Status::Empty : Status::Ready);
    emit filterChanged();
}

QString SupportAdminScreenModel::emptyText() const
{
    if (m_filter.isEmpty())
        return QStringLiteral("No support tickets yet");
    return QStringLiteral("No ") + m_filter + QStringLiteral(" tickets");
}

void SupportAdminScreenModel::choose(const QString& status)
{
    // Choosing the current chip again changes nothing, so neither the rows nor the signal are
    // touched.
    if (status == m_filter)
        return;
    m_filter = status;
    if (m_list)
        showList();
    // Needed for the time before a list is available, when showList is skipped or returns before
    // its own signal.
    emit filterChanged();
}
