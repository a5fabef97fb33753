/*
 * Publishes an update by opening the storage folder directly and writing the package, then a
 * manifest that points at it, with no access rules in between.
 */
#include "storage/update_feed.h"
#include "storage/object_storage.h"

#include "core/utils/platform_name.h"

#include <QJsonDocument>

namespace UpdateFeed {

QString packageObjectName()
{
    return QStringLiteral("downloads/") + storedPlatformName() + QLatin1Char('/') + QLatin1String(packageFileName);
}

QString manifestObjectName()
{
    return QStringLiteral("downloads/") + storedPlatformName() + QStringLiteral("/version.json");
}

QJsonObject publish(const QString& storageFolder, const QString& bucket, const QString& origin,
                    const QString& packagePath, QJsonObject manifest, Clock& clock)
{
    ObjectStorage storage(storageFolder, clock);
    storage.putFile(bucket, packageObjectName(), packagePath, QStringLiteral("application/octet-stream"),
                    QStringLiteral("no-cache"), {});
    // Encoding turns each "/" of the name into "%2F", so the name stays the single path segment
    // the endpoint expects. The address carries no token, since anyone may read "downloads/".
    const QString address = origin + QStringLiteral("/v0/b/") + QString::fromLatin1(QUrl::toPercentEncoding(bucket)) +
                            QStringLiteral("/o/") + QString::fromLatin1(QUrl::toPercentEncoding(packageObjectName())) +
                            QStringLiteral("?alt=media");
    // Replaces any "downloadUrl" the given manifest already had.
    manifest.insert(QStringLiteral("downloadUrl"), address);
    storage.put(bucket, manifestObjectName(), QJsonDocument(manifest).toJson(QJsonDocument::Compact),
                QStringLiteral("application/json"), QStringLiteral("no-cache"), {});
    return manifest;
}

}
