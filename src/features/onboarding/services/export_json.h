#pragma once
#include "core/utils/ordered_json.h"

#include <QString>
#include <QVariant>

// The personal data export's values, ready for OrderedJson.
namespace ExportJson {

// A document as an export object: "id" first (a stored "id" field gives its value), then the
// fields.
OrderedJson::Object documentObject(const QString& id, const QVariantMap& fields);
// Timestamps within the value, at any depth, as local ISO 8601 text without a zone.
QVariant convertTimestamps(const QVariant& value);

}
