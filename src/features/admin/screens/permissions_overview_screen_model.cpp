/*
 * Shows the unfiltered member stream as rows and hands out the argument for the permission editor.
 * Attaching subscribes to the stream and shows its current value; each later change rebuilds the
 * kept members and the rows together. The kept members serve editorArgument, which needs more than
 * a row offers.
 */
#include "features/admin/screens/permissions_overview_screen_model.h"

#include "core/modules/service_set.h"
#include "core/providers/provider_scope.h"

PermissionsOverviewScreenModel::PermissionsOverviewScreenModel(QObject* parent) : ScreenModel(parent) {}

PermissionsOverviewScreenModel::PermissionsOverviewScreenModel(const ServiceSet& services, QObject* parent)
    : PermissionsOverviewScreenModel(parent)
{
    attachTo(&services);
}

PermissionsOverviewScreenModel::~PermissionsOverviewScreenModel() = default;

void PermissionsOverviewScreenModel::attach(const ServiceSet* services)
{
    if (!services)
        return;
    m_list = services->get<ProviderScope>().watch<MembersStreamProvider>();
    connect(m_list.get(), &ProviderBase::changed, this, &PermissionsOverviewScreenModel::showList);
    showList();
}

void PermissionsOverviewScreenModel::showList()
{
    // On false the earlier members and rows are left as they were.
    if (!showProviderState(*m_list))
        return;
    m_members = m_list->value();
    QList<MemberRow> rows;
    for (const StoreMember& member : std::as_const(m_members))
        rows.append(MemberRow::of(member));
    m_rows.setRecords(rows);
    setStatus(rows.isEmpty() ? Status::Empty : Status::Ready);
}

QString PermissionsOverviewScreenModel::notice() const
{
    return status() == Status::Failed ? QStringLiteral("Error: ") + errorText() : QString();
}

QVariant PermissionsOverviewScreenModel::editorArgument(const QString& memberId) const
{
    for (const StoreMember& member : m_members) {
        // The owner is skipped like a non-matching uid, so the loop runs out and an invalid
        // QVariant is returned.
        if (member.uid != memberId || member.role == StoreRole::owner)
            continue;
        QVariantMap argument = member.toFirestore();
        argument.insert(QStringLiteral("uid"), member.uid);
        return argument;
    }
    return {};
}
