#include "features/tables/screens/server_choice_model.h"

#include "app/app_context.h"
#include "features/staff/providers/staff_stream_provider.h"

ServerChoiceModel::ServerChoiceModel(QObject* parent) : ScreenModel(parent) {}

ServerChoiceModel::ServerChoiceModel(AppContext& context, QObject* parent) : ServerChoiceModel(parent)
{
    attachTo(&context);
}

ServerChoiceModel::~ServerChoiceModel() = default;

void ServerChoiceModel::attach(AppContext* context)
{
    if (!context)
        return;
    m_live = context->providers().watch<ActiveStaffStreamProvider>();
    connect(m_live.get(), &ProviderBase::changed, this, &ServerChoiceModel::showStaff);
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
    if (!showProviderState(*m_live, QStringLiteral("Could not load staff")))
        return;
    if (m_live->isLoading()) {
        setStatus(Status::Loading);
        return;
    }
    m_staff.setRecords(m_live->value());
    setStatus(m_staff.records().isEmpty() ? Status::Empty : Status::Ready);
}
