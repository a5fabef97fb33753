#pragma once
#include "core/providers/record_list_model.h"
#include "features/admin/models/member_row.h"
#include "features/admin/providers/member_providers.h"
#include "features/permissions/widgets/rights_page_model.h"

#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// "/members": the store's members, narrowed by role; invitations, role changes and removals,
// each refused with the permission centre's text when the right on "/members" is missing. The
// owner's record is registered when the page opens. The status is the list's.
class MembersScreenModel : public RightsPageModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(RecordListModel* members READ members CONSTANT)
    Q_PROPERTY(QString notice READ notice NOTIFY statusChanged)
    Q_PROPERTY(QStringList roleFilterOptions READ roleFilterOptions CONSTANT)
    Q_PROPERTY(int roleFilterIndex READ roleFilterIndex WRITE setRoleFilterIndex NOTIFY roleFilterChanged)
    Q_PROPERTY(bool demo READ demo NOTIFY rightsChanged)
    Q_PROPERTY(QString inviteSubtitle READ inviteSubtitle NOTIFY rightsChanged)
    Q_PROPERTY(bool canOpenEquipment READ canOpenEquipment NOTIFY rightsChanged)
    Q_PROPERTY(bool canOpenLicenses READ canOpenLicenses NOTIFY rightsChanged)
    Q_PROPERTY(bool canOpenComplaints READ canOpenComplaints NOTIFY rightsChanged)
public:
    // How long the page's own notices stay.
    static constexpr int noticeMs = 2000;
    // The page's writes, as its dialogs' ActionButtons name them.
    static inline const QString inviteAction = QStringLiteral("invite");
    static inline const QString roleAction = QStringLiteral("changeRole");
    static inline const QString removeAction = QStringLiteral("removeMember");

    explicit MembersScreenModel(QObject* parent = nullptr);
    explicit MembersScreenModel(const ServiceSet& services, QObject* parent = nullptr);
    ~MembersScreenModel() override;

    RecordListModel* members() { return &m_rows; }
    const QList<MemberRow>& shownMembers() const { return m_rows.records(); }
    // "Error: " and the error when the list failed; else empty.
    QString notice() const;
    // "All Roles", then every role's label.
    QStringList roleFilterOptions() const;
    int roleFilterIndex() const;
    void setRoleFilterIndex(int index);
    bool demo() const;
    QString inviteSubtitle() const;
    bool canOpenEquipment() const;
    bool canOpenLicenses() const;
    bool canOpenComplaints() const;

    // Whether the invite dialog may open; refuses with a notice without the create right.
    Q_INVOKABLE bool requestInvite();
    // The dialog closed with "Create User": its values are checked here, then sent.
    Q_INVOKABLE void invite(const QString& email, const QString& displayName, const QString& password,
                            const QString& confirmation, const QString& role);
    // The roles a member can be given, owner left out: {role, label, description}.
    Q_INVOKABLE static QVariantList roleChoices();
    // Whether the change-role dialog may open for the member; nothing for the owner's row.
    Q_INVOKABLE bool requestRoleChange(const QString& memberId);
    Q_INVOKABLE QString changeRoleTitle(const QString& memberId) const;
    // The member's stored role name, the change-role dialog's first choice.
    Q_INVOKABLE QString roleOf(const QString& memberId) const;
    Q_INVOKABLE void changeRole(const QString& memberId, const QString& role);
    Q_INVOKABLE bool requestRemove(const QString& memberId);
    Q_INVOKABLE QString removeQuestion(const QString& memberId) const;
    Q_INVOKABLE void removeMember(const QString& memberId);
    // What "/members/permissions" is opened with for the member.
    Q_INVOKABLE QVariant editorArgument(const QString& memberId) const;
    // The row menu's entries by the rights: "Change Role", "Permissions", "Remove".
    Q_INVOKABLE QStringList menuEntries(const QString& memberId) const;

signals:
    void roleFilterChanged();

private:
    void attach(const ServiceSet* services) override;
    void showList();
    const StoreMember* find(const QString& memberId) const;
    bool allowed(bool right, PermissionAction action);

    ProviderHandle<FilteredMembersProvider> m_list;
    ProviderHandle<MemberRoleFilterProvider> m_roleFilter;
    ProviderHandle<RoutePermissionProvider> m_equipment;
    ProviderHandle<RoutePermissionProvider> m_licenses;
    ProviderHandle<RoutePermissionProvider> m_complaints;
    QList<StoreMember> m_members;
    RecordList<MemberRow> m_rows;
};
