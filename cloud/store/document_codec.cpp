#include "store/document_codec.h"

#include "core/data/db/field_transform.h"
#include "core/data/db/database_error.h"
#include "core/data/db/timestamp.h"
#include "core/data/db/values.h"

#include <QCborStreamReader>

#include <algorithm>
#include <bit>
#include <limits>
#include <optional>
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
        // Only the cloud's form is kept; one made for the demo engine is refused as any
        // value of an unknown type.
        if (m_transforms && value.metaType() == QMetaType::fromType<FieldTransform>()
            && value.value<FieldTransform>().form == FieldTransform::Form::Cloud) {
            const FieldTransform transform = value.value<FieldTransform>();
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

    // The one value the bytes hold.
    QVariant single() { return value(); }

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
        if (parts != 2 || kind < qint64(FieldTransform::Kind::ServerTimestamp) ||
            kind > qint64(FieldTransform::Kind::ArrayRemove))
            throw Malformed{QStringLiteral("unknown field transform")};
        return QVariant::fromValue(FieldTransform{FieldTransform::Kind(kind), std::move(operand)});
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

// Walks a document by its CBOR heads alone, without making values: QCborStreamReader spends
// hundreds of instructions on each element it passes (a QString for every text), which a field
// index over a large collection pays for every document, and the served store for every
// document a client sends. find() gives where a field's value lies (then read by the Decoder);
// check() accepts what the Decoder reads as a document.
class HeadWalker
{
public:
    explicit HeadWalker(const QByteArray& bytes)
        : m_at(reinterpret_cast<const uchar*>(bytes.constData())), m_end(m_at + bytes.size())
    {
    }

    // The bytes of the value at the field path (names in UTF-8), or nothing when the document
    // does not hold it; a later key of the same name replaces an earlier one, as in the
    // decoded map.
    std::optional<QByteArrayView> find(const QList<QByteArray>& names, qsizetype depth = 0)
    {
        const Head map = head();
        if (map.major != 5)
            throw Malformed{QStringLiteral("not a map")};
        std::optional<QByteArrayView> found;
        for (quint64 n = 0; map.indefinite ? !atBreak() : n < map.argument; ++n) {
            if (!isKey(names.at(depth))) {
                skip(depth + 1);
            } else if (depth + 1 == names.size()) {
                const uchar* start = m_at;
                skip(depth + 1);
                found = QByteArrayView(start, m_at - start);
            } else if (peekMajor() == 5) {
                found = find(names, depth + 1);
            } else {
                skip(depth + 1);
                found.reset();
            }
        }
        return found;
    }

    // Throws unless the bytes are one document the Decoder reads (without transforms), and
    // nothing after it.
    void check()
    {
        if (peekMajor() != 5)
            throw Malformed{QStringLiteral("not a map")};
        checkValue(0);
        if (m_at != m_end)
            throw Malformed{QStringLiteral("bytes after the document")};
    }

private:
    struct Head
    {
        quint8 major = 0;
        quint64 argument = 0;
        bool indefinite = false;
        quint8 info = 0;   // the low five bits of the first byte
    };

    static constexpr qsizetype deepest = 512;

    Malformed cutShort() const { return Malformed{QStringLiteral("the document is cut short")}; }

    quint8 peekMajor() const
    {
        if (m_at == m_end)
            throw cutShort();
        return *m_at >> 5;
    }

    // The break that ends a container of unknown length, taken when it is there.
    bool atBreak()
    {
        if (m_at == m_end)
            throw cutShort();
        if (*m_at != 0xff)
            return false;
        ++m_at;
        return true;
    }

    Head head()
    {
        if (m_at == m_end)
            throw cutShort();
        const quint8 initial = *m_at++;
        Head head{quint8(initial >> 5), quint64(initial & 0x1f), false, quint8(initial & 0x1f)};
        if (head.argument < 24)
            return head;
        if (head.argument == 31) {
            if (head.major < 2 || head.major > 5)
                throw Malformed{QStringLiteral("an unexpected break or length")};
            head.indefinite = true;
            head.argument = 0;
            return head;
        }
        if (head.argument > 27)
            throw Malformed{QStringLiteral("a reserved length")};
        const qsizetype size = qsizetype(1) << (head.argument - 24);
        if (m_end - m_at < size)
            throw cutShort();
        head.argument = 0;
        for (qsizetype i = 0; i < size; ++i)
            head.argument = (head.argument << 8) | *m_at++;
        return head;
    }

    // A text or byte string's bytes, or its chunks, passed over.
    void skipString(const Head& string)
    {
        if (!string.indefinite) {
            advance(string.argument);
            return;
        }
        while (!atBreak()) {
            const Head chunk = head();
            if (chunk.major != string.major || chunk.indefinite)
                throw Malformed{QStringLiteral("a string chunk of another kind")};
            advance(chunk.argument);
        }
    }

    void advance(quint64 size)
    {
        if (quint64(m_end - m_at) < size)
            throw cutShort();
        m_at += size;
    }

    void skip(qsizetype depth)
    {
        if (depth > deepest)
            throw Malformed{QStringLiteral("values nested too deep")};
        const Head value = head();
        switch (value.major) {
        case 2:
        case 3:
            skipString(value);
            return;
        case 4:
        case 5: {
            if (value.major == 5 && value.argument > std::numeric_limits<quint64>::max() / 2)
                throw cutShort();
            const quint64 items = value.major == 5 ? value.argument * 2 : value.argument;
            for (quint64 n = 0; value.indefinite ? !atBreak() : n < items; ++n)
                skip(depth + 1);
            return;
        }
        case 6:
            skip(depth + 1);
            return;
        default:   // integers, simple values and floats: the head is all of it
            return;
        }
    }

    void checkValue(qsizetype depth)
    {
        if (depth > deepest)
            throw Malformed{QStringLiteral("values nested too deep")};
        const Head value = head();
        switch (value.major) {
        case 0:
        case 1:
            return;
        case 2:
            skipString(value);
            return;
        case 3:
            checkText(value);
            return;
        case 4:
            for (quint64 n = 0; value.indefinite ? !atBreak() : n < value.argument; ++n)
                checkValue(depth + 1);
            return;
        case 5:
            for (quint64 n = 0; value.indefinite ? !atBreak() : n < value.argument; ++n) {
                if (peekMajor() != 3)
                    throw Malformed{QStringLiteral("a field name is not text")};
                checkText(head());
                checkValue(depth + 1);
            }
            return;
        case 6: {
            // A moment is the one tag: a whole number of microseconds that fits a qint64.
            if (value.argument != quint64(timestampTag))
                throw Malformed{QStringLiteral("unknown tagged value")};
            const Head micros = head();
            if (micros.major > 1 || micros.argument > quint64(std::numeric_limits<qint64>::max()))
                throw Malformed{QStringLiteral("unknown tagged value")};
            return;
        }
        default:
            // false, true, null and the three sizes of real.
            if ((value.info >= 20 && value.info <= 22) || (value.info >= 25 && value.info <= 27))
                return;
            throw Malformed{QStringLiteral("unexpected value of CBOR type %1").arg(int(QCborStreamReader::SimpleType))};
        }
    }

    // A text's bytes, or its chunks, passed over once they are UTF-8.
    void checkText(const Head& text)
    {
        if (!text.indefinite) {
            const uchar* start = m_at;
            advance(text.argument);
            if (!QByteArrayView(start, m_at - start).isValidUtf8())
                throw Malformed{QStringLiteral("text that is not UTF-8")};
            return;
        }
        while (!atBreak()) {
            const Head chunk = head();
            if (chunk.major != 3 || chunk.indefinite)
                throw Malformed{QStringLiteral("a string chunk of another kind")};
            checkText(chunk);
        }
    }

    // Reads the key at the reader and tells whether it is `wanted`.
    bool isKey(const QByteArray& wanted)
    {
        const Head key = head();
        if (key.major != 3)
            throw Malformed{QStringLiteral("a field name is not text")};
        if (!key.indefinite) {
            const uchar* start = m_at;
            advance(key.argument);
            return QByteArrayView(start, m_at - start) == QByteArrayView(wanted);
        }
        QByteArray joined;
        while (!atBreak()) {
            const Head chunk = head();
            if (chunk.major != 3 || chunk.indefinite)
                throw Malformed{QStringLiteral("a string chunk of another kind")};
            const uchar* start = m_at;
            advance(chunk.argument);
            joined.append(reinterpret_cast<const char*>(start), m_at - start);
        }
        return joined == wanted;
    }

    const uchar* m_at;
    const uchar* m_end;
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
    return find(bytes, names, path).value_or(QVariant());
}

std::optional<QVariant> DocumentCodec::find(const QByteArray& bytes, const QStringList& names, const QString& path)
{
    if (names.isEmpty())
        return std::nullopt;
    QList<QByteArray> keys;
    keys.reserve(names.size());
    for (const QString& name : names)
        keys.append(name.toUtf8());
    try {
        const std::optional<QByteArrayView> found = HeadWalker(bytes).find(keys);
        if (!found)
            return std::nullopt;
        return Decoder(QByteArray::fromRawData(found->data(), found->size()), false).single();
    } catch (const Malformed& malformed) {
        throw malformedDocument(path, malformed);
    }
}

void DocumentCodec::check(const QByteArray& bytes, const QString& path)
{
    try {
        HeadWalker(bytes).check();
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
