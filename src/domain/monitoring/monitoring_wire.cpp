#include "domain/monitoring/monitoring_wire.h"

#include <QJsonArray>

namespace MonitoringWire {

QJsonValue toJson(const QVariant& value)
{
    if (value.metaType() == QMetaType::fromType<Timestamp>())
        return double(value.value<Timestamp>().millisecondsSinceEpoch());
    if (value.metaType() == QMetaType::fromType<QVariantMap>())
        return toJson(value.toMap());
    if (value.metaType() == QMetaType::fromType<QVariantList>()) {
        QJsonArray array;
        for (const QVariant& entry : value.toList())
            array.append(toJson(entry));
        return array;
    }
    return QJsonValue::fromVariant(value);
}

QJsonObject toJson(const QVariantMap& map)
{
    QJsonObject object;
    for (auto it = map.begin(); it != map.end(); ++it)
        object.insert(it.key(), toJson(it.value()));
    return object;
}

Timestamp timestampOf(const QVariant& milliseconds)
{
    return Timestamp::fromMilliseconds(qint64(milliseconds.toDouble()));
}

QVariantMap fromJson(QVariantMap map, const QStringList& timestampKeys)
{
    for (const QString& key : timestampKeys) {
        const QVariant value = map.value(key);
        bool number = false;
        value.toDouble(&number);
        if (!value.isValid() || value.isNull() || !number || value.metaType() == QMetaType::fromType<QString>())
            map.remove(key);
        else
            map.insert(key, QVariant::fromValue(timestampOf(value)));
    }
    return map;
}

}
