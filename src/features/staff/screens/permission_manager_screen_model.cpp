#include "features/staff/screens/permission_manager_screen_model.h"

#include "app/app_context.h"
#include "features/permissions/models/permission_panels.h"
#include "features/permissions/models/permission_policy.h"
#include "features/permissions/providers/logged_in_staff_provider.h"
#include "features/permissions/services/staff_session.h"
#include "features/staff/staff_module.h"

namespace {

const QList<PermissionMode> modes{PermissionMode::roleOnly, PermissionMode::customOnly, PermissionMode::rolePlusCustom};
const QList<StaffRole> templateRoles{StaffRole::waiter, StaffRole::chef, StaffRole::manager, StaffRole::cashier};

// The write, then this device's session when it is the edited member's, with the maps as they
// were written.
QCoro::Task<> saved(AppContext& context, QString staffId, PermissionEditor editor)
{
    co_await context.staff().staff().updatePermissionConfig(staffId, editor.custom(), editor.mode(), editor.revoked());
    const std::optional<QString> storeId = context.activeStore().storeId();
    KeyValueStore* device = context.offlineStorage().preferences();
    const std::optional<StaffModel> session = storeId ? StaffSession::read(device, *storeId) : std::nullopt;
    if (!session || session->id != staffId)
        co_return;
    StaffModel::Changes changes;
    changes.permissions = PermissionPanels::normalizeToPanelPermissions(editor.custom(), true);
    changes.customPermissions = changes.permissions;
    changes.revokedPermissions = PermissionPanels::normalizeToPanelPermissions(editor.revoked(), false);
    changes.permissionMode = editor.mode();
    const StaffModel refreshed = session->copyWith(changes, context.clock());
    co_await StaffSession::write(*device, refreshed, *storeId);
    if (LoggedInStaffProvider* shown = context.providers().find<LoggedInStaffProvider>())
        shown->refresh();
}

}

PermissionManagerScreenModel::PermissionManagerScreenModel(QObject* parent) : RightsPageModel(QStringLiteral("/staff"), parent)
{
    connect(this, &RightsPageModel::rightsChanged, this, &PermissionManagerScreenModel::edited);
}

PermissionManagerScreenModel::PermissionManagerScreenModel(AppContext& context, const StaffModel& staff, QObject* parent)
    : PermissionManagerScreenModel(parent)
{
    load(staff);
    attachTo(&context);
}

PermissionManagerScreenModel::~PermissionManagerScreenModel() = default;

void PermissionManagerScreenModel::attach(AppContext* context)
{
    if (context)
        followRights(*context);
}

void PermissionManagerScreenModel::setStaff(const QVariant& staff)
{
    if (staff.canConvert<StaffModel>())
        load(staff.value<StaffModel>());
}

void PermissionManagerScreenModel::load(StaffModel staff)
{
    m_editor = PermissionEditor::forStaff(staff);
    m_staff = std::move(staff);
    m_dirty = false;
    m_rows.setRecords(PanelRow::rowsOf(*m_editor));
    setStatus(Status::Ready);
    emit staffChanged();
    emit edited();
}

QString PermissionManagerScreenModel::subtitle() const
{
    if (!m_staff)
        return {};
    return m_staff->roleEmoji() + QLatin1Char(' ') + m_staff->name + QStringLiteral(" — ") + m_staff->roleLabel();
}

int PermissionManagerScreenModel::modeIndex() const
{
    return m_editor ? int(modes.indexOf(m_editor->mode())) : 0;
}

QString PermissionManagerScreenModel::modeHint() const
{
    if (!m_editor || !m_staff)
        return {};
    switch (m_editor->mode()) {
    case PermissionMode::roleOnly:
        return QStringLiteral("Uses ") + m_staff->roleLabel() + QStringLiteral(" template only");
    case PermissionMode::customOnly:
        return QStringLiteral("Uses only the custom panel permissions below");
    case PermissionMode::rolePlusCustom:
        break;
    }
    return QStringLiteral("Starts with role template, then applies custom overrides");
}

QStringList PermissionManagerScreenModel::modeLabels() const
{
    return {QStringLiteral("Role Only"), QStringLiteral("Custom Only"), QStringLiteral("Role + Custom")};
}

QVariantList PermissionManagerScreenModel::templates() const
{
    QVariantList items{QVariantMap{{"value", "all"}, {"text", "Grant All"}},
                       QVariantMap{{"value", "none"}, {"text", "Revoke All"}}};
    for (StaffRole role : templateRoles)
        items.append(QVariantMap{{"value", enumName(role)},
                                 {"text", enumEmoji(role) + QLatin1Char(' ') + enumLabel(role) + QStringLiteral(" Template")}});
    return items;
}

template <typename Edit>
void PermissionManagerScreenModel::edit(Edit change)
{
    if (!m_editor || m_saving)
        return;
    change(*m_editor);
    m_dirty = true;
    m_rows.setRecords(PanelRow::rowsOf(*m_editor));
    emit edited();
}

void PermissionManagerScreenModel::setModeIndex(int index)
{
    if (index >= 0 && index < modes.size())
        edit([&](PermissionEditor& editor) { editor.setMode(modes.at(index)); });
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
    if (!m_editor || !m_staff || m_saving || !context())
        return;
    if (!canUpdate()) {
        say(deniedActionText(PermissionAction::update));
        return;
    }
    m_saving = true;
    emit edited();
    const QString name = m_staff->name;
    run(saved(*context(), m_staff->id, *m_editor),
        [this, name] {
            m_saving = false;
            m_dirty = false;
            emit edited();
            say(QStringLiteral("Permissions updated for ") + name, SnackBarTone::success);
            emit closeRequested();
        },
        [this](const QString& error) {
            m_saving = false;
            emit edited();
            say(QStringLiteral("Error: ") + error, SnackBarTone::error);
        });
}
