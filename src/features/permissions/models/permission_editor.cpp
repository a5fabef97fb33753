/*
 * Holds the state of one permission edit and turns each change into a new effective map. The
 * constructor normalises the maps it is given; each public edit then changes the mode, the custom
 * map or the revoked map and ends in recompute(), whose result hasPermission() and rowFill() read.
 * In role-plus-custom mode a cell or row edit is stored as a difference from the baseline, with
 * grants in the custom map and removals in the revoked map; in the other modes it goes into the
 * custom map alone. No edit touches the baseline.
 */
#include "features/permissions/models/permission_editor.h"

#include "domain/permissions/permission_config.h"
#include "domain/permissions/permission_panels.h"
#include "domain/permissions/permission_policy.h"
#include "domain/permissions/store_member.h"
#include "models/staff_model.h"

namespace {

PermissionMap customMap(const PermissionMap& map)
{
    return PermissionPanels::normalizeToPanelPermissions(map, true);
}

PermissionMap revokedMap(const PermissionMap& map)
{
    return PermissionPanels::normalizeToPanelPermissions(map, false);
}

// Adds or removes one action of a route's list; an emptied list takes the route with it.
void setAction(PermissionMap& map, const QString& route, const QString& action, bool present)
{
    // value() hands back a copy, so the changed list takes effect only when it is written back
    // below.
    QStringList actions = map.value(route);
    if (present) {
        if (!actions.contains(action))
            actions.append(action);
    } else {
        actions.removeAll(action);
    }
    if (actions.isEmpty())
        map.remove(route);
    else
        map.insert(route, actions);
}

QStringList supportedKeys(const QString& route)
{
    QStringList keys;
    for (PermissionAction action : PermissionConfig::supportedActionsForRoute(route))
        keys.append(enumName(action));
    return keys;
}

}

PermissionEditor::PermissionEditor(Kind kind, PermissionMap baseline, PermissionMode mode, PermissionMap custom,
                                   PermissionMap revoked)
    : m_kind(kind),
      m_baseline(customMap(baseline)),
      m_mode(mode),
      m_custom(customMap(custom)),
      m_revoked(revokedMap(revoked))
{
    recompute();
}

PermissionEditor PermissionEditor::forMember(const StoreMember& member)
{
    // A custom map that is present but empty still wins: the fallbacks apply only when the
    // optional holds nothing.
    const PermissionMap custom = member.customPermissions.value_or(member.permissions.value_or(member.effectivePermissions()));
    return PermissionEditor(Kind::member, PermissionPolicy::memberRoleDefaults(member.role), member.permissionMode, custom,
                            member.revokedPermissions.value_or(PermissionMap()));
}

PermissionEditor PermissionEditor::forStaff(const StaffModel& staff)
{
    const PermissionMap custom =
        staff.customPermissions.value_or(staff.permissions.value_or(PermissionConfig::minimalAssignedPermissions()));
    return PermissionEditor(Kind::staff, PermissionPolicy::staffRoleDefaults(staff.role), staff.permissionMode, custom,
                            staff.revokedPermissions.value_or(PermissionMap()));
}

bool PermissionEditor::hasPermission(const QString& route, const QString& action) const
{
    return m_effective.value(route).contains(action);
}

bool PermissionEditor::isSupported(const QString& route, const QString& action)
{
    return supportedKeys(route).contains(action);
}

PermissionEditor::RowFill PermissionEditor::rowFill(const QString& route) const
{
    const QStringList supported = supportedKeys(route);
    qsizetype held = 0;
    for (const QString& action : supported)
        held += hasPermission(route, action) ? 1 : 0;
    // Tested before the full case so that a route with no supported actions reads as none; 0 held
    // of 0 supported would otherwise count as all.
    if (held == 0)
        return RowFill::none;
    return held == supported.size() ? RowFill::all : RowFill::some;
}

void PermissionEditor::recompute()
{
    // The custom map fills both arguments after the baseline, so the result follows the one map
    // being edited and not a separate plain map.
    m_effective = PermissionPolicy::effectivePermissions(m_mode, m_baseline, m_custom, m_custom, m_revoked);
}

