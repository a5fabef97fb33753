#include "features/settings/models/app_settings.h"

const QStringList& AppSettings::languages()
{
    static const QStringList codes{QStringLiteral("en"), QStringLiteral("hi"), QStringLiteral("te")};
    return codes;
}

AppSettings AppSettings::mergedWith(const QVariantMap& stored) const
{
    AppSettings merged = *this;
    const auto kindOf = [&stored](const char* key) { return stored.value(QString::fromLatin1(key)).metaType().id(); };
    if (kindOf("is_dark_mode") == QMetaType::Bool)
        merged.isDarkMode = stored.value(QStringLiteral("is_dark_mode")).toBool();
    if (kindOf("language") == QMetaType::QString) {
        const QString code = stored.value(QStringLiteral("language")).toString();
        merged.language = languages().contains(code) ? code : QStringLiteral("en");
        merged.locale = merged.language;
    }
    if (const int kind = kindOf("retention_days"); kind == QMetaType::LongLong || kind == QMetaType::Int)
        merged.retentionDays = int(stored.value(QStringLiteral("retention_days")).toLongLong());
    if (kindOf("auto_cleanup_enabled") == QMetaType::Bool)
        merged.autoCleanupEnabled = stored.value(QStringLiteral("auto_cleanup_enabled")).toBool();
    return merged;
}
