/*
 * Runs the members page: it follows the role filter, the filtered member list and the page's
 * rights, and turns the dialogs' values into writes through MemberService. Each change of the list
 * passes through showList, which keeps the members for lookups by uid and the rows for display. A
 * dialog first asks requestInvite, requestRoleChange or requestRemove whether it may open, then
 * hands its values to invite, changeRole or removeMember. Those hold a coroutine under an action
 * name and report the outcome as a short notice, the page status or an app-wide error.
 */
#include "features/admin/screens/members_screen_model.h"

#include "core/modules/service_set.h"
#include "core/data/app_database.h"
#include "core/utils/error_text.h"
#include "core/utils/uncaught_errors.h"
#include "features/admin/services/member_account_error.h"
#include "features/staff/services/staff_service.h"
#include "features/admin/services/member_service.h"
#include "core/providers/provider_scope.h"

#include <stdexcept>

namespace {

// The order ties the filter's index to a role: index 0 is "All Roles", and a role at position n
// has index n + 1, so manager at position 1 is index 2. The options, the getter and the setter all
// read this list, so a reordering moves them together.
const QList<StoreRole> allRoles{StoreRole::owner,   StoreRole::manager, StoreRole::accountant,
                                StoreRole::cashier, StoreRole::staff,   StoreRole::custom};

// The invitation, worded as the page tells it: who was added, or why not.
QCoro::Task<QString> invited(const MemberService& members, const StaffService& staff, bool demo, QString email,
                             QString name, QString password, QString role)
{
    // Refusals become the returned text, so the caller gets them as an ordinary result and the
    // invitation does not count as a failed action. The strings are taken by value to survive the
    // suspensions; both services are references and must outlive the task.
    try {
        const MemberService::Invitation invitation = co_await members.inviteMember(email, name, password, role);
        if (!demo)
            co_return QStringLiteral("Added %1 as %2").arg(email, role.isEmpty() ? QStringLiteral("Team Member") : role);
        // The demo notice is given only once the staff record can be read back under the new
        // member's uid. The throw below lands in this function's own catch-all and comes out as
        // "Error: " text.
        const std::optional<StaffModel> linked = co_await staff.getStaff(invitation.member.uid);
        if (!linked || !invitation.demoPin)
            throw std::runtime_error("The linked demo staff record could not be loaded.");
        co_return QStringLiteral("Added local demo staff %1. PIN: %2. No cloud account was created.")
            .arg(email, *invitation.demoPin);
    } catch (const MemberAccountError& error) {
        // Codes arrive without their "auth/" prefix, which MemberService has already cut off.
        if (error.code() == QLatin1String("weak-password"))
            co_return QStringLiteral("Password must be at least 6 characters");
        if (error.code() == QLatin1String("invalid-email"))
            co_return QStringLiteral("Invalid email address");
        co_return error.message().isEmpty() ? error.code() : error.message();
    } catch (...) {
        co_return QStringLiteral("Error: ") + errorText(std::current_exception());
    }
}

// Failures the page does not word go to the app-wide error capture.
void reportUncaught(const QString& error)
{
    UncaughtErrors::report(std::make_exception_ptr(std::runtime_error(error.toStdString())));
}

}

// The route given here is the one whose create, update and delete rights the page asks about.
MembersScreenModel::MembersScreenModel(QObject* parent) : RightsPageModel(MemberService::route, parent) {}

MembersScreenModel::MembersScreenModel(const ServiceSet& services, QObject* parent) : MembersScreenModel(parent)
{
    attachTo(&services);
}

MembersScreenModel::~MembersScreenModel() = default;

void MembersScreenModel::attach(const ServiceSet* services)
{
    // Without services nothing is subscribed, so the provider handles can be null; the getters
    // test for that.
    if (!services)
        return;
    followRights(*services);
    ProviderScope& scope = services->get<ProviderScope>();
    m_equipment = scope.watch<RoutePermissionProvider>(QStringLiteral("/equipment"));
    m_licenses = scope.watch<RoutePermissionProvider>(QStringLiteral("/licenses"));
    m_complaints = scope.watch<RoutePermissionProvider>(QStringLiteral("/complaints"));
    // The shortcut getters notify through rightsChanged, so a change on any of the three routes
    // has to be passed on to it.
    for (const ProviderHandle<RoutePermissionProvider>* shortcut : {&m_equipment, &m_licenses, &m_complaints})
        connect(shortcut->get(), &ProviderBase::changed, this, &RightsPageModel::rightsChanged);
    m_roleFilter = scope.watch<MemberRoleFilterProvider>();
    connect(m_roleFilter.get(), &ProviderBase::changed, this, &MembersScreenModel::roleFilterChanged);
    m_list = scope.watch<FilteredMembersProvider>();
    connect(m_list.get(), &ProviderBase::changed, this, &MembersScreenModel::showList);
    // The connection hears later changes only; a value the provider already holds is shown by this
    // call.
    showList();
    // The demo flag, the invite subtitle and the shortcuts gave their defaults until the services
    // arrived, so bindings must read them again.
    emit rightsChanged();
    // Registration runs beside the list, and a failure is reported app-wide without touching the
    // page's status.
    run(services->get<const MemberService>().ensureOwnerMember(), [] {}, reportUncaught);
}

