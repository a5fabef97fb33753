#include "features/admin/screens/member_permissions_screen_model.h"

#include "app/app_context.h"
#include "features/admin/admin_module.h"
#include "features/permissions/models/permission_policy.h"

namespace {
const QList<PermissionMode> modes{PermissionMode::roleOnly, PermissionMode::customOnly, PermissionMode::rolePlusCustom};
}

MemberPermissionsScreenModel::MemberPermissionsScreenModel(QObject* parent) : RightsPageModel(MemberService::route, parent)
{
    connect(this, &RightsPageModel::rightsChanged, this, &MemberPermissionsScreenModel::edited);
}

MemberPermissionsScreenModel::MemberPermissionsScreenModel(AppContext& context, const StoreMember& member, QObject* parent)
    : MemberPermissionsScreenModel(parent)
{
    load(member);
    attachTo(&context);
}

MemberPermissionsScreenModel::~MemberPermissionsScreenModel() = default;

void MemberPermissionsScreenModel::attach(AppContext* context)
{
    if (context)
        followRights(*context);
}

void MemberPermissionsScreenModel::setMember(const QVariant& argument)
{
    m_argument = argument;
    const QVariantMap data = argument.toMap();
    ReadResult<StoreMember> read = StoreMember::fromMap(data.value(QStringLiteral("uid")).toString(), data);
    if (!read) {
        setStatus(Status::Failed, read.error());
        return;
    }
    load(read.take());
}

void MemberPermissionsScreenModel::load(StoreMember member)
{
    m_editor = PermissionEditor::forMember(member);
    m_member = std::move(member);
    m_dirty = false;
    m_rows.setRecords(PanelRow::rowsOf(*m_editor));
    setStatus(Status::Ready);
    emit memberChanged();
    emit edited();
}

QString MemberPermissionsScreenModel::title() const
{
    return QStringLiteral("Permissions: ") + (m_member ? m_member->displayName : QString());
}

bool MemberPermissionsScreenModel::ownerRecord() const
{
    return m_member && m_member->role == StoreRole::owner;
}

int MemberPermissionsScreenModel::modeIndex() const
{
    return m_editor ? int(modes.indexOf(m_editor->mode())) : 0;
}

QString MemberPermissionsScreenModel::modeHint() const
{
    if (!m_editor || !m_member)
        return {};
    switch (m_editor->mode()) {
    case PermissionMode::roleOnly:
        return QStringLiteral("Uses ") + m_member->roleLabel() + QStringLiteral(" template only");
    case PermissionMode::customOnly:
        return QStringLiteral("Uses only the custom panel permissions below");
    case PermissionMode::rolePlusCustom:
        break;
    }
    return QStringLiteral("Starts with role template, then applies custom overrides");
}

QStringList MemberPermissionsScreenModel::modeLabels() const
{
    return {QStringLiteral("Role Only"), QStringLiteral("Custom Only"), QStringLiteral("Role + Custom")};
}

QVariantList MemberPermissionsScreenModel::templates() const
{
    QVariantList items;
    for (StoreRole role : {StoreRole::manager, StoreRole::accountant, StoreRole::cashier, StoreRole::staff, StoreRole::custom})
        items.append(QVariantMap{{"role", enumName(role)}, {"text", QStringLiteral("Apply %1 template").arg(enumLabel(role))}});
    return items;
}

void MemberPermissionsScreenModel::changed()
{
    m_dirty = true;
    m_rows.setRecords(PanelRow::rowsOf(*m_editor));
    emit edited();
}

void MemberPermissionsScreenModel::setModeIndex(int index)
{
    if (!m_editor || index < 0 || index >= modes.size())
        return;
    m_editor->setMode(modes.at(index));
    changed();
}

void MemberPermissionsScreenModel::tick(const QString& route, const QString& action, bool ticked)
{
    if (!m_editor)
        return;
    m_editor->tick(route, action, ticked);
    changed();
}

void MemberPermissionsScreenModel::applyTemplate(const QString& role)
{
    if (!m_editor)
        return;
    const StoreRole chosen = enumFromString<StoreRole>(role);
    m_editor->applyTemplate(PermissionPolicy::memberRoleDefaults(chosen));
    changed();
    say(QStringLiteral("Applied ") + enumLabel(chosen) + QStringLiteral(" template"));
}

void MemberPermissionsScreenModel::grantAll()
{
    if (!m_editor)
        return;
    m_editor->grantAll();
    changed();
}

void MemberPermissionsScreenModel::revokeAll()
{
    if (!m_editor)
        return;
    m_editor->revokeAll();
    changed();
}

void MemberPermissionsScreenModel::save()
{
    if (!m_editor || !m_member || m_saving || !context())
        return;
    if (!canUpdate()) {
        say(deniedActionText(PermissionAction::update));
        return;
    }
    m_saving = true;
    emit edited();
    const PermissionEditor saved = *m_editor;
    run(context()->admin().members().updatePermissionConfig(m_member->uid, saved.custom(), saved.mode(), saved.revoked()),
        [this] {
            m_saving = false;
            m_dirty = false;
            emit edited();
            say(QStringLiteral("Permissions saved"));
        },
        [this](const QString& error) {
            m_saving = false;
            emit edited();
            say(QStringLiteral("Error saving: ") + error);
        });
}
