#include "store/document_codec.h"

#include "core/data/db/cloud_field_value.h"
#include "core/data/db/database_error.h"
#include "core/data/db/timestamp.h"
#include "core/data/db/values.h"

#include <QCborStreamReader>

#include <algorithm>
#include <bit>
#include <limits>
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

// Reads a stored document straight into values, without a QCborValue tree in between; what it
// accepts and what it gives are those of QCborValue::fromCbor() and the tree's conversion.
class Decoder
{
public:
    Decoder(const QByteArray& bytes, bool transforms) : m_reader(bytes), m_transforms(transforms) {}

    QVariantMap document()
    {
        if (!m_reader.isMap()) {
            failIfUnreadable();
            throw Malformed{QStringLiteral("not a map")};
        }
        return map();
    }

    // The value at the field path, or null; the other fields are skipped unread.
    QVariant field(const QStringList& names, qsizetype depth = 0)
    {
        QVariant found;
        if (depth == 0 && !m_reader.isMap()) {
            failIfUnreadable();
            throw Malformed{QStringLiteral("not a map")};
        }
        enter();
        while (m_reader.hasNext()) {
            if (!m_reader.isString()) {
                failIfUnreadable();
                throw Malformed{QStringLiteral("a field name is not text")};
            }
            if (text() != names.at(depth)) {
                skip();
            } else if (depth + 1 == names.size()) {
                found = value();
            } else {
                // A later key of the same name replaces an earlier one, as in the decoded map.
                found = m_reader.isMap() ? field(names, depth + 1) : (skip(), QVariant());
            }
        }
        leave();
        return found;
    }

    void failIfUnreadable()
    {
        if (m_reader.lastError() != QCborError::NoError)
            throw Malformed{m_reader.lastError().toString()};
    }

private:
    QVariantMap map()
    {
        QVariantMap result;
        enter();
        while (m_reader.hasNext()) {
            if (!m_reader.isString()) {
                failIfUnreadable();
                throw Malformed{QStringLiteral("a field name is not text")};
            }
            QString key = text();
            result.insert(std::move(key), value());
        }
        leave();
        return result;
    }

    QVariant value()
    {
        switch (m_reader.type()) {
        case QCborStreamReader::UnsignedInteger: {
            const quint64 value = m_reader.toUnsignedInteger();
            m_reader.next();
            // Beyond a qint64 the tree keeps a real, as QCborValue does.
            if (value > quint64(std::numeric_limits<qint64>::max()))
                return QVariant::fromValue(double(value));
            return QVariant::fromValue(qint64(value));
        }
        case QCborStreamReader::NegativeInteger: {
            const quint64 magnitude = quint64(m_reader.toNegativeInteger());   // -1 - value, plus one
            m_reader.next();
            if (magnitude > quint64(std::numeric_limits<qint64>::max()) + 1)
                return QVariant::fromValue(-double(magnitude));
            return QVariant::fromValue(qint64(0 - magnitude));
        }
        case QCborStreamReader::Float16: {
            const double value = double(m_reader.toFloat16());
            m_reader.next();
            return QVariant::fromValue(value);
        }
        case QCborStreamReader::Float: {
            const double value = double(m_reader.toFloat());
            m_reader.next();
            return QVariant::fromValue(value);
        }
        case QCborStreamReader::Double: {
            const double value = m_reader.toDouble();
            m_reader.next();
            return QVariant::fromValue(value);
        }
        case QCborStreamReader::String:
            return text();
        case QCborStreamReader::ByteArray:
            return bytes();
        case QCborStreamReader::Array: {
            QVariantList list;
            if (m_reader.isLengthKnown())
                list.reserve(qsizetype(m_reader.length()));
            enter();
            while (m_reader.hasNext())
                list.append(value());
            leave();
            return list;
        }
        case QCborStreamReader::Map:
            return map();
        case QCborStreamReader::Tag:
            return tagged();
        case QCborStreamReader::SimpleType:
            if (m_reader.isNull() || m_reader.isBool()) {
                const QVariant value = m_reader.isNull() ? QVariant() : QVariant(m_reader.toBool());
                m_reader.next();
                return value;
            }
            break;
        case QCborStreamReader::Invalid:
            failIfUnreadable();
            break;
        }
        throw Malformed{QStringLiteral("unexpected value of CBOR type %1").arg(int(m_reader.type()))};
    }

