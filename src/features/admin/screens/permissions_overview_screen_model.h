#pragma once
#include "core/providers/provider.h"
#include "core/providers/record_list_model.h"
#include "core/widgets/screen_model.h"
#include "features/admin/models/member_row.h"
#include "features/admin/providers/member_providers.h"

#include <QtQml/qqmlregistration.h>

// "/permissions": every member with their role and how many panels they may view, each but
// the owner leading to the member permission editor. Read only; the route guard decides who
// opens it. The status is the list's.
class PermissionsOverviewScreenModel : public ScreenModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(RecordListModel* members READ members CONSTANT)
    Q_PROPERTY(QString notice READ notice NOTIFY statusChanged)
public:
    explicit PermissionsOverviewScreenModel(QObject* parent = nullptr);
    explicit PermissionsOverviewScreenModel(const ServiceSet& services, QObject* parent = nullptr);
    ~PermissionsOverviewScreenModel() override;

    RecordListModel* members() { return &m_rows; }
    const QList<MemberRow>& shownMembers() const { return m_rows.records(); }
    // "Error: " and the error when the list failed; else empty.
    QString notice() const;
    // What "/members/permissions" is opened with; nothing for the owner's card.
    Q_INVOKABLE QVariant editorArgument(const QString& memberId) const;

private:
    void attach(const ServiceSet* services) override;
    void showList();

    ProviderHandle<MembersStreamProvider> m_list;
    QList<StoreMember> m_members;
    RecordList<MemberRow> m_rows;
};