void MembersScreenModel::showList()
{
    // On false the value is not read, and the previous members and rows stay in place.
    if (!showProviderState(*m_list))
        return;
    m_members = m_list->value();
    QList<MemberRow> rows;
    rows.reserve(m_members.size());
    // The const view keeps the loop from detaching the implicitly shared list.
    for (const StoreMember& member : std::as_const(m_members))
        rows.append(MemberRow::of(member));
    m_rows.setRecords(rows);
    setStatus(rows.isEmpty() ? Status::Empty : Status::Ready);
}

QString MembersScreenModel::notice() const
{
    // The failed status can also come from an invitation, as invite sets it in its error callback.
    return status() == Status::Failed ? QStringLiteral("Error: ") + errorText() : QString();
}

QStringList MembersScreenModel::roleFilterOptions() const
{
    QStringList options{QStringLiteral("All Roles")};
    for (StoreRole role : allRoles)
        options.append(enumLabel(role));
    return options;
}

int MembersScreenModel::roleFilterIndex() const
{
    if (!m_roleFilter || !m_roleFilter->value())
        return 0;
    // A role missing from the list gives -1 + 1 = 0, which again reads as "All Roles".
    return int(allRoles.indexOf(*m_roleFilter->value())) + 1;
}

void MembersScreenModel::setRoleFilterIndex(int index)
{
    if (!m_roleFilter || index == roleFilterIndex())
        return;
    // Index 3 selects position 2, accountant. Zero, negative numbers and anything above 6 clear
    // the filter. The change signal comes from the provider, not from here.
    m_roleFilter->set(index <= 0 || index > allRoles.size() ? std::nullopt
                                                            : std::optional<StoreRole>(allRoles.at(index - 1)));
}

bool MembersScreenModel::demo() const
{
    return services() && services()->get<AppDatabase>().isDemo();
}

QString MembersScreenModel::inviteSubtitle() const
{
    return demo() ? QStringLiteral("Create linked local staff; no cloud account")
                  : QStringLiteral("Create a new team member account");
}

bool MembersScreenModel::canOpenEquipment() const
{
    return m_equipment && m_equipment->value().canView;
}

bool MembersScreenModel::canOpenLicenses() const
{
    return m_licenses && m_licenses->value().canView;
}

bool MembersScreenModel::canOpenComplaints() const
{
    return m_complaints && m_complaints->value().canView;
}

// Passes the right through unchanged and, when it is missing, tells the user which action was
// denied.
bool MembersScreenModel::allowed(bool right, PermissionAction action)
{
    if (!right)
        say(deniedActionText(action));
    return right;
}

// The pointer leads into m_members and is good only until showList replaces that list, so it must
// not be kept across a write. Members hidden by the role filter are not found.
const StoreMember* MembersScreenModel::find(const QString& memberId) const
{
    for (const StoreMember& member : m_members) {
        if (member.uid == memberId)
            return &member;
    }
    return nullptr;
}

bool MembersScreenModel::requestInvite()
{
    return allowed(canCreate(), PermissionAction::create);
}

void MembersScreenModel::invite(const QString& email, const QString& displayName, const QString& password,
                                const QString& confirmation, const QString& role)
{
    const ServiceSet* app = services();
    if (!app)
        return;
    const QString address = email.trimmed();
    if (address.isEmpty()) {
        say(QStringLiteral("Email is required"), SnackBarTone::standard, noticeMs);
        return;
    }
    // An empty password is accepted, and its confirmation is then ignored; MemberService leaves
    // the field out of the request.
    if (!password.isEmpty() && password.size() < 6) {
        say(QStringLiteral("Password must be at least 6 characters"), SnackBarTone::standard, noticeMs);
        return;
    }
    if (!password.isEmpty() && password != confirmation) {
        say(QStringLiteral("Passwords do not match"), SnackBarTone::standard, noticeMs);
        return;
    }
    QString name = displayName.trimmed();
    // The name falls back to the part of the address before the "@", or to the whole text if there
    // is none.
    if (name.isEmpty())
        name = address.section(QLatin1Char('@'), 0, 0);
    run(
        inviteAction,
        [&] {
            // The demo flag is read now and passed as a value, so the coroutine does not need the
            // model. The lambda captures this method's locals by reference and must be called
            // before the method returns.
            return invited(app->get<const MemberService>(), app->get<const StaffService>(), demo(), address, name, password,
                           role.trimmed());
        },
        [this](const QString& notice) { say(notice, SnackBarTone::standard, noticeMs); },
        [this](const QString& error) { setStatus(Status::Failed, error); });
}

