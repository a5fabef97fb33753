/*
 * Loads, changes and saves the theme settings and builds the light and dark themes from them. A
 * build returns the device's copy and sets an alarm for the cloud's; a setter publishes its change
 * first and saves it afterwards. Each build raises a holder number, which pending work compares
 * before going on after a wait. The theme providers watch the notifier's value, while the primary
 * colour is also handed to AppColors separately.
 */
#include "features/settings/providers/theme_provider.h"

#include "core/data/offline_storage_service.h"
#include "core/design/app_colors.h"
#include "core/design/app_fonts.h"
#include "core/utils/clock.h"
#include "core/utils/error_text.h"

#include <QDebug>
#include <QFontDatabase>
#include <QPointer>
#include <algorithm>

namespace {
const QString settingsKey = QStringLiteral("theme_settings");
const QString isDarkKey = QStringLiteral("theme_is_dark");
const QString useSystemKey = QStringLiteral("theme_use_system");
}

const ThemeSettingsModel& ThemeSettingsNotifier::defaultSettings()
{
    static const ThemeSettingsModel defaults;
    return defaults;
}

ThemeSettingsModel ThemeSettingsNotifier::build(ProviderRef ref)
{
    // Read for the dependency alone: a change of demo state or user runs this build again.
    ref.demoGeneration();
    ref.userId();
    // The cloud copy is the chosen store's: a store opened after the sign-in brings its own.
    ref.activeStoreId();
    m_storage = &ref.service<OfflineStorageService>();
    // Signed out: the device's copy is gone, and the next holder starts from the defaults.
    connect(m_storage, &OfflineStorageService::userSettingsCleared, this, &ProviderBase::refresh, Qt::UniqueConnection);
    m_colors = &ref.service<AppColors>();
    m_clock = &ref.service<Clock>();
    // Raised before new work is scheduled, so older work no longer matches. If the last build had
    // 3, this one gets 4, and a save begun under 3 stops at its next check.
    const quint64 holder = ++m_holder;
    // Needs m_storage and m_colors from above: it reads through the one and passes the colour to
    // the other.
    const ThemeSettingsModel settings = loadLocalSync();
    // An alarm the notifier owns rather than a coroutine waiting on the clock: a notifier gone
    // before it rings leaves no frame behind that nothing would ever resume.
    m_cloudLoad = m_clock->callAfter(cloudLoadDelay, [this, holder] { loadFromCloud(holder); });
    return settings;
}

// Gives a theme in each case: the defaults for an empty map or one that does not parse, else the
// stored settings.
ThemeSettingsModel ThemeSettingsNotifier::loadLocalSync() const
{
    const QVariantMap stored = m_storage->getSetting<QVariantMap>(settingsKey, {});
    if (stored.isEmpty())
        return defaultSettings();
    const ReadResult<ThemeSettingsModel> read = ThemeSettingsModel::fromJson(stored);
    if (!read) {
        qDebug().noquote() << "Error loading theme from local cache: " + read.error();
        return defaultSettings();
    }
    // Takes the colour from what was just read, because refreshPrimary uses value(), and this
    // result is not published yet.
    m_colors->updatePrimary(read->primaryColor());
    qDebug().noquote() << "✅ Theme settings loaded instantly from local cache (JSON)";
    return *read;
}

QCoro::Task<> ThemeSettingsNotifier::loadFromCloud(quint64 holder)
{
    // The notifier may be destroyed during the wait, so afterwards its members are reached only
    // through this guarded pointer.
    QPointer<ThemeSettingsNotifier> self(this);
    OfflineStorageService* storage = m_storage;
    if (!holds(holder))
        co_return;
    try {
        const std::optional<QVariantMap> cloud = co_await storage->getSettingFromCloud<QVariantMap>(settingsKey);
        if (!cloud || !self || !self->holds(holder))
            co_return;
        const ReadResult<ThemeSettingsModel> read = ThemeSettingsModel::fromJson(*cloud);
        // Sends an unreadable copy to the handler below, which logs it like a failed request and
        // leaves the current theme in place.
        if (!read)
            throw std::runtime_error(read.error().toStdString());
        // Equal settings need neither a notice to the watchers nor another save.
        if (*read == self->value())
            co_return;
        // Comes before the next two calls because both read value().
        self->setValue(*read);
        self->refreshPrimary();
        // Not awaited: the save runs on by itself and logs its own failure.
        self->saveSettings(holder);
        qDebug().noquote() << "✅ Theme settings updated from cloud";
    } catch (...) {
        qDebug().noquote() << "Error loading theme from cloud: " + ::errorText(std::current_exception());
    }
}

