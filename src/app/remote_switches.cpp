#include "app/remote_switches.h"
#include "core/config/version_compare.h"

#include "core/platform/remote_config.h"
#include "core/utils/error_text.h"

#include <QDebug>
#include <QPointer>

namespace {

RemoteConfig::Defaults remoteDefaults()
{
    return {
        {QStringLiteral("maintenance_mode"), false},
        {QStringLiteral("min_app_version"), QStringLiteral("1.0.0")},
        {QStringLiteral("force_update"), false},
        {QStringLiteral("force_update_url"), QString()},
        {QStringLiteral("kill_switch_payments"), false},
        {QStringLiteral("merchant_upi_id"), QString()},
        {QStringLiteral("latest_version"), QString()},
        {QStringLiteral("announcement"), QString()},
    };
}

QCoro::Task<> fetchForNextStart(QPointer<RemoteConfig> config)
{
    try {
        if (config)
            co_await config->fetchAndActivate();
    } catch (...) {
        // A failed background fetch leaves the values of the last one for the next start.
    }
}

}

QCoro::Task<RemoteGate> runRemoteSwitches(RemoteConfig* service, RemoteConfigState& state,
                                          std::function<void(const std::exception&, const QString&)> logWarning)
{
    // The service belongs to the platform, which may go while this step waits.
    const QPointer<RemoteConfig> config(service);
    auto present = [&config] {
        if (!config)
            throw std::runtime_error("no remote configuration service");
        return config.data();
    };
    bool maintenance = false;
    QString minimum;
    QString merchantUpiId;
    try {
        co_await present()->setConfigSettings({std::chrono::seconds(10), std::chrono::seconds(3600)});
        co_await present()->setDefaults(remoteDefaults());
        co_await present()->activate();
        // Fetched now, in force from the next start: this run reads what is already active.
        fetchForNextStart(config);

        merchantUpiId = present()->getString(QStringLiteral("merchant_upi_id"));
        maintenance = present()->getBool(QStringLiteral("maintenance_mode"));
        minimum = present()->getString(QStringLiteral("min_app_version"));
        state.latestVersion = present()->getString(QStringLiteral("latest_version"));
        state.announcement = present()->getString(QStringLiteral("announcement"));
    } catch (const std::exception& error) {
        qInfo().noquote() << "⚠️ Remote Config initialization failed: " + errorText(std::current_exception());
        if (logWarning)
            logWarning(error, QStringLiteral("Remote Config init"));
    }
    if (!merchantUpiId.isEmpty())
        state.merchantUpiId = merchantUpiId;

    RemoteGate gate;
    gate.installedVersion = state.currentVersion;
    gate.minimumVersion = minimum;
    if (maintenance)
        gate.kind = RemoteGate::Kind::Maintenance;
    else if (isVersionLower(state.currentVersion, minimum))
        gate.kind = RemoteGate::Kind::ForceUpdate;
    co_return gate;
}
