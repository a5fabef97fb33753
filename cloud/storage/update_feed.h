#pragma once
#include <QJsonObject>
#include <QString>
#include <QUrl>

class Clock;

// The self-updater's feed in a local cloud's storage: the signed package and the manifest
// under "downloads/<platform>/", stored with server authority (no client may write there) and
// readable by anyone.
namespace UpdateFeed {

inline constexpr auto packageFileName = "Quelmo Direvoridav_Update.pkg";

QString packageObjectName();
QString manifestObjectName();

// Stores the package from its file, in chunks, then the manifest with its "downloadUrl" set to
// the package's address at `origin` ("http://127.0.0.1:<port>"); the manifest goes last, so no
// reader is offered a package not yet stored. Answers the manifest stored. Throws
// std::runtime_error when the storage cannot take them.
QJsonObject publish(const QString& storageFolder, const QString& bucket, const QString& origin,
                    const QString& packagePath, QJsonObject manifest, Clock& clock);

}