QCoro::Task<> ThemeSettingsNotifier::saveSettings(quint64 holder)
{
    QPointer<ThemeSettingsNotifier> self(this);
    OfflineStorageService* storage = m_storage;
    // Captures by reference, as the lambda lives in the same coroutine frame as self and holder.
    const auto alive = [&] { return self && self->holds(holder); };
    try {
        // Each step writes the settings as they stand when it starts.
        const QVariantMap json = value().toJson();
        co_await storage->saveSetting(settingsKey, json);
        // Once the notifier is gone, released or built again, the remaining keys are not written
        // by this run.
        if (!alive())
            co_return;
        const bool dark = self->value().useDarkMode;
        co_await storage->saveSetting(isDarkKey, dark);
        if (!alive())
            co_return;
        const bool system = self->value().useSystemTheme;
        co_await storage->saveSetting(useSystemKey, system);
    } catch (...) {
        qDebug().noquote() << "Error saving theme settings: " + ::errorText(std::current_exception());
    }
}

void ThemeSettingsNotifier::refreshPrimary() const
{
    m_colors->updatePrimary(value().primaryColor());
}

// The setters' common path. The value is published first because saveSettings takes what it writes
// from value(), not from the argument.
void ThemeSettingsNotifier::change(const ThemeSettingsModel::Changes& changes)
{
    setValue(value().copyWith(changes));
    saveSettings(m_holder);
}

void ThemeSettingsNotifier::setPrimaryColor(const QString& hex)
{
    change({.primaryColorHex = hex});
    // Follows the change, since it reads the new colour back from the published value.
    refreshPrimary();
}

void ThemeSettingsNotifier::setFontFamily(const QString& name)
{
    change({.fontFamily = name});
}

void ThemeSettingsNotifier::setFontSizeScale(double scale)
{
    // A scale of 1.6 is kept as 1.4, and 0.5 as 0.8.
    change({.fontSizeScale = std::clamp(scale, minFontSizeScale, maxFontSizeScale)});
}

void ThemeSettingsNotifier::setDarkMode(bool dark)
{
    // Both fields go into one change, so no watcher sees the new choice while the system is still
    // followed.
    change({.useDarkMode = dark, .useSystemTheme = false});
}

void ThemeSettingsNotifier::setUseSystemTheme(bool follow)
{
    change({.useSystemTheme = follow});
}

void ThemeSettingsNotifier::resetToDefaults()
{
    // Publishes the defaults, which the save after it then picks up.
    resetToDefault();
    saveSettings(m_holder);
}

void ThemeSettingsNotifier::resetToDefault()
{
    setValue(defaultSettings());
    refreshPrimary();
}

ThemeMode UserThemeModeProvider::build(ProviderRef ref)
{
    ref.demoGeneration();
    const ThemeSettingsModel& settings = ref.watch<ThemeSettingsNotifier>().value();
    // Takes precedence over useDarkMode, which may still be true here.
    if (settings.useSystemTheme)
        return ThemeMode::system;
    return settings.useDarkMode ? ThemeMode::dark : ThemeMode::light;
}

namespace {

// The family when this device can draw it, else empty (the application's default).
QString availableFamily(const QString& family)
{
    // The bundled family needs no look-up in the font database.
    if (family == QLatin1String(AppFonts::textFamily))
        return family;
    // An empty name skips the look-up and ends at the warning, like a family that is not
    // installed.
    if (!family.isEmpty() && QFontDatabase::hasFamily(family)) {
        AppFonts::addTextFallbacks(family);
        return family;
    }
    qWarning().noquote() << QStringLiteral("⚠️ Font family \"%1\" could not be applied: it is not installed on this device")
                                .arg(family);
    return {};
}

}

ThemeData buildTheme(const ThemeSettingsModel& settings, bool dark)
{
    const QColor primary = settings.primaryColor();
    ThemeData t;
    // Fills only the palette base; ThemeData's own members are set one by one below.
    static_cast<ThemePalette&>(t) = ThemePalette::of(dark);
    t.dark = dark;
    t.primary = primary;
    t.secondary = primary;
    t.onPrimary = QColor(Qt::white);
    t.onError = QColor(Qt::white);
    t.fontFamily = availableFamily(settings.fontFamily);
    // Scales a fresh default type scale, so factors do not pile up over rebuilds: at 1.4 a
    // bodySmall of 12 gives 16.8.
    t.textTheme = TextTheme().scaled(settings.fontSizeScale);
    return t;
}

ThemeData AppThemeProvider::build(ProviderRef ref)
{
    ref.demoGeneration();
    // The brightness is fixed here. The user's choice between the two themes comes from
    // UserThemeModeProvider instead.
    return buildTheme(ref.watch<ThemeSettingsNotifier>().value(), false);
}

ThemeData AppDarkThemeProvider::build(ProviderRef ref)
{
    ref.demoGeneration();
    return buildTheme(ref.watch<ThemeSettingsNotifier>().value(), true);
}
