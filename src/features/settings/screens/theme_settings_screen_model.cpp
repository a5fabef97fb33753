/*
 * Connects the theme page to the ThemeSettingsNotifier: reads come from its current value and
 * edits go straight to it. attach gets the notifier from the provider scope and passes its changed
 * signal on as themeChanged, so the view rereads whenever the settings change. Before that, reads
 * give the default settings and edits do nothing.
 */
#include "features/settings/screens/theme_settings_screen_model.h"

#include "core/modules/service_set.h"
#include "core/providers/provider_scope.h"
#include "features/settings/models/theme_choices.h"

#include <algorithm>

ThemeSettingsScreenModel::ThemeSettingsScreenModel(QObject* parent) : ScreenModel(parent) {}

ThemeSettingsScreenModel::ThemeSettingsScreenModel(const ServiceSet& services, QObject* parent)
    : ThemeSettingsScreenModel(parent)
{
    attachTo(&services);
}

void ThemeSettingsScreenModel::attach(const ServiceSet* services)
{
    if (!services) {
        setStatus(Status::Failed, QStringLiteral("Settings are not available here."));
        return;
    }
    m_theme = services->get<ProviderScope>().watch<ThemeSettingsNotifier>();
    connect(m_theme.get(), &ProviderBase::changed, this, &ThemeSettingsScreenModel::themeChanged);
    setStatus(Status::Ready);
    // Anything read before this point came from the defaults, so the view has to read again.
    emit themeChanged();
}

QStringList ThemeSettingsScreenModel::swatches()
{
    return ThemeChoices::swatches();
}

QStringList ThemeSettingsScreenModel::fontFamilies()
{
    return ThemeChoices::fontFamilies();
}

ThemeSettingsModel ThemeSettingsScreenModel::settings() const
{
    return m_theme ? m_theme->value() : ThemeSettingsNotifier::defaultSettings();
}

double ThemeSettingsScreenModel::sliderValue() const
{
    // Only the slider's position is limited: a stored scale above sliderTo shows at the slider's
    // end, while the setting itself and sizeWord keep the real number.
    return std::clamp(settings().fontSizeScale, sliderFrom, sliderTo);
}

QString ThemeSettingsScreenModel::sizeWord() const
{
    return ThemeChoices::sizeWord(settings().fontSizeScale);
}

void ThemeSettingsScreenModel::setUseSystemTheme(bool follow)
{
    if (m_theme)
        m_theme->setUseSystemTheme(follow);
}

void ThemeSettingsScreenModel::setDarkMode(bool dark)
{
    if (m_theme)
        m_theme->setDarkMode(dark);
}

void ThemeSettingsScreenModel::setPrimaryColor(const QString& hex)
{
    if (m_theme)
        m_theme->setPrimaryColor(hex);
}

void ThemeSettingsScreenModel::setFontFamily(const QString& family)
{
    if (m_theme)
        m_theme->setFontFamily(family);
}

void ThemeSettingsScreenModel::setFontSizeScale(double scale)
{
    if (m_theme)
        m_theme->setFontSizeScale(scale);
}

void ThemeSettingsScreenModel::reset()
{
    if (m_theme)
        m_theme->resetToDefaults();
}