void PermissionEditor::setMode(PermissionMode mode)
{
    m_mode = mode;
    // The custom map is kept across a mode change, so its grants count again on a return to
    // role-plus-custom, while the revocations do not.
    if (mode != PermissionMode::rolePlusCustom)
        m_revoked.clear();
    recompute();
}

// Decided by whether the action is effective now and whether the role grants it: a role
// action is revoked or restored, any other granted or withdrawn.
void PermissionEditor::flipInRolePlusCustom(const QString& route, const QString& action)
{
    // Both facts are read before either map changes. With a baseline of view, flipping an
    // effective view puts it in the revoked map and flipping it again takes it out; flipping a
    // create that is not effective puts it in the custom map.
    const bool effective = hasPermission(route, action);
    const bool inBaseline = m_baseline.value(route).contains(action);
    if (inBaseline)
        setAction(m_revoked, route, action, effective);
    else
        setAction(m_custom, route, action, !effective);
}

void PermissionEditor::tick(const QString& route, const QString& action, bool ticked)
{
    if (!isSupported(route, action))
        return;
    if (m_mode == PermissionMode::rolePlusCustom) {
        flipInRolePlusCustom(route, action);
    } else {
        // The one entry normalised alone: ticking a change action ticks view too.
        PermissionMap one;
        one.insert(route, m_custom.value(route));
        setAction(one, route, action, ticked);
        // Unticking view while create is still listed leaves create alone, and normalising joins
        // view to it again; view goes only once no change action needs it.
        const PermissionMap normalised = customMap(one);
        if (normalised.value(route).isEmpty())
            m_custom.remove(route);
        else
            m_custom.insert(route, normalised.value(route));
    }
    recompute();
}

void PermissionEditor::toggle(const QString& route, const QString& action)
{
    if (!isSupported(route, action))
        return;
    if (m_mode == PermissionMode::rolePlusCustom)
        flipInRolePlusCustom(route, action);
    else
        setAction(m_custom, route, action, !m_custom.value(route).contains(action));
    recompute();
}

void PermissionEditor::toggleRow(const QString& route)
{
    const QStringList supported = supportedKeys(route);
    // Decided from the effective rights before any map is edited. A partly filled row counts as
    // not empty, so it clears first and fills on the next call.
    const bool fill = rowFill(route) == RowFill::none;
    if (m_mode == PermissionMode::rolePlusCustom) {
        const QStringList roleActions = m_baseline.value(route);
        if (fill) {
            // Dropping the revocations brings back what the role grants, so only supported actions
            // outside the role need custom entries. If the role has view and the route supports
            // view and create, just create is added.
            m_revoked.remove(route);
            QStringList actions = m_custom.value(route);
            for (const QString& action : supported) {
                if (!roleActions.contains(action) && !actions.contains(action))
                    actions.append(action);
            }
            if (actions.isEmpty())
                m_custom.remove(route);
            else
                m_custom.insert(route, actions);
        } else {
            // Clearing takes both steps: the role's whole list is revoked and the custom grants
            // are dropped, since either source left alone could keep the row partly held.
            if (roleActions.isEmpty())
                m_revoked.remove(route);
            else
                m_revoked.insert(route, roleActions);
            m_custom.remove(route);
        }
    } else if (fill) {
        m_custom.insert(route, supported);
    } else {
        m_custom.remove(route);
    }
    recompute();
}

void PermissionEditor::grantAll()
{
    m_mode = PermissionMode::customOnly;
    // A staff grant starts from an empty map, so just the panels' routes remain, in panel order. A
    // member's existing entries keep their place, and insert() replaces their lists.
    if (m_kind == Kind::staff)
        m_custom.clear();
    for (const PermissionPanelDef& panel : PermissionPanels::panels())
        m_custom.insert(panel.route, supportedKeys(panel.route));
    m_revoked.clear();
    recompute();
}

void PermissionEditor::revokeAll()
{
    m_mode = PermissionMode::customOnly;
    m_custom.clear();
    m_revoked.clear();
    recompute();
}

void PermissionEditor::applyTemplate(const PermissionMap& roleDefaults)
{
    m_mode = PermissionMode::customOnly;
    // Normalised like the constructor's custom map, so view joins the template's change actions.
    // The baseline remains the one given at construction, even if the template comes from another
    // role.
    m_custom = customMap(roleDefaults);
    m_revoked.clear();
    recompute();
}
