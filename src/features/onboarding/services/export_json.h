#pragma once
#include <QList>
#include <QMetaType>
#include <QString>
#include <QVariant>
#include <utility>

// JSON text that keeps the order of its objects' keys, indented by two spaces per level:
// QJsonObject sorts its keys, and the personal data export names its parts in a fixed order.
namespace ExportJson {

// An object whose keys stay in the order given.
using Object = QList<std::pair<QString, QVariant>>;

// A document as an export object: "id" first (a stored "id" field gives its value), then the
// fields; every timestamp at any depth becomes local ISO 8601 text.
Object documentObject(const QString& id, const QVariantMap& fields);
// Timestamps within the value, at any depth, as local ISO 8601 text without a zone.
QVariant convertTimestamps(const QVariant& value);

// Objects (Object or QVariantMap), lists, text, numbers, booleans and null; bytes as base64.
QString encode(const QVariant& value);

}

Q_DECLARE_METATYPE(ExportJson::Object)
