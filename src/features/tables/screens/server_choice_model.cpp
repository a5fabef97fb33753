/*
 * Feeds the server dialog from the live list of active staff. Attaching starts the watch, and each
 * change runs showStaff(), which sets either a state or the records. The table only supplies the
 * title and the current assignment.
 */
#include "features/tables/screens/server_choice_model.h"

#include "core/modules/service_set.h"
#include "features/staff/providers/staff_stream_provider.h"
#include "core/providers/provider_scope.h"

ServerChoiceModel::ServerChoiceModel(QObject* parent) : ScreenModel(parent) {}

ServerChoiceModel::ServerChoiceModel(const ServiceSet& services, QObject* parent) : ServerChoiceModel(parent)
{
    attachTo(&services);
}

ServerChoiceModel::~ServerChoiceModel() = default;

void ServerChoiceModel::attach(const ServiceSet* services)
{
    if (!services)
        return;
    m_live = services->get<ProviderScope>().watch<ActiveStaffStreamProvider>();
    connect(m_live.get(), &ProviderBase::changed, this, &ServerChoiceModel::showStaff);
    // The watch signals later changes only, so the state it already has is shown at once.
    showStaff();
}

void ServerChoiceModel::setTable(const QVariant& table)
{
    m_table = table.value<TableModel>();
    emit tableChanged();
}

QString ServerChoiceModel::title() const
{
    return QStringLiteral("Assign Server to ") + m_table.displayName();
}

void ServerChoiceModel::showStaff()
{
    // On the early returns the staff rows keep their last records; only the status changes.
    if (!showProviderState(*m_live, QStringLiteral("Could not load staff")))
        return;
    if (m_live->isLoading()) {
        setStatus(Status::Loading);
        return;
    }
    m_staff.setRecords(m_live->value());
    setStatus(m_staff.records().isEmpty() ? Status::Empty : Status::Ready);
}
