#pragma once
#include <QStringList>
#include <QUrl>

class AppContext;
class QQmlEngine;
class PlatformRegistry;

// The logic's entry point. The host calls it once with its engine, the platform plugins it
// registered and its command-line arguments (which the logic takes no notice of); it answers
// the root QML document the host's window shows.
namespace AppEntry {
QUrl start(QQmlEngine& engine, PlatformRegistry& platform, const QStringList& arguments);

// One window of this machine's web app: its engine reaches the web session's own context (never
// the current one of the desktop), its router starts at `location` (a route with its query) and
// passes through no start gates. Answers the root QML document of the window.
QUrl startWebAppWindow(QQmlEngine& engine, AppContext& webContext, const QString& location);
}
