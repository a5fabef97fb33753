#pragma once
#include <QCoroTask>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <functional>
#include <optional>

class StorageContext;

// The user's application settings: kept on the device (typed, maps as JSON text) and mirrored
// one key at a time into the active store's "settings/user_settings" document, so they follow
// the store to another device; during a demo they live in memory and the mirror goes to the
// demo database.
class SettingsMirror
{
public:
    explicit SettingsMirror(StorageContext& context) : m_context(context) {}

    // Stores the value locally by its kind (text, integer, boolean, a map as JSON text; other
    // kinds only reach the cloud), or in memory during a demo, then mirrors it to the cloud.
    // Cloud failures never reach the caller.
    QCoro::Task<> saveSetting(const QString& key, const QVariant& value);
    // Merges {key: value} into the settings document, at most 5 seconds; failures are logged.
    QCoro::Task<> saveSettingToCloud(const QString& key, const QVariant& value);

    // The setting in the kind asked for (QVariant: any kind), else `defaultValue`; a stored
    // text of another kind is decoded as JSON.
    QVariant setting(const QString& key, const QVariant& defaultValue, QMetaType asked) const;
    // The settings document's field in the kind asked for; nothing when absent or on failure.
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
    StorageContext& m_context;
    QVariantMap m_demoSettings;
};
