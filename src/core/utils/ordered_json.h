#pragma once
#include <QList>
#include <QMetaType>
#include <QString>
#include <QVariant>
#include <utility>

// JSON text that keeps the order of its objects' keys, indented by two spaces per level:
// QJsonDocument sorts the keys and indents by four, and exports name their fields in a fixed order.
namespace OrderedJson {

// An object whose keys stay in the order given.
using Object = QList<std::pair<QString, QVariant>>;

// Objects (Object, or QVariantMap by key name), lists, text, integers, booleans and null;
// reals keep a decimal point (120.0) and not-a-number is null; bytes as base64.
QString encode(const QVariant& value);

}

Q_DECLARE_METATYPE(OrderedJson::Object)
