#pragma once
#include <QObject>
#include <optional>

class AppStartup;
class QQmlEngine;
class RedirectSources;
class ShellSources;
class Updater;

// What belongs to one engine's window rather than to the context it shows: its start-up, its
// router's and shells' sources, the sidebar choice and where it starts. Made by the application
// entry (or a test) and kept as a child of the engine. The context's services (the clock, the
// settings store, the deployment, the demo session) are asked for by type from its ServiceSet.
class EngineServices : public QObject
{
    Q_OBJECT
public:
    explicit EngineServices(QQmlEngine& engine);

    static EngineServices* of(QQmlEngine* engine);
    static EngineServices* of(const QObject* qmlObject);

    AppStartup* startup = nullptr;
    Updater* updater = nullptr;            // the program's self-updater; none in a web app window
    RedirectSources* redirectSources = nullptr;
    ShellSources* shellSources = nullptr;
    // The desktop sidebar's collapse choice for the life of the program: none follows the width.
    std::optional<bool> sidebarCollapsed;
    // Where the router starts instead of the last saved route: a web app window's address.
    std::optional<QString> startLocation;
};