QVariantList MembersScreenModel::roleChoices()
{
    QVariantList choices;
    for (StoreRole role : allRoles) {
        if (role == StoreRole::owner)
            continue;
        // The "role" value is the stored name that changeRole parses back; label and description
        // are for display.
        choices.append(QVariantMap{{"role", enumName(role)}, {"label", enumLabel(role)}, {"description", storeRoleDescription(role)}});
    }
    return choices;
}

bool MembersScreenModel::requestRoleChange(const QString& memberId)
{
    // The right is judged first, so a missing one is always told, while an unknown member or the
    // owner is turned down silently.
    if (!allowed(canUpdate(), PermissionAction::update))
        return false;
    const StoreMember* member = find(memberId);
    return member && member->role != StoreRole::owner;
}

QString MembersScreenModel::changeRoleTitle(const QString& memberId) const
{
    const StoreMember* member = find(memberId);
    return QStringLiteral("Change Role: ") + (member ? member->displayName : QString());
}

QString MembersScreenModel::roleOf(const QString& memberId) const
{
    const StoreMember* member = find(memberId);
    return member ? enumName(member->role) : QString();
}

void MembersScreenModel::changeRole(const QString& memberId, const QString& role)
{
    const StoreMember* member = find(memberId);
    const ServiceSet* app = services();
    if (!member || !app)
        return;
    const StoreRole chosen = enumFromString<StoreRole>(role);
    // Choosing the current role writes nothing and shows no notice; owner cannot be handed out
    // here.
    if (chosen == member->role || chosen == StoreRole::owner)
        return;
    // The text is built before the write, because a list refresh during it could leave the member
    // pointer dangling.
    const QString notice = member->displayName + QStringLiteral(" is now ") + enumLabel(chosen);
    run(
        roleAction, [&] { return app->get<const MemberService>().updateRole(memberId, chosen); }, [this, notice] { say(notice, SnackBarTone::standard, noticeMs); }, reportUncaught);
}

bool MembersScreenModel::requestRemove(const QString& memberId)
{
    return allowed(canDelete(), PermissionAction::delete_) && find(memberId);
}

QString MembersScreenModel::removeQuestion(const QString& memberId) const
{
    const StoreMember* member = find(memberId);
    if (!member)
        return {};
    // Both values go into one arg call, so a "%2" inside a display name is not taken for a
    // placeholder.
    return QStringLiteral("Remove %1 (%2) from this restaurant? They will lose all access.")
        .arg(member->displayName, member->email);
}

void MembersScreenModel::removeMember(const QString& memberId)
{
    const StoreMember* member = find(memberId);
    const ServiceSet* app = services();
    if (!member || !app)
        return;
    // Worded beforehand for the same reason as in changeRole: by the time it is shown the member
    // may have left the list.
    const QString notice = member->displayName + QStringLiteral(" removed");
    run(
        removeAction, [&] { return app->get<const MemberService>().removeMember(memberId); }, [this, notice] { say(notice, SnackBarTone::standard, noticeMs); }, reportUncaught);
}

QVariant MembersScreenModel::editorArgument(const QString& memberId) const
{
    const StoreMember* member = find(memberId);
    if (!member)
        return {};
    // The uid is set on top of the stored fields, so the argument always says whose record it is.
    // An unknown member gives an invalid QVariant.
    QVariantMap argument = member->toFirestore();
    argument.insert(QStringLiteral("uid"), member->uid);
    return argument;
}

QStringList MembersScreenModel::menuEntries(const QString& memberId) const
{
    const StoreMember* member = find(memberId);
    QStringList entries;
    // The owner's row has no menu, whatever rights the user holds. With only the update right, a
    // member's menu has two entries; with only the delete right, one.
    if (!member || member->role == StoreRole::owner)
        return entries;
    if (canUpdate())
        entries << QStringLiteral("Change Role") << QStringLiteral("Permissions");
    if (canDelete())
        entries << QStringLiteral("Remove");
    return entries;
}
