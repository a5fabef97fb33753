#pragma once
#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QVariant>
#include <chrono>
#include <utility>
#include <vector>

// Run-time switches the operator sets remotely. Values come in three layers: the defaults the
// app registers, the values last fetched, and the active ones; a read takes the active value,
// else the default. Fetched values only count once activated.
class RemoteConfig : public QObject
{
    Q_OBJECT
public:
    struct Settings
    {
        std::chrono::milliseconds fetchTimeout{60000};
        std::chrono::seconds minimumFetchInterval{43200};
    };
    using Defaults = std::vector<std::pair<QString, QVariant>>;

    explicit RemoteConfig(QObject* parent = nullptr) : QObject(parent) {}

    virtual QCoro::Task<> setConfigSettings(Settings settings) = 0;
    // In the order given.
    virtual QCoro::Task<> setDefaults(Defaults defaults) = 0;
    // Makes the last fetched values the active ones; false when there was nothing new.
    virtual QCoro::Task<bool> activate() = 0;
    // Fetches (unless the last fetch is more recent than the minimum interval) and activates.
    // Throws when the fetch fails.
    virtual QCoro::Task<bool> fetchAndActivate() = 0;

    // "true", "1", "yes", "y", "on" and "t" read as true, whatever their case.
    virtual bool getBool(const QString& key) const = 0;
    // Empty for a key no layer holds.
    virtual QString getString(const QString& key) const = 0;
};
