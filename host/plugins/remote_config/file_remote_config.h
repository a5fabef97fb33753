#pragma once
#include "core/platform/remote_config.h"

#include <QJsonObject>
#include <QString>

class Clock;

// Remote switches kept on this machine: the values last fetched and the active values live in
// one JSON file in the app's data folder (the defaults are given again at every start); a fetch
// reads the operator's template (the remote configuration template's JSON form) from a file.
// Fetched values count from the next activation, as with the hosted service.
class FileRemoteConfig final : public RemoteConfig
{
    Q_OBJECT
public:
    FileRemoteConfig(QString statePath, QString templatePath, Clock& clock, QObject* parent = nullptr);

    static QString defaultStatePath();
    static QString defaultTemplatePath();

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
    bool fetch();
    bool activateFetched();

    QString m_statePath;
    QString m_templatePath;
    Clock& m_clock;
    Settings m_settings;
    QJsonObject m_defaults;
    QJsonObject m_fetched;
    QJsonObject m_active;
    qint64 m_fetchedAtMs = 0;
    bool m_fetchedPending = false; // fetched values not yet activated
};
