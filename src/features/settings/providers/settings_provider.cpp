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
    m_storage = &ref.service<OfflineStorageService>();
    const quint64 holder = ++m_holder;
    QVariantMap local;
    for (const QString& key : settingKeys())
        if (const QVariant value = m_storage->getSetting<QVariant>(key, QVariant()); value.isValid())
            local.insert(key, value);
    mergeCloudCopy(holder);
    return AppSettings().mergedWith(local);
}

QCoro::Task<> SettingsNotifier::mergeCloudCopy(quint64 holder)
{
    QPointer<SettingsNotifier> self(this);
    OfflineStorageService* storage = m_storage;
    try {
        // Read only: the sign-in's own settings refresh is what copies the cloud onto the device.
        const QVariantMap cloud = co_await storage->loadAllSettingsFromCloud([] { return false; });
        if (cloud.isEmpty() || !self || !self->holds(holder))
            co_return;
        self->setValue(self->value().mergedWith(cloud));
    } catch (...) {
        qDebug().noquote() << "Error loading settings from cloud: " + ::errorText(std::current_exception());
    }
}

void SettingsNotifier::setLanguage(const QString& code)
{
    AppSettings changed = value().mergedWith({{QStringLiteral("language"), code}});
    setValue(changed);
    if (m_storage)
        m_storage->saveSetting(QStringLiteral("language"), changed.language);
}