    QVariant tagged()
    {
        const QCborTag tag = m_reader.toTag();
        m_reader.next();
        if (tag == timestampTag && m_reader.isInteger()) {
            const QVariant micros = value();
            if (micros.metaType() == QMetaType::fromType<qint64>())
                return QVariant::fromValue(Timestamp::fromMicroseconds(micros.toLongLong()));
        } else if (m_transforms && tag == transformTag) {
            return transform();
        }
        failIfUnreadable();
        throw Malformed{QStringLiteral("unknown tagged value")};
    }

    QVariant transform()
    {
        qint64 kind = -1;
        QVariant operand;
        qsizetype parts = 0;
        if (m_reader.isArray()) {
            enter();
            while (m_reader.hasNext()) {
                const bool transforms = std::exchange(m_transforms, false);
                QVariant part = value();
                m_transforms = transforms;
                // A kind written as a real counts as its whole part, as QCborValue::toInteger() has it.
                if (parts == 0 && (part.metaType() == QMetaType::fromType<qint64>() ||
                                   part.metaType() == QMetaType::fromType<double>()))
                    kind = part.toLongLong();
                else if (parts == 1)
                    operand = std::move(part);
                ++parts;
            }
            leave();
        }
        if (parts != 2 || kind < qint64(CloudFieldValue::Kind::ServerTimestamp) ||
            kind > qint64(CloudFieldValue::Kind::ArrayRemove))
            throw Malformed{QStringLiteral("unknown field transform")};
        return QVariant::fromValue(CloudFieldValue{CloudFieldValue::Kind(kind), std::move(operand)});
    }

    QString text()
    {
        return chunks<QString>([this] { return m_reader.readString(); });
    }

    QByteArray bytes()
    {
        return chunks<QByteArray>([this] { return m_reader.readByteArray(); });
    }

    // A string's chunks joined (a definite-length string has one).
    template <typename Value, typename Read>
    Value chunks(Read read)
    {
        Value result;
        auto chunk = read();
        while (chunk.status == QCborStreamReader::Ok) {
            result += chunk.data;
            chunk = read();
        }
        if (chunk.status == QCborStreamReader::Error)
            failIfUnreadable();
        return result;
    }

    // A tag is an element of its own before the value it tags: both go.
    void skip()
    {
        while (m_reader.isTag() && m_reader.next()) {
        }
        if (!m_reader.next())
            failIfUnreadable();
    }

    void enter()
    {
        if (!m_reader.enterContainer())
            failIfUnreadable();
    }

    void leave()
    {
        failIfUnreadable();
        if (!m_reader.leaveContainer())
            failIfUnreadable();
    }

    QCborStreamReader m_reader;
    bool m_transforms;
};

DatabaseError malformedDocument(const QString& path, const Malformed& malformed)
{
    return DatabaseError(DatabaseError::Kind::Internal,
                         QStringLiteral("Stored document %1 is malformed: %2.").arg(path, malformed.reason));
}

QVariantMap decodeBytes(const QByteArray& bytes, const QString& path, bool transforms)
{
    try {
        return Decoder(bytes, transforms).document();
    } catch (const Malformed& malformed) {
        throw malformedDocument(path, malformed);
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

QVariant DocumentCodec::field(const QByteArray& bytes, const QStringList& names, const QString& path)
{
    if (names.isEmpty())
        return {};
    try {
        return Decoder(bytes, false).field(names);
    } catch (const Malformed& malformed) {
        throw malformedDocument(path, malformed);
    }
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
