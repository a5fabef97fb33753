/*
 * Carries one route's four action decisions as a plain value, read through allows() in C++ or by
 * name through the gadget's properties, with factories for the three uniform cases.
 */
#pragma once
#include "domain/permissions/permission_action.h"

#include <QMetaType>
#include <QObject>

// One route's decision for whoever is acting. `resolved` is false while the inputs of the
// decision are still loading: screens then wait instead of refusing.
struct RoutePermissionState
{
    Q_GADGET
    Q_PROPERTY(bool resolved MEMBER resolved)
    Q_PROPERTY(bool canView MEMBER canView)
    Q_PROPERTY(bool canCreate MEMBER canCreate)
    Q_PROPERTY(bool canUpdate MEMBER canUpdate)
    Q_PROPERTY(bool canDelete MEMBER canDelete)
public:
    // A default-constructed state is unresolved and allows nothing, so callers need this flag to
    // tell waiting from refusal; allows() does not look at it.
    bool resolved = false;
    bool canView = false;
    bool canCreate = false;
    bool canUpdate = false;
    bool canDelete = false;

    constexpr bool allows(PermissionAction action) const
    {
        // Whatever is not create, update or delete is answered by canView.
        return action == PermissionAction::create   ? canCreate
               : action == PermissionAction::update ? canUpdate
               : action == PermissionAction::delete_ ? canDelete
                                                    : canView;
    }

    static constexpr RoutePermissionState unresolved() { return {}; }
    // The values are positional, so they depend on the order in which the fields are declared,
    // `resolved` first.
    static constexpr RoutePermissionState deniedAll() { return {true, false, false, false, false}; }
    static constexpr RoutePermissionState allowedAll() { return {true, true, true, true, true}; }

    friend bool operator==(const RoutePermissionState&, const RoutePermissionState&) = default;
};

Q_DECLARE_METATYPE(RoutePermissionState)
