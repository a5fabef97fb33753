#pragma once
#include "core/config/remote_config_state.h"

#include <QObject>
#include <QStringList>
#include <memory>
#include <optional>

class AppStartup;
class Clock;
class DemoSession;
class KeyValueStore;
class PlatformRegistry;
class QQmlEngine;
class RedirectSources;
class ShellSources;
class Updater;

// What the screens of one engine reach, made by the application entry (or a test) and kept as
// a child of the engine: a view-model made by QML finds it through its engine.
class EngineServices : public QObject
{
    Q_OBJECT
public:
    EngineServices(QQmlEngine& engine, Clock& clock);

    static EngineServices* of(QQmlEngine* engine);
    static EngineServices* of(const QObject* qmlObject);

    Clock& clock;
    PlatformRegistry* platform = nullptr;
    AppStartup* startup = nullptr;
    std::shared_ptr<RemoteConfigState> remote = std::make_shared<RemoteConfigState>();
    Updater* updater = nullptr;            // none until the self-updater is part of the build
    RedirectSources* redirectSources = nullptr;
    DemoSession* demoSession = nullptr;    // the sign-in state's demo exit and reset; none: no demo bar
    ShellSources* shellSources = nullptr;
    // The desktop sidebar's collapse choice for the life of the program: none follows the width.
    std::optional<bool> sidebarCollapsed;
    KeyValueStore* preferences = nullptr;  // the settings store's handle; closed until it is opened
    QStringList operatorEmails;
    QString primaryOperatorEmail;
    // Where the router starts instead of the last saved route: a web app window's address.
    std::optional<QString> startLocation;
};
