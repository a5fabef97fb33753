#pragma once
#include <QCoroTask>
#include "core/data/db/database.h"

#include <QMetaType>
#include <QObject>
#include <QVariant>
#include <QVariantMap>
#include <functional>
#include <optional>

class ActiveStoreManager;
class AppDatabase;
class Clock;
class KeyValueStore;

// The user's application settings: kept on the device (typed, maps as JSON text) and mirrored
// one key at a time into the active store's "settings/user_settings" document, so they follow
// the store to another device. During a demo they live in memory and the mirror goes to the
// demo database. It also holds the handle to the device's key-value store that other parts
// read their own keys through.
class OfflineStorageService : public QObject
{
    Q_OBJECT
public:
    // Where the service's reads and writes of the settings document are counted.
    struct UsageCounters
    {
        std::function<void()> countRead;
        std::function<void()> countWrite;
    };

    // The active store and the database in use are asked again at every operation.
    OfflineStorageService(KeyValueStore& device, Clock& clock, const AppDatabase& database,
                          const ActiveStoreManager& activeStore, QObject* parent = nullptr);

    void setUsageCounters(UsageCounters counters) { m_counters = std::move(counters); }

    // The current context's service, for the product's static-looking calls.
    static OfflineStorageService& current();

    // Opens the device store; once it is open (whoever opened it), later calls do nothing.
    QCoro::Task<> initialize();
    // The device store, or nullptr until it is open; an unopened handle holds no values.
    KeyValueStore* preferences() const;

    // Stores the value locally by its kind (text, integer, boolean, a map as JSON text; other
    // kinds only reach the cloud), or in memory during a demo, then mirrors it to the cloud.
    // Cloud failures never reach the caller.
    QCoro::Task<> saveSetting(const QString& key, const QVariant& value);
    // Merges {key: value} into the settings document, at most 5 seconds; failures are logged.
    QCoro::Task<> saveSettingToCloud(const QString& key, const QVariant& value);

    // The setting in the kind asked for, else `defaultValue`; a stored text of another kind is
    // decoded as JSON. QVariant asks for any kind.
    template <typename T>
    T getSetting(const QString& key, const T& defaultValue) const
    {
        if constexpr (std::is_same_v<T, QVariant>)
            return setting(key, defaultValue, QMetaType());
        else
            return setting(key, QVariant::fromValue(defaultValue), QMetaType::fromType<T>()).template value<T>();
    }
    QVariant setting(const QString& key, const QVariant& defaultValue, QMetaType asked) const;

    // The settings document's field in the kind asked for; nothing when absent or on failure.
    template <typename T>
    QCoro::Task<std::optional<T>> getSettingFromCloud(const QString& key)
    {
        const std::optional<QVariant> value = co_await settingFromCloud(key, QMetaType::fromType<T>());
        co_return value ? std::optional<T>(value->value<T>()) : std::nullopt;
    }
    QCoro::Task<std::optional<QVariant>> settingFromCloud(const QString& key, QMetaType asked);

    // Copies the settings document into the local settings while `shouldApply` (and the store
    // and demo state seen at the start) still hold; returns the document's map either way.
    QCoro::Task<QVariantMap> loadAllSettingsFromCloud(std::function<bool()> shouldApply = {});

    // Removes the signed-in user's settings and per-user state from the device.
    QCoro::Task<> clearUserLocalSettings();
    // Empties the demo's settings.
    QCoro::Task<> clearDemoData();

    // The keys signing out removes, and the prefixes of the families of keys it removes.
    static const QStringList& userLocalKeys();
    static const QStringList& userLocalKeyPrefixes();

private:
    QString basePath() const;
    bool demoActive() const;
    Database database() const;
    DocumentReference settingsDocument(const QString& basePath) const;
    void count(const std::function<void()>& counter) const;

    KeyValueStore& m_device;
    Clock& m_clock;
    const AppDatabase& m_database;
    const ActiveStoreManager& m_activeStore;
    UsageCounters m_counters;
    QVariantMap m_demoSettings;
};
