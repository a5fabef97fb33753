#pragma once
#include "core/routing/route_table.h"

// The screen builders most routes share.
namespace RouteBuilders {

// A query value as the screen receives it: absent stays absent.
void putQuery(QVariantMap& args, const RouteState& state, const QString& key);
// The screen with fixed arguments.
RouteEntry::Builder with(const QString& screen, QVariantMap args);
// The screen with one path parameter handed on under another name.
RouteEntry::Builder withParameter(const QString& screen, const QString& parameter, const QString& argument);

}
