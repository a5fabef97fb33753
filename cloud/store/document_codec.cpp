#include "store/document_codec.h"

#include "core/data/db/cloud_field_value.h"
#include "core/data/db/database_error.h"
#include "core/data/db/timestamp.h"
#include "core/data/db/values.h"

#include <QCborArray>
#include <QCborMap>
#include <QCborValue>

#include <algorithm>
#include <bit>
#include <utility>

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

// Writes CBOR straight into the bytes, without a QCborValue tree in between; the bytes are those
// QCborValue::toCbor() gives for the same value, so stored rows compare equal across writers.
class Encoder
{
public:
    explicit Encoder(bool transforms) : m_transforms(transforms) { m_bytes.reserve(512); }

    QByteArray take() { return std::move(m_bytes); }
    bool wroteTransform() const { return m_wroteTransform; }

    void map(const QVariantMap& map)
    {
        head(5, quint64(map.size()));
        for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
            text(it.key());
            value(it.value());
        }
    }

    void value(const QVariant& value)
    {
        if (m_transforms && value.metaType() == QMetaType::fromType<CloudFieldValue>()) {
            const CloudFieldValue transform = value.value<CloudFieldValue>();
            m_wroteTransform = true;
            head(6, quint64(transformTag));
            head(4, 2);
            integer(qint64(transform.kind));
            const bool transforms = std::exchange(m_transforms, false);
            this->value(transform.operand);
            m_transforms = transforms;
            return;
        }
        switch (Values::kindOf(value)) {
        case Values::Kind::Null:
            m_bytes.append(char(0xf6));
            return;
        case Values::Kind::Boolean:
            m_bytes.append(char(value.toBool() ? 0xf5 : 0xf4));
            return;
        case Values::Kind::Integer:
            integer(value.toLongLong());
            return;
        case Values::Kind::Real:
            real(value.toDouble());
            return;
        case Values::Kind::Text:
            text(value.toString());
            return;
        case Values::Kind::Bytes: {
            const QByteArray bytes = value.toByteArray();
            head(2, quint64(bytes.size()));
            m_bytes.append(bytes);
            return;
        }
        case Values::Kind::Timestamp:
            head(6, quint64(timestampTag));
            integer(value.value<Timestamp>().microsecondsSinceEpoch());
            return;
        case Values::Kind::DateTime:
            this->value(Values::copy(value));
            return;
        case Values::Kind::List: {
            const QVariantList list = value.toList();
            head(4, quint64(list.size()));
            for (const QVariant& element : list)
                this->value(element);
            return;
        }
        case Values::Kind::Map:
            map(value.toMap());
            return;
        case Values::Kind::Other:
            break;
        }
        throw DatabaseError::argument(QStringLiteral("Cannot store a value of type ") +
                                      QString::fromLatin1(value.metaType().name()) + QLatin1Char('.'));
    }

private:
    void head(quint8 major, quint64 argument)
    {
        const char type = char(major << 5);
        if (argument < 24) {
            m_bytes.append(char(type | char(argument)));
        } else if (argument <= 0xff) {
            m_bytes.append(char(type | 24));
            m_bytes.append(char(argument));
        } else if (argument <= 0xffff) {
            m_bytes.append(char(type | 25));
            bigEndian(argument, 2);
        } else if (argument <= 0xffffffffULL) {
            m_bytes.append(char(type | 26));
            bigEndian(argument, 4);
        } else {
            m_bytes.append(char(type | 27));
            bigEndian(argument, 8);
        }
    }

    void bigEndian(quint64 value, int size)
    {
        for (int shift = (size - 1) * 8; shift >= 0; shift -= 8)
            m_bytes.append(char((value >> shift) & 0xff));
    }

    void integer(qint64 value)
    {
        if (value >= 0)
            head(0, quint64(value));
        else
            head(1, quint64(-1 - value));
    }

    void real(double value)
    {
        m_bytes.append(char(0xfb));
        bigEndian(std::bit_cast<quint64>(value), 8);
    }

    void text(const QString& text)
    {
        // Field names and most values are ASCII: written as they are, without a UTF-8 copy.
        const QChar* chars = text.constData();
        const qsizetype size = text.size();
        if (std::all_of(chars, chars + size, [](QChar c) { return c.unicode() < 0x80; })) {
            head(3, quint64(size));
            const qsizetype at = m_bytes.size();
            m_bytes.resize(at + size);
            std::transform(chars, chars + size, m_bytes.data() + at, [](QChar c) { return char(c.unicode()); });
            return;
        }
        const QByteArray utf8 = text.toUtf8();
        head(3, quint64(utf8.size()));
        m_bytes.append(utf8);
    }

    QByteArray m_bytes;
    bool m_transforms;
    bool m_wroteTransform = false;
};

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
    Encoder encoder(false);
    encoder.map(document);
    return encoder.take();
}

QVariantMap DocumentCodec::decode(const QByteArray& bytes, const QString& path)
{
    return decodeBytes(bytes, path, false);
}

QByteArray DocumentCodec::encodeWriteData(const QVariantMap& data, bool* hasTransforms)
{
    Encoder encoder(true);
    encoder.map(data);
    if (hasTransforms)
        *hasTransforms = encoder.wroteTransform();
    return encoder.take();
}

QVariantMap DocumentCodec::decodeWriteData(const QByteArray& bytes, const QString& path)
{
    return decodeBytes(bytes, path, true);
}
