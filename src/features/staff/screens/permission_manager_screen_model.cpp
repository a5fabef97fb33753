/*
 * Runs the editor for one staff member's permissions, from loading the member to storing the
 * result. show fills the base class's editor, the toggles and templates change it through edit,
 * and save writes it with the staff service. If the edited member is also the one signed in on
 * this device, the stored session is renewed too, so the new rights apply here without another
 * sign-in.
 */
#include "features/staff/screens/permission_manager_screen_model.h"

#include "core/modules/service_set.h"
#include "core/data/active_store_manager.h"
#include "core/data/offline_storage_service.h"
#include "domain/permissions/permission_panels.h"
#include "domain/permissions/permission_policy.h"
#include "features/permissions/services/staff_session.h"
#include "features/staff/providers/logged_in_staff_notifier.h"
#include "features/staff/services/staff_service.h"
#include "core/utils/clock.h"

namespace {

// The order here is the order of the templates in the menu.
const QList<StaffRole> templateRoles{StaffRole::waiter, StaffRole::chef, StaffRole::manager, StaffRole::cashier};

// The write, then this device's session when it is the edited member's, with the maps as they
// were written.
QCoro::Task<> saved(const ServiceSet& services, QString staffId, PermissionEditor editor)
{
    // Awaited first, so a write that throws leaves the device's session as it was. The id and
    // editor are taken by value because the coroutine may resume after the page's own have
    // changed; the services are a reference and must outlive it.
    co_await services.get<const StaffService>().updatePermissionConfig(staffId, editor.custom(), editor.mode(), editor.revoked());
    const std::optional<QString> storeId = services.get<ActiveStoreManager>().storeId();
    KeyValueStore* device = services.get<OfflineStorageService>().preferences();
    // Sessions are read per store, so without an active store there is none to renew.
    const std::optional<StaffModel> session = storeId ? StaffSession::read(device, *storeId) : std::nullopt;
    if (!session || session->id != staffId)
        co_return;
    StaffModel::Changes changes;
    // The session gets normalized maps, while the service above was given the editor's maps as
    // they are. Both permission fields receive the same map.
    changes.permissions = PermissionPanels::normalizeToPanelPermissions(editor.custom(), true);
    changes.customPermissions = changes.permissions;
    changes.revokedPermissions = PermissionPanels::normalizeToPanelPermissions(editor.revoked(), true);
    changes.permissionMode = editor.mode();
    services.get<LoggedInStaffNotifier>().login(session->copyWith(changes, services.get<Clock>()));
}

}

PermissionManagerScreenModel::PermissionManagerScreenModel(QObject* parent)
    : PermissionEditorModel(QStringLiteral("/staff"), WhileSaving::lockEdits, parent)
{
}

PermissionManagerScreenModel::PermissionManagerScreenModel(const ServiceSet& services, const StaffModel& staff, QObject* parent)
    : PermissionManagerScreenModel(parent)
{
    show(staff);
    attachTo(&services);
}

PermissionManagerScreenModel::~PermissionManagerScreenModel() = default;

void PermissionManagerScreenModel::attach(const ServiceSet* services)
{
    if (services)
        followRights(*services);
}

void PermissionManagerScreenModel::setStaff(const QVariant& staff)
{
    // A value of another type is ignored and the member shown before stays.
    if (staff.canConvert<StaffModel>())
        show(staff.value<StaffModel>());
}

void PermissionManagerScreenModel::show(StaffModel staff)
{
    m_staff = std::move(staff);
    load(PermissionEditor::forStaff(*m_staff));
    // Emitted after load, so listeners find the member and the editor already matching.
    emit staffChanged();
}

QString PermissionManagerScreenModel::subtitle() const
{
    if (!m_staff)
        return {};
    return m_staff->roleEmoji() + QLatin1Char(' ') + m_staff->name + QStringLiteral(" — ") + m_staff->roleLabel();
}

QString PermissionManagerScreenModel::roleLabel() const
{
    return m_staff ? m_staff->roleLabel() : QString();
}

QVariantList PermissionManagerScreenModel::templates() const
{
    // These values are matched as text in chooseTemplate, so "all" and "none" must be the same in
    // both places; the role entries carry the enum name, which is turned back into a role there.
    QVariantList items{QVariantMap{{"value", "all"}, {"text", "Grant All"}},
                       QVariantMap{{"value", "none"}, {"text", "Revoke All"}}};
    for (StaffRole role : templateRoles)
        items.append(QVariantMap{{"value", enumName(role)},
                                 {"text", enumEmoji(role) + QLatin1Char(' ') + enumLabel(role) + QStringLiteral(" Template")}});
    return items;
}

void PermissionManagerScreenModel::toggle(const QString& route, const QString& action)
{
    edit([&](PermissionEditor& editor) { editor.toggle(route, action); });
}

void PermissionManagerScreenModel::toggleRow(const QString& route)
{
    edit([&](PermissionEditor& editor) { editor.toggleRow(route); });
}

void PermissionManagerScreenModel::chooseTemplate(const QString& value)
{
    // "none", for example, reaches revokeAll; a value that is neither fixed word is read as a
    // role, whose default rights are then applied.
    edit([&](PermissionEditor& editor) {
        if (value == QLatin1String("all"))
            editor.grantAll();
        else if (value == QLatin1String("none"))
            editor.revokeAll();
        else
            editor.applyTemplate(PermissionPolicy::staffRoleDefaults(enumFromString<StaffRole>(value)));
    });
}

void PermissionManagerScreenModel::save()
{
    // Also stops a second save while the first is still running.
    if (!editor() || !m_staff || saving() || !services())
        return;
    // Checked at the moment of saving, so a right lost while the page was open still blocks the
    // write. The edits stay in place.
    if (!canUpdate()) {
        say(deniedActionText(PermissionAction::update));
        return;
    }
    // Copied now because setStaff may put another member in m_staff before the write ends, and the
    // message must name the one saved.
    const QString name = m_staff->name;
    run(
        saveAction, [&] { return saved(*services(), m_staff->id, *editor()); },
        [this, name] {
            // Comes before closeRequested, so that whoever handles the closing finds the edits
            // already marked as saved.
            markSaved();
            say(QStringLiteral("Permissions updated for ") + name, SnackBarTone::success);
            emit closeRequested();
        },
        [this](const QString& error) {
            // The page stays open and the edits are not marked as saved, so the user can try
            // again.
            say(QStringLiteral("Error: ") + error, SnackBarTone::error);
        });
}
