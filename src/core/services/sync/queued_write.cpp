/*
 * Converts a queued write to and from its JSON form. Reading throws std::invalid_argument when the
 * collection, document id, operation, data or attempts have the wrong form, but tolerates a
 * missing attempt time. operationName and operationNamed mirror each other and must change
 * together, or stored entries would no longer read back.
 */
#include "core/services/sync/queued_write.h"

#include "core/utils/local_iso_time.h"

#include <QJsonValue>
#include <stdexcept>

namespace {

QString requiredText(const QJsonObject& json, const char* key)
{
    const QJsonValue value = json.value(QLatin1String(key));
    // A missing key gives an undefined value and fails here like a wrong type; an empty text
    // passes.
    if (!value.isString())
        throw std::invalid_argument(std::string("\"") + key + "\" is not a text");
    return value.toString();
}

QueuedWrite::Operation operationNamed(const QString& name)
{
    if (name == QLatin1String("set"))
        return QueuedWrite::Operation::set;
    if (name == QLatin1String("update"))
        return QueuedWrite::Operation::update;
    // The stored word differs from the enumerator, since delete is a C++ keyword.
    if (name == QLatin1String("delete"))
        return QueuedWrite::Operation::remove;
    throw std::invalid_argument(("Unknown operation: " + name).toStdString());
}

}

QString QueuedWrite::operationName(Operation operation)
{
    switch (operation) {
    case QueuedWrite::Operation::set:
        return QStringLiteral("set");
    case QueuedWrite::Operation::update:
        return QStringLiteral("update");
    case QueuedWrite::Operation::remove:
        return QStringLiteral("delete");
    }
    return {};
}

QueuedWrite QueuedWrite::fromJson(const QJsonObject& json, const QDateTime& readAt)
{
    QueuedWrite entry;
    entry.collection = requiredText(json, "collection");
    entry.docId = requiredText(json, "docId");
    entry.operation = operationNamed(requiredText(json, "operation"));

    // Absent and null data both leave the field unset; other values that are not objects are
    // refused.
    const QJsonValue data = json.value(QLatin1String("data"));
    if (data.isObject())
        entry.data = data.toObject().toVariantMap();
    else if (!data.isNull() && !data.isUndefined())
        throw std::invalid_argument("\"data\" is not an object");

    const QJsonValue attempts = json.value(QLatin1String("attempts"));
    if (!attempts.isNull() && !attempts.isUndefined()) {
        const double number = attempts.toDouble(-1);
        // JSON numbers arrive as doubles, so a round trip tests for wholeness: 2.5 becomes 2 and
        // is refused, as is -1.
        if (!attempts.isDouble() || number != double(qint64(number)) || number < 0)
            throw std::invalid_argument("\"attempts\" is not an integer");
        entry.attempts = int(number);
    }

    const std::optional<Timestamp> last = Timestamp::fromIsoString(json.value(QLatin1String("lastAttempt")).toString());
    // An unreadable time does not reject the entry; readAt takes its place.
    entry.lastAttempt = last ? last->toDateTime() : readAt;
    return entry;
}

QJsonObject QueuedWrite::toJson() const
{
    QJsonObject json;
    json.insert(QStringLiteral("collection"), collection);
    json.insert(QStringLiteral("docId"), docId);
    json.insert(QStringLiteral("operation"), operationName(operation));
    // Unset data is written as null, which fromJson reads back as unset; an empty map becomes an
    // empty object and stays distinct.
    json.insert(QStringLiteral("data"), data ? QJsonValue(QJsonObject::fromVariantMap(*data)) : QJsonValue());
    json.insert(QStringLiteral("attempts"), attempts);
    json.insert(QStringLiteral("lastAttempt"), localIsoText(Timestamp::fromDateTime(lastAttempt)));
    return json;
}
