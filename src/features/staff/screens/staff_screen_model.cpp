/*
 * Combines the store's members and its PIN staff into two card lists and answers what each card's
 * shortcuts and actions lead to. attach() takes the shared search and role filters and watches the
 * staff, filtered staff and member providers; a change in one of these three runs show(), which
 * rebuilds both lists. Lookups by id go to the provider's staff list or to m_shownMembers, not to
 * the card rows. Deleting takes three calls from the page: requestDelete(), deleteQuestion() and
 * confirmDelete(). Activation and deletion run as tasks and don't edit the rows themselves.
 */
#include "features/staff/screens/staff_screen_model.h"

#include "core/data/app_database.h"
#include "core/modules/service_set.h"
#include "core/providers/provider_scope.h"
#include "domain/permissions/permission_modules.h"
#include "features/hotels/providers/hotel_providers.h"
#include "features/permissions/providers/members_stream_provider.h"
#include "features/staff/providers/staff_list_providers.h"
#include "features/staff/providers/staff_stream_provider.h"
#include "features/staff/services/staff_service.h"
#include "features/staff/staff_routes.h"

#include <array>

namespace {

// This order sets both the choices and the role index, which is one higher than the position here
// because 0 stands for "All": chef, at position 1, has index 2.
constexpr std::array roles{StaffRole::waiter, StaffRole::chef, StaffRole::manager, StaffRole::cashier};

// The id is taken by value so that the coroutine's frame owns it; a reference could outlive the
// caller's string while the deletion is awaited.
QCoro::Task<> deleted(const StaffService* service, QString id)
{
    co_await service->deleteStaff(std::move(id));
}

QCoro::Task<> toggled(const StaffService* service, QString id, bool active)
{
    co_await service->toggleStaffActive(std::move(id), active);
}

}  // namespace

StaffScreenModel::StaffScreenModel(QObject* parent) : RightsPageModel(PermissionModules::staff, parent) {}

StaffScreenModel::StaffScreenModel(const ServiceSet& services, QObject* parent) : StaffScreenModel(parent)
{
    attachTo(&services);
}

// Defined here because the header only forward-declares the provider types its handles refer to,
// while they are complete in this file.
StaffScreenModel::~StaffScreenModel() = default;

void StaffScreenModel::attach(const ServiceSet* services)
{
    if (!services) {
        setStatus(Status::Failed, QStringLiteral("Error: no app services"));
        return;
    }
    followRights(*services);
    ProviderScope& scope = services->get<ProviderScope>();
    m_query = &scope.kept<StaffSearchQueryProvider>();
    m_role = &scope.kept<StaffRoleFilterProvider>();
    connect(m_query, &ProviderBase::changed, this, &StaffScreenModel::filterChanged);
    connect(m_role, &ProviderBase::changed, this, &StaffScreenModel::filterChanged);
    m_hotel = scope.watch<CurrentHotelProvider>();
    // isOwner() reads the hotel and feeds mayView, so a new hotel value has to be announced as a
    // change of rights.
    connect(m_hotel.get(), &ProviderBase::changed, this, &RightsPageModel::rightsChanged);
    m_all = scope.watch<StaffStreamProvider>();
    m_filtered = scope.watch<FilteredStaffProvider>();
    m_membersList = scope.watch<MembersStreamProvider>();
    // Connected only after all three handles are set, so show() can read each of them once it has
    // found m_filtered set.
    for (ProviderBase* source : std::initializer_list<ProviderBase*>{m_all.get(), m_filtered.get(), m_membersList.get()})
        connect(source, &ProviderBase::changed, this, &StaffScreenModel::show);
    // The providers may already hold values from earlier use and then send no change, so the first
    // state is announced and shown by hand.
    emit filterChanged();
    show();
}

// False until the current hotel is known, so the owner's extra rights appear only once it has
// loaded.
bool StaffScreenModel::isOwner() const
{
    return m_hotel && m_hotel->value() && m_hotel->value()->role == QLatin1String("owner");
}

bool StaffScreenModel::demo() const
{
    return services() && services()->get<AppDatabase>().isDemo();
}

QString StaffScreenModel::searchText() const
{
    return m_query ? m_query->value() : QString();
}

void StaffScreenModel::setSearchText(const QString& text)
{
    if (m_query && text != m_query->value())
        m_query->set(text);
}

int StaffScreenModel::roleIndex() const
{
    if (!m_role || !m_role->value())
        return 0;
    return int(std::find(roles.begin(), roles.end(), *m_role->value()) - roles.begin()) + 1;
}

// Index 3 sets manager; 0 and indexes beyond the roles set nullopt, which is no role filter. An
// unchanged index returns early, so the provider isn't set again with the same role.
void StaffScreenModel::setRoleIndex(int index)
{
    if (!m_role || index == roleIndex())
        return;
    m_role->set(index >= 1 && index <= int(roles.size()) ? std::optional<StaffRole>(roles.at(index - 1)) : std::nullopt);
}

QStringList StaffScreenModel::roleChoices() const
{
    QStringList choices{QStringLiteral("All")};
    for (StaffRole role : roles)
        choices.append(enumEmoji(role) + QLatin1Char(' ') + enumLabel(role));
    return choices;
}

