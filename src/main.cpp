#include "app_entry.h"

#include <QQmlEngine>

namespace AppEntry {

QUrl start(QQmlEngine& engine, PlatformRegistry& platform, const QStringList& arguments)
{
    Q_UNUSED(platform);
    Q_UNUSED(arguments);
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    return QUrl(QStringLiteral("qrc:/qt/qml/app/Main.qml"));
}

}
