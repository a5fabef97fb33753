#pragma once
#include "core/providers/record_list_model.h"
#include "features/permissions/widgets/rights_page_model.h"
#include "features/staff/models/staff_cards.h"

#include <QStringList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class CurrentHotelProvider;
class FilteredStaffProvider;
class MembersStreamProvider;
class StaffRoleFilterProvider;
class StaffSearchQueryProvider;
class StaffStreamProvider;

// "/staff": the store's members (never the owner; in a demo none linked to a staff record)
// and its PIN staff narrowed by the search text and role, each card with its four shortcuts;
// staff cards also with permissions, activation and deletion under the rights on "/staff".
// The owner sees the page without the view right.
class StaffScreenModel : public RightsPageModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool mayView READ mayView NOTIFY rightsChanged)
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY filterChanged)
    Q_PROPERTY(int roleIndex READ roleIndex WRITE setRoleIndex NOTIFY filterChanged)
    Q_PROPERTY(QStringList roleChoices READ roleChoices CONSTANT)
    Q_PROPERTY(RecordListModel* staff READ staff CONSTANT)
    Q_PROPERTY(RecordListModel* members READ members CONSTANT)
    Q_PROPERTY(QString notice READ notice NOTIFY statusChanged)
public:
    enum class Shortcut { Attendance, Payroll, Shift, CashRegister };
    Q_ENUM(Shortcut)

    explicit StaffScreenModel(QObject* parent = nullptr);
    explicit StaffScreenModel(const ServiceSet& services, QObject* parent = nullptr);
    ~StaffScreenModel() override;

    bool isOwner() const;
    bool mayView() const { return isOwner() || canView(); }
    QString searchText() const;
    void setSearchText(const QString& text);
    // 0 "All", then the staff roles in their order.
    int roleIndex() const;
    void setRoleIndex(int index);
    // "All", then each role's emoji, a blank and its label.
    QStringList roleChoices() const;
    RecordListModel* staff() { return &m_staffRows; }
    RecordListModel* members() { return &m_memberRows; }
    const QList<StaffCardRow>& shownStaff() const { return m_staffRows.records(); }
    const QList<MemberCardRow>& shownMembers() const { return m_memberRows.records(); }
    // "Error: " and the error, "No staff members yet"; else empty.
    QString notice() const;

    // Where a card's shortcut leads: {path, extra}. Empty for a card no longer listed.
    Q_INVOKABLE QVariantMap shortcut(const QString& cardId, bool member, Shortcut which) const;
    // The permission editor's extra ({"staff"}) for a listed staff member.
    Q_INVOKABLE QVariantMap permissionsExtra(const QString& staffId) const;
    // Flips the staff member's activation; not waited for, a failure on the red snack bar.
    Q_INVOKABLE void toggleActive(const QString& staffId);
    // Without the delete right the denial on the snack bar and false; else true for the
    // confirmation to open.
    Q_INVOKABLE bool requestDelete(const QString& staffId);
    // "Are you sure you want to delete Ravi?".
    Q_INVOKABLE QString deleteQuestion(const QString& staffId) const;
    // The confirmation's "Delete": once done, "<name> deleted" for 2 seconds.
    Q_INVOKABLE void confirmDelete(const QString& staffId);

signals:
    void filterChanged();

private:
    void attach(const ServiceSet* services) override;
    void show();
    std::optional<StaffModel> listedStaff(const QString& id) const;
    bool demo() const;

    ProviderHandle<StaffStreamProvider> m_all;
    ProviderHandle<FilteredStaffProvider> m_filtered;
    ProviderHandle<MembersStreamProvider> m_membersList;
    ProviderHandle<CurrentHotelProvider> m_hotel;
    StaffSearchQueryProvider* m_query = nullptr;
    StaffRoleFilterProvider* m_role = nullptr;
    RecordList<StaffCardRow> m_staffRows;
    RecordList<MemberCardRow> m_memberRows;
    QList<StoreMember> m_shownMembers;
};
