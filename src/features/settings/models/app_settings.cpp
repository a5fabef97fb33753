/*
 * Reads settings from stored values, makes changed copies of them and merges in values from the
 * cloud. Both sources use the same four keys but differ in strictness: fromStored() passes over a
 * value of the wrong type, while mergedWithCloud() throws on it. Both set the language through
 * withLanguage(), which keeps the code and the locale in step.
 */
#include "features/settings/models/app_settings.h"

#include <stdexcept>

namespace {

const QString darkModeKey = QStringLiteral("is_dark_mode");
const QString languageKey = QStringLiteral("language");
const QString retentionKey = QStringLiteral("retention_days");
const QString cleanupKey = QStringLiteral("auto_cleanup_enabled");

bool isInteger(const QVariant& value)
{
    const int kind = value.metaType().id();
    return kind == QMetaType::LongLong || kind == QMetaType::Int;
}

// The value when it is of the kind `matches` accepts, none when absent; another kind throws.
template <typename Matches>
std::optional<QVariant> cloudValue(const QVariantMap& cloud, const QString& key, Matches matches, const char* kind)
{
    const auto it = cloud.constFind(key);
    // A null counts as absent, not as a value of the wrong kind.
    if (it == cloud.cend() || it->isNull())
        return std::nullopt;
    if (!matches(*it))
        throw std::runtime_error(QStringLiteral("\"%1\" is not %2").arg(key, QLatin1String(kind)).toStdString());
    return *it;
}

}  // namespace

namespace AppLanguages {

const QList<AppLanguage>& all()
{
    static const QList<AppLanguage> languages{AppLanguage::english, AppLanguage::hindi, AppLanguage::telugu};
    return languages;
}

// English is returned after the switch, so every path has a result. A new language needs a case
// here and in label(), or it reads as English, and an entry in all(), or fromCode() cannot find
// it.
QString code(AppLanguage language)
{
    switch (language) {
    case AppLanguage::hindi: return QStringLiteral("hi");
    case AppLanguage::telugu: return QStringLiteral("te");
    case AppLanguage::english: break;
    }
    return QStringLiteral("en");
}

QString label(AppLanguage language)
{
    switch (language) {
    case AppLanguage::hindi: return QStringLiteral("हिंदी");
    case AppLanguage::telugu: return QStringLiteral("తెలుగు");
    case AppLanguage::english: break;
    }
    return QStringLiteral("English");
}

std::optional<AppLanguage> fromCode(const QString& code)
{
    // The function's name is qualified because the parameter `code` hides it. The match is exact:
    // "hi" finds Hindi, "HI" nothing.
    for (AppLanguage language : all())
        if (AppLanguages::code(language) == code)
            return language;
    return std::nullopt;
}

}  // namespace AppLanguages

const QList<int>& AppSettings::retentionChoices()
{
    static const QList<int> days{30, 60, 90, 180, 365};
    return days;
}

AppSettings AppSettings::withLanguage(const QString& code) const
{
    AppSettings changed = *this;
    // Going through fromCode() and back admits only known codes: "fr" becomes "en", with the
    // English locale.
    changed.languageCode = AppLanguages::code(AppLanguages::fromCode(code).value_or(AppLanguage::english));
    changed.locale = QLocale(changed.languageCode);
    return changed;
}

AppSettings AppSettings::withRetention(int days, bool autoCleanup) const
{
    AppSettings changed = *this;
    changed.retentionDays = days;
    changed.autoCleanupFlag = autoCleanup;
    return changed;
}

AppSettings AppSettings::fromStored(const QVariantMap& stored)
{
    // Begins with the defaults; each absent or wrongly typed value leaves its default standing.
    AppSettings settings;
    if (const QVariant dark = stored.value(darkModeKey); dark.metaType().id() == QMetaType::Bool)
        settings.darkModeFlag = dark.toBool();
    if (const QVariant code = stored.value(languageKey); code.metaType().id() == QMetaType::QString)
        settings = settings.withLanguage(code.toString());
    if (const QVariant days = stored.value(retentionKey); isInteger(days))
        settings.retentionDays = int(days.toLongLong());
    if (const QVariant cleanup = stored.value(cleanupKey); cleanup.metaType().id() == QMetaType::Bool)
        settings.autoCleanupFlag = cleanup.toBool();
    return settings;
}

std::optional<AppSettings> AppSettings::mergedWithCloud(const QVariantMap& cloud) const
{
    const auto isBool = [](const QVariant& v) { return v.metaType().id() == QMetaType::Bool; };
    const auto isText = [](const QVariant& v) { return v.metaType().id() == QMetaType::QString; };
    // All four values are checked before a candidate is built, so a wrong kind throws before any
    // of them is applied.
    const std::optional<QVariant> dark = cloudValue(cloud, darkModeKey, isBool, "a boolean");
    const std::optional<QVariant> code = cloudValue(cloud, languageKey, isText, "a text");
    const std::optional<QVariant> days = cloudValue(cloud, retentionKey, isInteger, "an integer");
    const std::optional<QVariant> cleanup = cloudValue(cloud, cleanupKey, isBool, "a boolean");
    // The cleanup flag is not asked about here: cloud data holding only that flag gives no result.
    if (!dark && !code && !days)
        return std::nullopt;
    // The language comes first because withLanguage() copies *this: called later, it would drop
    // the values set on the candidate before it.
    AppSettings candidate = code ? withLanguage(code->toString()) : *this;
    if (dark)
        candidate.darkModeFlag = dark->toBool();
    if (days)
        candidate.retentionDays = int(days->toLongLong());
    if (cleanup)
        candidate.autoCleanupFlag = cleanup->toBool();
    // Cloud values equal to the present ones also give no result, so a returned value means that
    // something changed.
    if (candidate == *this)
        return std::nullopt;
    return candidate;
}