void StaffScreenModel::show()
{
    if (!m_filtered)
        return;
    // A failing member list shows no members; the staff list decides the page.
    m_shownMembers = m_membersList->hasValue() && !m_membersList->hasError()
                         ? StaffCards::shownMembers(m_membersList->value(), m_all->value(), demo())
                         : QList<StoreMember>();
    // On false the card rows stay as they were, and the status is left to showProviderState().
    if (!showProviderState(*m_filtered))
        return;
    QList<MemberCardRow> memberRows;
    for (const StoreMember& member : m_shownMembers)
        memberRows.append(StaffCards::memberCard(member));
    QList<StaffCardRow> staffRows;
    const bool inDemo = demo();
    for (const StaffModel& staff : m_filtered->value())
        staffRows.append(StaffCards::staffCard(staff, inDemo));
    m_memberRows.setRecords(memberRows);
    m_staffRows.setRecords(staffRows);
    // The page counts as empty only when both lists are: a search that matches no staff still
    // leaves the members on show.
    setStatus(memberRows.isEmpty() && staffRows.isEmpty() ? Status::Empty : Status::Ready);
}

QString StaffScreenModel::notice() const
{
    return listNotice(QStringLiteral("No staff members yet"));
}

// Searches the unfiltered list, so a staff member is found even when the search or role hides the
// card. The result is a copy and stays valid when the provider's list changes.
std::optional<StaffModel> StaffScreenModel::listedStaff(const QString& id) const
{
    if (!m_all)
        return std::nullopt;
    for (const StaffModel& staff : m_all->value()) {
        if (staff.id == id)
            return staff;
    }
    return std::nullopt;
}

// The card id is a member's uid or a staff record's id, depending on the member flag, and goes out
// as "staffId" in both cases. Each shortcut adds only what its page is given: Shift adds nothing,
// CashRegister the name, Attendance the name, e-mail and role.
QVariantMap StaffScreenModel::shortcut(const QString& cardId, bool member, Shortcut which) const
{
    QString name;
    QString email;
    QString roleLabel;
    if (member) {
        const auto found = std::find_if(m_shownMembers.begin(), m_shownMembers.end(),
                                        [&](const StoreMember& m) { return m.uid == cardId; });
        if (found == m_shownMembers.end())
            return {};
        name = found->displayName;
        email = found->email;
        roleLabel = found->roleLabel();
    } else {
        const std::optional<StaffModel> staff = listedStaff(cardId);
        if (!staff)
            return {};
        name = staff->name;
        email = staff->email.value_or(QString());
        roleLabel = staff->roleLabel();
    }
    QString path;
    QVariantMap extra{{QStringLiteral("staffId"), cardId}};
    switch (which) {
    case Shortcut::Attendance:
        path = StaffRoutes::attendanceDetail();
        extra.insert({{QStringLiteral("staffName"), name}, {QStringLiteral("staffEmail"), email},
                      {QStringLiteral("staffRole"), roleLabel}});
        break;
    case Shortcut::Payroll: {
        // A member's payroll may always be written here; the payroll writes are guarded.
        const bool mayAdd = member || isOwner() || canCreate();
        // Adding and editing are decided apart: for a staff card, a user who isn't the owner and
        // has the create right but not the update right gets canAdd true and canEdit false.
        const bool mayEdit = member || isOwner() || canUpdate();
        path = StaffRoutes::payroll();
        extra.insert({{QStringLiteral("staffName"), name}, {QStringLiteral("canAdd"), mayAdd},
                      {QStringLiteral("canEdit"), mayEdit}});
        break;
    }
    case Shortcut::Shift:
        path = StaffRoutes::shifts();
        break;
    case Shortcut::CashRegister:
        path = StaffRoutes::cashRegister();
        extra.insert(QStringLiteral("staffName"), name);
        break;
    }
    return {{QStringLiteral("path"), path}, {QStringLiteral("extra"), extra}};
}

// Hands over the whole record as it is listed now, a copy that doesn't follow later changes.
QVariantMap StaffScreenModel::permissionsExtra(const QString& staffId) const
{
    const std::optional<StaffModel> staff = listedStaff(staffId);
    if (!staff)
        return {};
    return {{QStringLiteral("staff"), QVariant::fromValue(*staff)}};
}

void StaffScreenModel::toggleActive(const QString& staffId)
{
    const std::optional<StaffModel> staff = listedStaff(staffId);
    if (!staff || !services())
        return;
    const StaffService* service = &services()->get<const StaffService>();
    // The new state is the opposite of the listed record, so it depends on the list as it stands
    // at the call, not on a value from the page.
    const bool active = !staff->isActive;
    run(toggled(service, staffId, active), [] {}, [this](const QString& error) { say(error, SnackBarTone::error); });
}

bool StaffScreenModel::requestDelete(const QString& staffId)
{
    // The order matters: an unlisted id gives false before allowed() is asked, so no denial is
    // shown for a card that has already gone.
    return listedStaff(staffId) && allowed(PermissionAction::delete_);
}

QString StaffScreenModel::deleteQuestion(const QString& staffId) const
{
    const std::optional<StaffModel> staff = listedStaff(staffId);
    return QStringLiteral("Are you sure you want to delete ") + (staff ? staff->name : QString()) + QStringLiteral("?");
}

void StaffScreenModel::confirmDelete(const QString& staffId)
{
    const std::optional<StaffModel> staff = listedStaff(staffId);
    if (!staff || !services())
        return;
    const StaffService* service = &services()->get<const StaffService>();
    // The name is copied before the run, because the record may have left the list by the time the
    // success message needs it.
    const QString name = staff->name;
    run(
        QStringLiteral("deleteStaff"), [service, staffId] { return deleted(service, staffId); },
        [this, name] { say(name + QStringLiteral(" deleted"), SnackBarTone::standard, 2000); },
        [this](const QString& error) { say(error, SnackBarTone::error); });
}
