#pragma once
#include "domain/permissions/permission_action.h"
#include "domain/permissions/permission_map.h"
#include "domain/permissions/permission_mode.h"

#include <QString>
#include <QStringList>

class StoreMember;
struct StaffModel;

// What both permission editors edit: a mode, a custom map and a revoked map against a role's
// baseline, and the effective map they give, recomputed after every change by the permission
// policy's own rule, so the editor shows what the permission centre will grant. Maps are kept
// panel-normalised: the custom map with view joined to change actions, the revoked map without
// (revoking a change action never takes view with it).
class PermissionEditor
{
public:
    // The member editor and the staff editor differ in how a tick outside role-plus-custom edits
    // the custom map and in what Grant All builds.
    enum class Kind { member, staff };
    enum class RowFill { none, some, all };

    PermissionEditor(Kind kind, PermissionMap baseline, PermissionMode mode, PermissionMap custom, PermissionMap revoked);
    // The record's custom map (else its plain map, else its effective rights), its revocations,
    // its mode, against its role's defaults.
    static PermissionEditor forMember(const StoreMember& member);
    // The record's custom map (else its plain map, else the minimal assignment).
    static PermissionEditor forStaff(const StaffModel& staff);

    PermissionMode mode() const { return m_mode; }
    const PermissionMap& custom() const { return m_custom; }
    const PermissionMap& revoked() const { return m_revoked; }
    const PermissionMap& effective() const { return m_effective; }
    const PermissionMap& baseline() const { return m_baseline; }

    bool hasPermission(const QString& route, const QString& action) const;
    static bool isSupported(const QString& route, const QString& action);
    RowFill rowFill(const QString& route) const;

    // Role-only and custom-only drop the revocations, which then stay dropped.
    void setMode(PermissionMode mode);
    // A cell set to `ticked` (the member editor's check box); unsupported actions are ignored.
    void tick(const QString& route, const QString& action, bool ticked);
    // A chip tapped (the staff editor); unsupported actions are ignored.
    void toggle(const QString& route, const QString& action);
    // The staff editor's row box: an empty row fills, any other clears.
    void toggleRow(const QString& route);
    // Custom-only with every panel's supported actions, nothing revoked.
    void grantAll();
    // Custom-only with nothing granted.
    void revokeAll();
    // Custom-only with the role's defaults as the custom map, nothing revoked.
    void applyTemplate(const PermissionMap& roleDefaults);

private:
    void flipInRolePlusCustom(const QString& route, const QString& action);
    void recompute();

    Kind m_kind;
    PermissionMap m_baseline;
    PermissionMode m_mode;
    PermissionMap m_custom;
    PermissionMap m_revoked;
    PermissionMap m_effective;
};
