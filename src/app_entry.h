#pragma once
#include <QStringList>
#include <QUrl>

class QQmlEngine;
class PlatformRegistry;

// The logic's entry point. The host calls it once with its engine, the platform plugins it
// registered and its command-line arguments (which the logic takes no notice of); it answers
// the root QML document the host's window shows.
namespace AppEntry {
QUrl start(QQmlEngine& engine, PlatformRegistry& platform, const QStringList& arguments);
}
