#include "features/settings/providers/settings_provider.h"

#include "core/data/offline_storage_service.h"
#include "core/utils/error_text.h"

#include <QDebug>
#include <QPointer>

namespace {

const QStringList& settingKeys()
{
    static const QStringList keys{QStringLiteral("is_dark_mode"), QStringLiteral("language"),
                                  QStringLiteral("retention_days"), QStringLiteral("auto_cleanup_enabled")};
    return keys;
}

}

AppSettings SettingsNotifier::build(ProviderRef ref)
{
    ref.demoGeneration();
    ref.userId();
    // The cloud copy is the chosen store's: a store opened after the sign-in brings its own.
    ref.activeStoreId();
    m_storage = &ref.service<OfflineStorageService>();
    // Signed out: the device's copy is gone, and the next holder starts from the defaults.
    connect(m_storage, &OfflineStorageService::userSettingsCleared, this, &ProviderBase::refresh, Qt::UniqueConnection);
    const quint64 holder = ++m_holder;
    QVariantMap local;
    for (const QString& key : settingKeys())
        if (const QVariant value = m_storage->getSetting<QVariant>(key, QVariant()); value.isValid())
            local.insert(key, value);
    const AppSettings loaded = AppSettings::fromStored(local);
    qDebug().noquote() << QStringLiteral("✅ Settings loaded instantly from local cache");
    // After the loaded state is published: the cloud copy is laid over it, even when the
    // database answers at once.
    QMetaObject::invokeMethod(this, [this, holder] { mergeCloudCopy(holder); }, Qt::QueuedConnection);
    return loaded;
}

QCoro::Task<> SettingsNotifier::mergeCloudCopy(quint64 holder)
{
    QPointer<SettingsNotifier> self(this);
    // Queued from the build: a holder let go since (or whose context has gone) reads nothing.
    const QPointer<OfflineStorageService> storage = m_storage;
    if (!storage || !holds(holder))
        co_return;
    try {

        // Copies the store's settings onto the device while the store and the demo state hold.
        const QVariantMap cloud = co_await storage->loadAllSettingsFromCloud();
        if (cloud.isEmpty() || !self || !self->holds(holder))
            co_return;
        if (std::optional<AppSettings> merged = self->value().mergedWithCloud(cloud)) {
            self->setValue(*merged);
            qDebug().noquote() << QStringLiteral("✅ Settings updated from cloud");
        }
    } catch (...) {
        qDebug().noquote() << "Cloud settings load failed: " + ::errorText(std::current_exception());
    }
}

void SettingsNotifier::setLanguage(const QString& code)
{
    const AppSettings changed = value().withLanguage(code);
    setValue(changed);
    if (m_storage)
        m_storage->saveSetting(QStringLiteral("language"), changed.languageCode);
}

void SettingsNotifier::setRetentionDays(int days, bool autoCleanup)
{
    setValue(value().withRetention(days, autoCleanup));
    if (!m_storage)
        return;
    m_storage->saveSetting(QStringLiteral("retention_days"), qint64(days));
    m_storage->saveSetting(QStringLiteral("auto_cleanup_enabled"), autoCleanup);
}
