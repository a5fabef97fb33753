/*
 * Prepares stored documents for a JSON export: `documentObject` orders a document's fields, and
 * `convertTimestamps` replaces timestamps with text at any depth of nested objects, maps and
 * lists.
 */
#include "features/onboarding/services/export_json.h"

#include "core/data/db/timestamp.h"

namespace ExportJson {

namespace {

QString isoText(const Timestamp& timestamp)
{
    const QDateTime local = timestamp.toDateTime();
    QString text = local.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    const qint64 micros = timestamp.microsecondsSinceEpoch() % 1000;
    // The format above stops at milliseconds, so leftover microseconds follow as three digits:
    // 1500250 leaves 250, and 7 is padded to "007". Adding 1000 keeps the remainder positive for
    // times before the epoch, where -1 becomes 999.
    if (micros != 0)
        text += QStringLiteral("%1").arg((micros + 1000) % 1000, 3, 10, QLatin1Char('0'));
    return text;
}

}

QVariant convertTimestamps(const QVariant& value)
{
    if (value.metaType() == QMetaType::fromType<Timestamp>())
        return isoText(value.value<Timestamp>());
    if (value.metaType() == QMetaType::fromType<OrderedJson::Object>()) {
        // Works on a copy, so the caller's value stays unchanged and the members keep their order.
        OrderedJson::Object members = value.value<OrderedJson::Object>();
        for (auto& member : members)
            member.second = convertTimestamps(member.second);
        return QVariant::fromValue(members);
    }
    if (value.typeId() == QMetaType::QVariantMap) {
        QVariantMap map = value.toMap();
        for (auto it = map.begin(); it != map.end(); ++it)
            it.value() = convertTimestamps(it.value());
        return map;
    }
    if (value.typeId() == QMetaType::QVariantList) {
        QVariantList list = value.toList();
        for (QVariant& element : list)
            element = convertTimestamps(element);
        return list;
    }
    return value;
}

OrderedJson::Object documentObject(const QString& id, const QVariantMap& fields)
{
    OrderedJson::Object object;
    // The id comes first. A stored "id" field wins over the document's own, and the loop skips it
    // so that the key appears once.
    object.append({QStringLiteral("id"), fields.contains(QStringLiteral("id")) ? fields.value(QStringLiteral("id")) : QVariant(id)});
    for (auto it = fields.cbegin(); it != fields.cend(); ++it)
        if (it.key() != QStringLiteral("id"))
            object.append({it.key(), it.value()});
    return object;
}

}
