#pragma once
#include "domain/permissions/permission_map.h"

#include <QString>
#include <QVariantMap>
#include <optional>

// Reads the permission map stored under `key` of a member or staff document. Only a map counts:
// anything else (absent, null, a list, a text) gives none. Inside a map every value must be a
// list of texts; anything else leaves a type error in *error (when that is still empty) and
// gives none. Routes and actions are taken as stored, without normalisation.
std::optional<PermissionMap> readStoredPermissionMap(const QVariantMap& data, const QString& key,
                                                     QString* error);
