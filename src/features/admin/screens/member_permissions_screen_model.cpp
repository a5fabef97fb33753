/*
 * Edits one member's permissions and saves them on request. A member comes in through setMember or
 * the second constructor, and show loads it into the editor kept by the base class. Ticks,
 * templates, grant all and revoke all change only that editor; the member service is not called
 * until save, which sends the member's uid with the custom map, the mode and the revoked map.
 */
#include "features/admin/screens/member_permissions_screen_model.h"

#include "core/modules/service_set.h"
#include "domain/permissions/permission_policy.h"
#include "features/admin/services/member_service.h"

// The other constructor delegates here, so the route and the choice to keep editing during a save
// are set in one place.
MemberPermissionsScreenModel::MemberPermissionsScreenModel(QObject* parent)
    : PermissionEditorModel(MemberService::route, WhileSaving::keepEditing, parent)
{
}

MemberPermissionsScreenModel::MemberPermissionsScreenModel(const ServiceSet& services, const StoreMember& member, QObject* parent)
    : MemberPermissionsScreenModel(parent)
{
    // The member is loaded before the services are attached, so the editor is already filled when
    // rights begin to be followed.
    show(member);
    attachTo(&services);
}

MemberPermissionsScreenModel::~MemberPermissionsScreenModel() = default;

void MemberPermissionsScreenModel::attach(const ServiceSet* services)
{
    if (services)
        followRights(*services);
}

void MemberPermissionsScreenModel::setMember(const QVariant& argument)
{
    m_argument = argument;
    const QVariantMap data = argument.toMap();
    // The uid travels inside the same map as the record but is passed separately; when missing, it
    // arrives as empty text.
    ReadResult<StoreMember> read = StoreMember::fromMap(data.value(QStringLiteral("uid")).toString(), data);
    if (!read) {
        setStatus(Status::Failed, read.error());
        return;
    }
    show(read.take());
}

void MemberPermissionsScreenModel::show(StoreMember member)
{
    // Stored first because the editor is built from m_member, the parameter having been moved
    // from. The signal comes last, so whoever reads title or ownerRecord on it sees the new
    // member.
    m_member = std::move(member);
    load(PermissionEditor::forMember(*m_member));
    emit memberChanged();
}

QString MemberPermissionsScreenModel::title() const
{
    return QStringLiteral("Permissions: ") + (m_member ? m_member->displayName : QString());
}

bool MemberPermissionsScreenModel::ownerRecord() const
{
    // False also while no member is loaded, so it does not by itself mean that there is a member
    // who can be edited.
    return m_member && m_member->role == StoreRole::owner;
}

QString MemberPermissionsScreenModel::roleLabel() const
{
    return m_member ? m_member->roleLabel() : QString();
}

QVariantList MemberPermissionsScreenModel::templates() const
{
    QVariantList items;
    for (StoreRole role : {StoreRole::manager, StoreRole::accountant, StoreRole::cashier, StoreRole::staff, StoreRole::custom})
        items.append(QVariantMap{{"role", enumName(role)}, {"text", QStringLiteral("Apply %1 template").arg(enumLabel(role))}});
    return items;
}

void MemberPermissionsScreenModel::tick(const QString& route, const QString& action, bool ticked)
{
    edit([&](PermissionEditor& editor) { editor.tick(route, action, ticked); });
}

void MemberPermissionsScreenModel::applyTemplate(const QString& role)
{
    // Without an editor nothing would be applied, so the message below must not be shown either.
    if (!editor())
        return;
    const StoreRole chosen = enumFromString<StoreRole>(role);
    // Takes the default rights of the chosen role but leaves the member's own role as it is; save
    // does not send a role.
    edit([&](PermissionEditor& editor) { editor.applyTemplate(PermissionPolicy::memberRoleDefaults(chosen)); });
    say(QStringLiteral("Applied ") + enumLabel(chosen) + QStringLiteral(" template"));
}

void MemberPermissionsScreenModel::grantAll()
{
    edit([](PermissionEditor& editor) { editor.grantAll(); });
}

void MemberPermissionsScreenModel::revokeAll()
{
    edit([](PermissionEditor& editor) { editor.revokeAll(); });
}

void MemberPermissionsScreenModel::save()
{
    // These cases return without a message: nothing loaded, a save already running, or no services
    // attached. A missing right is reported instead.
    if (!editor() || !m_member || saving() || !services())
        return;
    // canSave tests this too, but QML can call save directly, so the right is checked again here.
    if (!canUpdate()) {
        say(deniedActionText(PermissionAction::update));
        return;
    }
    // One copy supplies the custom map, the mode and the revoked map, so the three belong to the
    // same state of the editor, which may change during the save.
    const PermissionEditor saved = *editor();
    run(
        saveAction,
        [&] {
            return services()->get<const MemberService>().updatePermissionConfig(m_member->uid, saved.custom(), saved.mode(),
                                                                                 saved.revoked());
        },
        [this] {
            // Reached on success only; the failure branch leaves markSaved out, so unsaved edits
            // are not taken for stored ones.
            markSaved();
            say(QStringLiteral("Permissions saved"));
        },
        [this](const QString& error) {
            say(QStringLiteral("Error saving: ") + error);
        });
}
