#pragma once
#include "server/local_cloud.h"

#include <stdexcept>

// The benches' bare function: "ping" answers {"ok": true} to any signed-in caller, the floor a
// served function's round trip is measured against.
inline void addPing(LocalCloud& cloud)
{
    cloud.functions().add({"ping", {}, {}}, [](FunctionCall call, FunctionAuthority&) -> QCoro::Task<QJsonValue> {
        if (call.caller.isAnonymous())
            throw std::runtime_error("signed in only");
        co_return QJsonObject{{"ok", true}};
    });
}
