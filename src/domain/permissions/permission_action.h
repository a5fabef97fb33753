#pragma once
#include "domain/records/enum_traits.h"

#include <QList>
#include <QStringList>
#include <array>

// The four things a principal may do on a route. The declaration order is the canonical order of
// every action list. `delete` is a C++ keyword, hence the trailing underscore; its key stays
// "delete". The key (`enumName`) is what permission maps store; the label (`enumLabel`),
// lower-cased, goes into refusal texts. Keys are matched by walking the actions: an unknown key
// has no action, so there is no fallback.
enum class PermissionAction { view, create, update, delete_ };

template <>
struct EnumTraits<PermissionAction>
{
    static constexpr const char* typeName = "PermissionAction";
    static constexpr std::array names{"view", "create", "update", "delete"};
    static constexpr std::array labels{"View", "Create", "Update", "Delete"};
};

// All four, in canonical order.
inline QList<PermissionAction> allPermissionActions()
{
    return {PermissionAction::view, PermissionAction::create, PermissionAction::update,
            PermissionAction::delete_};
}
