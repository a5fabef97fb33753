#pragma once
#include "core/providers/provider_scope.h"
#include "features/settings/models/theme_data.h"

#include <QObject>
#include <QPointer>
#include <QQuickWindow>
#include <memory>
#include <optional>
#include "core/widgets/screen_model.h"
#include "core/widgets/snack_bar_host.h"
#include <QtQml/qqmlregistration.h>

class ServiceSet;
class Clock;
class ClockAlarm;

class AppDarkThemeProvider;
class AppThemeProvider;
class SystemColorScheme;
class SettingsNotifier;
class ThemeSettingsNotifier;
class UserThemeModeProvider;

// What the root application applies to every page: the theme of the user's mode (the
// desktop's light or dark preference when it follows the system), its font family and the
// text scale. Watching the theme settings from here makes their holder live with the root.
// It also schedules the update offer: 2 s after the first frame, and on a later rebuild once
// six whole hours have passed since the last one was scheduled.
class NurvAppModel : public ScreenModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool dark READ dark NOTIFY changed)
    Q_PROPERTY(ThemeData theme READ theme NOTIFY changed)
    Q_PROPERTY(QColor primary READ primary NOTIFY changed)
    Q_PROPERTY(QString fontFamily READ fontFamily NOTIFY changed)
    Q_PROPERTY(double fontSizeScale READ fontSizeScale NOTIFY changed)
    Q_PROPERTY(QString language READ language NOTIFY changed)
    Q_PROPERTY(SnackBarHost* notices READ notices CONSTANT)
public:
    explicit NurvAppModel(QObject* parent = nullptr);
    explicit NurvAppModel(const ServiceSet& services, QObject* parent = nullptr);
    ~NurvAppModel() override;

    bool dark() const;
    ThemeData theme() const;
    QColor primary() const { return theme().primary; }
    QString fontFamily() const;
    double fontSizeScale() const;
    // The language setting's code: "en", "hi" or "te".
    QString language() const;
    // Chooses the language of every page at once, and of the next start.
    Q_INVOKABLE void setLanguage(const QString& code);
    // The window showed the root's first frame: the offer is scheduled now and at rebuilds.
    void firstFrameShown();
    // Calls firstFrameShown after the window's next frame (frames are swapped on the render thread).
    Q_INVOKABLE void watchFirstFrame(QQuickWindow* window);
    // Notices shown over any page, the sign-in page included.
    SnackBarHost* notices() { return &m_notices; }
    // An update was staged by hand: "Update downloaded! …" for 5 seconds.
    Q_INVOKABLE void updateStaged();

signals:
    void changed();
    // The update dialog's check is due.
    void updateOfferDue();

private:
    void attach(const ServiceSet* services) override;
    void scheduleUpdateOffer();

    ProviderHandle<ThemeSettingsNotifier> m_settings;
    ProviderHandle<SettingsNotifier> m_general;
    ProviderHandle<UserThemeModeProvider> m_mode;
    ProviderHandle<AppThemeProvider> m_light;
    ProviderHandle<AppDarkThemeProvider> m_dark;
    QPointer<SystemColorScheme> m_system;
    Clock* m_clock = nullptr;
    SnackBarHost m_notices;
    bool m_framed = false;
    std::optional<qint64> m_offerScheduledAtMs;
    std::unique_ptr<ClockAlarm> m_offerAlarm;
};
