#include "store/document_codec.h"

#include "core/data/db/cloud_field_value.h"
#include "core/data/db/database_error.h"
#include "core/data/db/timestamp.h"
#include "core/data/db/values.h"

#include <QCborArray>
#include <QCborMap>
#include <QCborValue>

namespace {

// Our own tag for a timestamp: microseconds since the epoch, which the standard tags cannot
// carry without losing precision.
constexpr QCborTag timestampTag{90001};
// A cloud field transform in a queued write: [kind, operand].
constexpr QCborTag transformTag{90002};

struct Malformed
{
    QString reason;
};

QCborValue encodeValue(const QVariant& value, bool transforms)
{
    if (transforms && value.metaType() == QMetaType::fromType<CloudFieldValue>()) {
        const CloudFieldValue transform = value.value<CloudFieldValue>();
        return QCborValue(transformTag,
                          QCborArray{qint64(transform.kind), encodeValue(transform.operand, false)});
    }
    switch (Values::kindOf(value)) {
    case Values::Kind::Null:
        return QCborValue(nullptr);
    case Values::Kind::Boolean:
        return QCborValue(value.toBool());
    case Values::Kind::Integer:
        return QCborValue(value.toLongLong());
    case Values::Kind::Real:
        return QCborValue(value.toDouble());
    case Values::Kind::Text:
        return QCborValue(value.toString());
    case Values::Kind::Bytes:
        return QCborValue(value.toByteArray());
    case Values::Kind::Timestamp:
        return QCborValue(timestampTag, QCborValue(value.value<Timestamp>().microsecondsSinceEpoch()));
    case Values::Kind::DateTime:
        return encodeValue(Values::copy(value), transforms);
    case Values::Kind::List: {
        QCborArray array;
        for (const QVariant& element : value.toList())
            array.append(encodeValue(element, transforms));
        return array;
    }
    case Values::Kind::Map: {
        QCborMap map;
        const QVariantMap source = value.toMap();
        for (auto it = source.constBegin(); it != source.constEnd(); ++it)
            map.insert(it.key(), encodeValue(it.value(), transforms));
        return map;
    }
    case Values::Kind::Other:
        break;
    }
    throw DatabaseError::argument(QStringLiteral("Cannot store a value of type ") +
                                  QString::fromLatin1(value.metaType().name()) + QLatin1Char('.'));
}

QVariantMap decodeMap(const QCborMap& map, bool transforms);
QVariant decodeValue(const QCborValue& value, bool transforms);

QVariant decodeTransform(const QCborValue& tagged)
{
    const QCborArray parts = tagged.toArray();
    const qint64 kind = parts.at(0).toInteger(-1);
    if (!tagged.isArray() || parts.size() != 2 || kind < qint64(CloudFieldValue::Kind::ServerTimestamp) ||
        kind > qint64(CloudFieldValue::Kind::ArrayRemove))
        throw Malformed{QStringLiteral("unknown field transform")};
    return QVariant::fromValue(CloudFieldValue{CloudFieldValue::Kind(kind), decodeValue(parts.at(1), false)});
}

QVariant decodeValue(const QCborValue& value, bool transforms)
{
    switch (value.type()) {
    case QCborValue::Null:
        return {};
    case QCborValue::False:
        return false;
    case QCborValue::True:
        return true;
    case QCborValue::Integer:
        return QVariant::fromValue(value.toInteger());
    case QCborValue::Double:
        return QVariant::fromValue(value.toDouble());
    case QCborValue::String:
        return value.toString();
    case QCborValue::ByteArray:
        return value.toByteArray();
    case QCborValue::Array: {
        QVariantList list;
        for (const QCborValue& element : value.toArray())
            list.append(decodeValue(element, transforms));
        return list;
    }
    case QCborValue::Map:
        return decodeMap(value.toMap(), transforms);
    case QCborValue::Tag:
        if (value.tag() == timestampTag && value.taggedValue().isInteger())
            return QVariant::fromValue(Timestamp::fromMicroseconds(value.taggedValue().toInteger()));
        if (transforms && value.tag() == transformTag)
            return decodeTransform(value.taggedValue());
        throw Malformed{QStringLiteral("unknown tagged value")};
    default:
        break;
    }
    throw Malformed{QStringLiteral("unexpected value of CBOR type %1").arg(int(value.type()))};
}

QVariantMap decodeMap(const QCborMap& map, bool transforms)
{
    QVariantMap result;
    for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
        if (!it.key().isString())
            throw Malformed{QStringLiteral("a field name is not text")};
        result.insert(it.key().toString(), decodeValue(it.value(), transforms));
    }
    return result;
}

QVariantMap decodeBytes(const QByteArray& bytes, const QString& path, bool transforms)
{
    QCborParserError error;
    const QCborValue value = QCborValue::fromCbor(bytes, &error);
    try {
        if (error.error != QCborError::NoError)
            throw Malformed{error.errorString()};
        if (!value.isMap())
            throw Malformed{QStringLiteral("not a map")};
        return decodeMap(value.toMap(), transforms);
    } catch (const Malformed& malformed) {
        throw DatabaseError(DatabaseError::Kind::Internal,
                            QStringLiteral("Stored document %1 is malformed: %2.").arg(path, malformed.reason));
    }
}

}  // namespace

QByteArray DocumentCodec::encode(const QVariantMap& document)
{
    return encodeValue(document, false).toCbor();
}

QVariantMap DocumentCodec::decode(const QByteArray& bytes, const QString& path)
{
    return decodeBytes(bytes, path, false);
}

QByteArray DocumentCodec::encodeWriteData(const QVariantMap& data)
{
    return encodeValue(data, true).toCbor();
}

QVariantMap DocumentCodec::decodeWriteData(const QByteArray& bytes, const QString& path)
{
    return decodeBytes(bytes, path, true);
}
