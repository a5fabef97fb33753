#pragma once
#include "core/platform/remote_config.h"

#include <QJsonObject>
#include <QString>
#include <QUrl>

class Clock;
class HttpClient;

// Remote switches: the values last fetched and the active values live in one JSON file in the
// app's data folder (the defaults are given again at every start); a fetch asks the cloud's
// remote configuration service over HTTP, within the fetch time-out and no more often than the
// minimum interval. Fetched values count from the next activation, as with the hosted service.
class CloudRemoteConfig final : public RemoteConfig
{
    Q_OBJECT
public:
    // `fetchUrl` is the service's fetch address with its key; empty: no service is set up, so
    // a fetch fails and the defaults stand.
    CloudRemoteConfig(QString statePath, QUrl fetchUrl, HttpClient& http, Clock& clock, QObject* parent = nullptr);

    static QString defaultStatePath();
    // The service's fetch address once a cloud started after this client was made runs.
    void useFetchUrl(QUrl fetchUrl) { m_fetchUrl = std::move(fetchUrl); }

    QCoro::Task<> setConfigSettings(Settings settings) override;
    QCoro::Task<> setDefaults(Defaults defaults) override;
    QCoro::Task<bool> activate() override;
    QCoro::Task<bool> fetchAndActivate() override;

    bool getBool(const QString& key) const override;
    QString getString(const QString& key) const override;

private:
    void load();
    void save() const;
    // Neither writes the state file; their callers save once.
    QCoro::Task<bool> fetch();
    bool activateFetched();

    QString m_statePath;
    QUrl m_fetchUrl;
    HttpClient& m_http;
    Clock& m_clock;
    Settings m_settings;
    QJsonObject m_defaults;
    QJsonObject m_fetched;
    QJsonObject m_active;
    qint64 m_fetchedAtMs = 0;
    bool m_fetchedPending = false; // fetched values not yet activated
};
