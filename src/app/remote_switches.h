#pragma once
#include "core/config/remote_config_state.h"

#include <QCoroTask>
#include <QString>
#include <functional>
#include <stdexcept>

class RemoteConfig;

// Which start gate the remote switches close, if any.
struct RemoteGate
{
    enum class Kind { None, Maintenance, ForceUpdate };
    Kind kind = Kind::None;
    QString installedVersion;
    QString minimumVersion;
};

// The remote switch step of the start: sets the switches up, activates what an earlier start
// fetched, starts a fresh fetch for the next start, and reads the values of this run into
// `state`. Never throws: a failure prints, goes to `logWarning` and leaves the gates open.
QCoro::Task<RemoteGate> runRemoteSwitches(RemoteConfig* config, RemoteConfigState& state,
                                          std::function<void(const std::exception&, const QString& context)> logWarning);
