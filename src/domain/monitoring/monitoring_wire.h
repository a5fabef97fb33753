#pragma once
#include "core/data/db/timestamp.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QVariant>
#include <QVariantMap>

// A read document of the diagnostic collections, as the store of record holds it.
struct MonitoringDocument
{
    QString id;
    QVariantMap data;
};

// The console's figures between the cloud's functions and the client: documents as JSON with
// their timestamps in milliseconds, and back.
namespace MonitoringWire {

QJsonValue toJson(const QVariant& value);
QJsonObject toJson(const QVariantMap& map);
// The map of a reply, the named keys turned back into timestamps (absent or not a number:
// left out).
QVariantMap fromJson(QVariantMap map, const QStringList& timestampKeys);
Timestamp timestampOf(const QVariant& milliseconds);

}
