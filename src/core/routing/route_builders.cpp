/*
 * Turns a matched location into a screen and its arguments, mostly through closures that copy
 * their inputs and so can outlive these calls.
 */
#include "core/routing/route_builders.h"

namespace RouteBuilders {

void putQuery(QVariantMap& args, const RouteState& state, const QString& key)
{
    const QString value = state.queryValue(key);
    if (!value.isNull())
        args.insert(key, value);
}

RouteEntry::Builder with(const QString& screen, QVariantMap args)
{
    return [screen, args](const RouteState&) { return RouteScreen{screen, args}; };
}

RouteEntry::Builder withParameter(const QString& screen, const QString& parameter, const QString& argument)
{
    return [screen, parameter, argument](const RouteState& state) {
        // A parameter the path did not supply arrives as a null string.
        return RouteScreen{screen, {{argument, state.parameter(parameter)}}};
    };
}

}
