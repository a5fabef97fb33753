/*
 * Gathers theme, font and language settings for the root window and decides when an update offer
 * is due. A change in any watched provider or in the system colour scheme is passed on as one
 * signal, on which QML reads all the properties again. The same signal, once the first frame has
 * been shown, is what leads to later update offers. Until services are attached, the getters
 * answer with defaults.
 */
#include "app/nurv_app_model.h"

#include "core/modules/service_set.h"
#include "core/design/app_fonts.h"
#include "core/platform/system_color_scheme.h"
#include "features/settings/providers/settings_provider.h"
#include "features/settings/providers/theme_provider.h"
#include "core/utils/clock.h"

#include <QQuickWindow>

NurvAppModel::NurvAppModel(QObject* parent) : ScreenModel(parent) {}

NurvAppModel::NurvAppModel(const ServiceSet& services, QObject* parent) : ScreenModel(parent)
{
    attachTo(&services);
}

NurvAppModel::~NurvAppModel() = default;

void NurvAppModel::attach(const ServiceSet* services)
{
    if (!services)
        return;
    ProviderScope& scope = services->get<ProviderScope>();
    m_settings = scope.watch<ThemeSettingsNotifier>();
    m_mode = scope.watch<UserThemeModeProvider>();
    m_light = scope.watch<AppThemeProvider>();
    m_dark = scope.watch<AppDarkThemeProvider>();
    m_general = scope.watch<SettingsNotifier>();
    for (ProviderBase* provider : std::initializer_list<ProviderBase*>{m_settings.get(), m_mode.get(), m_light.get(),
                                                                      m_dark.get(), m_general.get()})
        connect(provider, &ProviderBase::changed, this, &NurvAppModel::changed);
    // Either may be missing: without a clock no offer is scheduled, and without a system scheme
    // the system mode counts as light.
    m_clock = services->find<Clock>();
    m_system = services->find<SystemColorScheme>();
    if (m_system)
        connect(m_system, &SystemColorScheme::changed, this, &NurvAppModel::changed);
    // Bindings may already have read the defaults, so they are told to read again.
    emit changed();
}

bool NurvAppModel::dark() const
{
    if (!m_mode)
        return false;
    switch (m_mode->value()) {
    case ThemeMode::dark: return true;
    case ThemeMode::light: return false;
    case ThemeMode::system: return m_system && m_system->prefersDark();
    }
    return false;
}

ThemeData NurvAppModel::theme() const
{
    if (!m_light || !m_dark)
        return buildTheme(ThemeSettingsNotifier::defaultSettings(), false);
    return dark() ? m_dark->value() : m_light->value();
}

QString NurvAppModel::fontFamily() const
{
    const QString family = theme().fontFamily;
    return family.isEmpty() ? QString::fromLatin1(AppFonts::textFamily) : family;
}

double NurvAppModel::fontSizeScale() const
{
    return m_settings ? m_settings->value().fontSizeScale : ThemeSettingsNotifier::defaultSettings().fontSizeScale;
}

QString NurvAppModel::language() const
{
    return m_general ? m_general->value().languageCode : AppSettings().languageCode;
}

void NurvAppModel::setLanguage(const QString& code)
{
    if (m_general)
        m_general->setLanguage(code);
}

void NurvAppModel::watchFirstFrame(QQuickWindow* window)
{
    // The signal comes from the render thread, and the queued connection moves the call to the
    // model's own thread.
    if (window && !m_framed)
        connect(window, &QQuickWindow::frameSwapped, this, &NurvAppModel::firstFrameShown, Qt::QueuedConnection);
}

void NurvAppModel::firstFrameShown()
{
    // More frames may have been queued before the disconnect took effect, and only the first may
    // count.
    if (m_framed)
        return;
    m_framed = true;
    // There is no sender when the method is called directly, and then nothing to disconnect.
    if (auto* window = qobject_cast<QQuickWindow*>(sender()))
        disconnect(window, &QQuickWindow::frameSwapped, this, &NurvAppModel::firstFrameShown);
    // Connected only now, so changes during loading schedule nothing. No timer repeats the offer:
    // after six hours it still waits for the next change.
    connect(this, &NurvAppModel::changed, this, &NurvAppModel::scheduleUpdateOffer);
    scheduleUpdateOffer();
}

void NurvAppModel::scheduleUpdateOffer()
{
    if (!m_clock)
        return;
    const qint64 now = m_clock->nowMilliseconds();
    // Whole hours are compared: after 5 h 59 min the division gives 5 and the offer is skipped,
    // while after exactly 6 h it gives 6 and goes ahead.
    if (m_offerScheduledAtMs && (now - *m_offerScheduledAtMs) / 3600000 <= 5)
        return;
    // The time of scheduling is stored, not the time of the offer, so changes during the
    // two-second delay do not schedule another.
    m_offerScheduledAtMs = now;
    m_offerAlarm = m_clock->callAfter(std::chrono::seconds(2), [this] { emit updateOfferDue(); });
}

void NurvAppModel::updateStaged()
{
    m_notices.showMessage(QStringLiteral("Update downloaded! It will install when you close the app."),
                          SnackBarTone::success, 5000);
}
