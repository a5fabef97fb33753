#pragma once
#include "core/providers/provider.h"
#include "core/utils/clock.h"
#include "features/settings/models/theme_data.h"
#include "models/theme_settings_model.h"

#include <QCoroTask>
#include <chrono>
#include <memory>

class AppColors;
class OfflineStorageService;

// The user's theme settings. Made when first watched: the default theme, at once the copy on
// the device, and three seconds later the store's cloud copy when it differs. Every change is
// saved as "theme_settings", "theme_is_dark" and "theme_use_system". Signing in or out and
// every demo start, end or reset make a new holder, which loads again; the old one's pending
// cloud load and saves stop at their next step.
class ThemeSettingsNotifier : public Provider<ThemeSettingsModel>
{
public:
    static constexpr double minFontSizeScale = 0.8;
    static constexpr double maxFontSizeScale = 1.4;
    static constexpr std::chrono::seconds cloudLoadDelay{3};

    // The theme of a new holder and of both resets.
    static const ThemeSettingsModel& defaultSettings();

    // The text is taken as it is; one that does not read as a colour gives the house green.
    void setPrimaryColor(const QString& hex);
    void setFontFamily(const QString& name);
    // Clamped to 0.8 .. 1.4.
    void setFontSizeScale(double scale);
    // Choosing light or dark stops following the system.
    void setDarkMode(bool dark);
    // The light or dark choice is kept for when following stops.
    void setUseSystemTheme(bool follow);
    // Back to the default theme, saved.
    void resetToDefaults();
    // Back to the default theme without saving: the user's settings were just removed.
    void resetToDefault();

protected:
    ThemeSettingsModel build(ProviderRef ref) override;

private:
    ThemeSettingsModel loadLocalSync() const;
    QCoro::Task<> loadFromCloud(quint64 holder);
    QCoro::Task<> saveSettings(quint64 holder);
    void change(const ThemeSettingsModel::Changes& changes);
    void refreshPrimary() const;
    bool holds(quint64 holder) const { return holder == m_holder && !isReleased(); }

    OfflineStorageService* m_storage = nullptr;
    AppColors* m_colors = nullptr;
    Clock* m_clock = nullptr;
    quint64 m_holder = 0;   // one per build: what a pending load or save belongs to
    std::unique_ptr<ClockAlarm> m_cloudLoad;
};

enum class ThemeMode { system, light, dark };

// Which appearance the user chose: the system's, dark or light.
class UserThemeModeProvider : public Provider<ThemeMode>
{
protected:
    ThemeMode build(ProviderRef ref) override;
};

// The complete application theme of the settings for one brightness.
ThemeData buildTheme(const ThemeSettingsModel& settings, bool dark);

// The light theme of the user's settings.
class AppThemeProvider : public Provider<ThemeData>
{
protected:
    ThemeData build(ProviderRef ref) override;
};

// The dark theme of the user's settings.
class AppDarkThemeProvider : public Provider<ThemeData>
{
protected:
    ThemeData build(ProviderRef ref) override;
};
