#include "store/document_codec.h"

#include "store/cbor_heads.h"

#include "core/data/db/field_transform.h"
#include "core/data/db/database_error.h"
#include "core/data/db/timestamp.h"
#include "core/data/db/values.h"

#include <QCborStreamReader>
#include <QFloat16>
#include <QStringDecoder>
#include <QtEndian>

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <limits>
#include <map>
#include <optional>
#include <utility>

namespace {

// Our own tag for a timestamp: microseconds since the epoch, which the standard tags cannot
// carry without losing precision.
constexpr QCborTag timestampTag{90001};
// A cloud field transform in a queued write: [kind, operand].
constexpr QCborTag transformTag{90002};
// Every reader and writer here recurses once per level: deeper values are refused, by the
// writer as by the readers, so what is written can be read and no input exhausts the stack.
constexpr qsizetype deepest = CborHeads::deepest;

using Malformed = CborHeads::Malformed;

// Writes CBOR straight into the bytes, without a QCborValue tree in between; the bytes are those
// QCborValue::toCbor() gives for the same value, so stored rows compare equal across writers.
class Encoder
{
public:
    explicit Encoder(bool transforms) : m_transforms(transforms)
    {
        m_at = m_local.data();
        m_end = m_at + m_local.size();
    }

    // The bytes written, in bytes of their own length: a document held until the store takes
    // it keeps no spare room.
    QByteArray take()
    {
        if (m_heap.isNull())
            return QByteArray(m_local.data(), m_at - m_local.data());
        m_heap.truncate(m_at - m_heap.constData());
        m_heap.squeeze();
        return std::move(m_heap);
    }

    bool wroteTransform() const { return m_wroteTransform; }

    void map(const QVariantMap& map, qsizetype depth)
    {
        head(5, quint64(map.size()));
        for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
            text(it.key());
            value(it.value(), depth + 1);
        }
    }

private:
    void value(const QVariant& value, qsizetype depth)
    {
        if (depth > deepest)
            throw DatabaseError::argument(QStringLiteral("Cannot store values nested deeper than %1 levels.").arg(deepest));
        // The types documents are made of, read in place; the others as Values classes them.
        switch (value.metaType().id()) {
        case QMetaType::UnknownType:
        case QMetaType::Nullptr:
            null();
            return;
        case QMetaType::Bool:
            boolean(contents<bool>(value));
            return;
        case QMetaType::LongLong:
            integer(contents<qint64>(value));
            return;
        case QMetaType::Double:
            real(contents<double>(value));
            return;
        case QMetaType::QString:
            text(contents<QString>(value));
            return;
        case QMetaType::QByteArray:
            bytes(contents<QByteArray>(value));
            return;
        case QMetaType::QVariantList:
            list(contents<QVariantList>(value), depth);
            return;
        case QMetaType::QVariantMap:
            map(contents<QVariantMap>(value), depth);
            return;
        default:
            other(value, depth);
            return;
        }
    }

    void other(const QVariant& value, qsizetype depth)
    {
        const QMetaType type = value.metaType();
        if (type == QMetaType::fromType<Timestamp>()) {
            head(6, quint64(timestampTag));
            integer(contents<Timestamp>(value).microsecondsSinceEpoch());
            return;
        }
        // Only the cloud's form is kept; one made for the demo engine is refused as any
        // value of an unknown type.
        if (m_transforms && type == QMetaType::fromType<FieldTransform>()
            && contents<FieldTransform>(value).form == FieldTransform::Form::Cloud) {
            const FieldTransform& transform = contents<FieldTransform>(value);
            m_wroteTransform = true;
            head(6, quint64(transformTag));
            head(4, 2);
            integer(qint64(transform.kind));
            const bool transforms = std::exchange(m_transforms, false);
            this->value(transform.operand, depth + 1);
            m_transforms = transforms;
            return;
        }
        switch (Values::kindOf(value)) {
        case Values::Kind::Integer:
            integer(value.toLongLong());
            return;
        case Values::Kind::Real:
            real(value.toDouble());
            return;
        case Values::Kind::DateTime:
            this->value(Values::copy(value), depth);
            return;
        case Values::Kind::List:
            list(value.toList(), depth);
            return;
        default:
            break;
        }
        throw DatabaseError::argument(QStringLiteral("Cannot store a value of type ") +
                                      QString::fromLatin1(type.name()) + QLatin1Char('.'));
    }

    void list(const QVariantList& list, qsizetype depth)
    {
        head(4, quint64(list.size()));
        for (const QVariant& element : list)
            value(element, depth + 1);
    }

    // The value a variant holds, read in place; only for a variant of exactly that type.
    template <typename T>
    static const T& contents(const QVariant& value)
    {
        return *static_cast<const T*>(value.constData());
    }

    // Room for `size` more bytes at m_at: on the stack while the document fits there, then in
    // bytes that double as they fill.
    char* room(qsizetype size)
    {
        if (m_end - m_at < size)
            grow(size);
        return m_at;
    }

    Q_NEVER_INLINE void grow(qsizetype size)
    {
        const char* begin = m_heap.isNull() ? m_local.data() : m_heap.constData();
        const qsizetype used = m_at - begin;
        const qsizetype grown = std::max<qsizetype>((m_end - begin) * 2, used + size);
        if (m_heap.isNull()) {
            m_heap = QByteArray(grown, Qt::Uninitialized);
            std::memcpy(m_heap.data(), m_local.data(), used);
        } else {
            m_heap.resize(grown);
        }
        m_at = m_heap.data() + used;
        m_end = m_heap.data() + m_heap.size();
    }

    void head(quint8 major, quint64 argument)
    {
        char* at = room(9);
        const char type = char(major << 5);
        if (argument < 24) {
            *at++ = char(type | char(argument));
        } else if (argument <= 0xff) {
            *at++ = char(type | 24);
            *at++ = char(argument);
        } else if (argument <= 0xffff) {
            *at++ = char(type | 25);
            qToBigEndian(quint16(argument), at);
            at += 2;
        } else if (argument <= 0xffffffffULL) {
            *at++ = char(type | 26);
            qToBigEndian(quint32(argument), at);
            at += 4;
        } else {
            *at++ = char(type | 27);
            qToBigEndian(argument, at);
            at += 8;
        }
        m_at = at;
    }

    void null()
    {
        *room(1) = char(0xf6);
        ++m_at;
    }

    void boolean(bool value)
    {
        *room(1) = char(value ? 0xf5 : 0xf4);
        ++m_at;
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
        char* at = room(9);
        *at = char(0xfb);
        qToBigEndian(std::bit_cast<quint64>(value), at + 1);
        m_at = at + 9;
    }

    void bytes(const QByteArray& bytes)
    {
        head(2, quint64(bytes.size()));
        std::memcpy(room(bytes.size()), bytes.constData(), bytes.size());
        m_at += bytes.size();
    }

    void text(const QString& text)
    {
        // Field names and most values are ASCII, as long in UTF-8 as in UTF-16: written as
        // they are, without a UTF-8 copy.
        const qsizetype size = text.size();
        room(9 + size);
        char* const start = m_at;
        head(3, quint64(size));
        if (narrowAscii(reinterpret_cast<const char16_t*>(text.constData()), size, m_at)) {
            m_at += size;
            return;
        }
        m_at = start;
        const QByteArray utf8 = text.toUtf8();
        head(3, quint64(utf8.size()));
        std::memcpy(room(utf8.size()), utf8.constData(), utf8.size());
        m_at += utf8.size();
    }

    // Writes the code units as bytes while they are ASCII, four at a time; false at the first
    // that is not. Loads and stores in the machine's order, so the lanes line up either way.
    static bool narrowAscii(const char16_t* chars, qsizetype size, char* out)
    {
        qsizetype i = 0;
        for (; i + 4 <= size; i += 4) {
            quint64 word;
            std::memcpy(&word, chars + i, sizeof word);
            if (word & 0xff80ff80ff80ff80ULL)
                return false;
            const auto packed = quint32((word & 0xff) | ((word >> 8) & 0xff00) | ((word >> 16) & 0xff0000) |
                                        ((word >> 24) & 0xff000000));
            std::memcpy(out + i, &packed, sizeof packed);
        }
        for (; i < size; ++i) {
            if (chars[i] >= 0x80)
                return false;
            out[i] = char(chars[i]);
        }
        return true;
    }

    std::array<char, 1024> m_local;
    QByteArray m_heap;
    char* m_at;
    char* m_end;
    bool m_transforms;
    bool m_wroteTransform = false;
};

// Field names repeat from document to document: each thread keeps the short names it read
// last, so a read shares their texts instead of making them again.
class FieldNames
{
public:
    template <typename Make>
    QString name(QByteArrayView bytes, Make make)
    {
        if (bytes.size() > longest)
            return make(bytes);
        Entry& entry = m_entries[slot(bytes)];
        if (entry.size != bytes.size() || std::memcmp(entry.bytes.data(), bytes.data(), bytes.size()) != 0
            || entry.name.isNull()) {
            entry.name = make(bytes);
            entry.size = quint8(bytes.size());
            std::memcpy(entry.bytes.data(), bytes.data(), bytes.size());
        }
        return entry.name;
    }

private:
    static constexpr qsizetype longest = 32;
    static constexpr std::size_t kept = 512;

    struct Entry
    {
        quint8 size = 0;
        std::array<char, longest> bytes{};
        QString name;
    };

    static std::size_t slot(QByteArrayView bytes)
    {
        // The first and last few bytes and the size tell names apart well enough: a clash only
        // costs a new text.
        const auto* data = reinterpret_cast<const uchar*>(bytes.data());
        const qsizetype size = bytes.size();
        quint64 first = 0;
        quint64 last = 0;
        if (size >= 8) {
            first = qFromUnaligned<quint64>(data);
            last = qFromUnaligned<quint64>(data + size - 8);
        } else if (size >= 4) {
            first = qFromUnaligned<quint32>(data);
            last = qFromUnaligned<quint32>(data + size - 4);
        } else if (size > 0) {
            first = data[0] | (quint64(data[size / 2]) << 8) | (quint64(data[size - 1]) << 16);
        }
        const quint64 mixed = (first * 0x9e3779b97f4a7c15ULL) ^ ((last + quint64(size)) * 0xc2b2ae3d27d4eb4fULL);
        return std::size_t(mixed >> 40) % kept;
    }

    std::array<Entry, kept> m_entries;
};

// Reads a stored document straight from its bytes into values: well-formed CBOR within the depth
// limit reads as the CBOR tree it stands for, converted; anything else is refused with its reason.
class Decoder : CborHeads
{
public:
    Decoder(QByteArrayView bytes, bool transforms) : CborHeads(bytes), m_names(fieldNames()), m_transforms(transforms) {}

    QVariantMap document()
    {
        if (peekMajor() != 5)
            throw Malformed{QStringLiteral("not a map")};
        return map(head(), 0);
    }

    // The one value the bytes hold.
    QVariant single() { return value(0); }

private:
    QVariantMap map(const Head& map, qsizetype depth)
    {
        std::map<QString, QVariant> entries;
        for (quint64 n = 0; map.indefinite ? !atBreak() : n < map.argument; ++n) {
            const Head key = head();
            if (key.major != 3)
                throw Malformed{QStringLiteral("a field name is not text")};
            QString name = key.indefinite ? text(key)
                           : m_names ? m_names->name(bytes(key), &Decoder::utf16)
                                     : utf16(bytes(key));
            // A later key of the same name replaces an earlier one.
            entries.insert_or_assign(entries.end(), std::move(name), value(depth + 1));
        }
        return QVariantMap(std::move(entries));
    }

    QVariant value(qsizetype depth)
    {
        if (depth > deepest)
            throw tooDeep();
        const Head value = head();
        switch (value.major) {
        case 0:
            // Beyond a qint64 the tree keeps a real, as QCborValue does.
            if (value.argument > quint64(std::numeric_limits<qint64>::max()))
                return QVariant(double(value.argument));
            return QVariant(qint64(value.argument));
        case 1:
            if (value.argument > quint64(std::numeric_limits<qint64>::max()))
                return QVariant(value.argument == std::numeric_limits<quint64>::max() ? -0x1p64 : -double(value.argument + 1));
            return QVariant(qint64(-1 - qint64(value.argument)));
        case 2:
            return holding(value.indefinite ? joined<QByteArray>(value, &Decoder::byteString)
                                            : byteString(bytes(value)));
        case 3:
            return holding(text(value));
        case 4: {
            QVariantList list;
            if (!value.indefinite)
                list.reserve(qsizetype(std::min(value.argument, quint64(m_end - m_at))));
            for (quint64 n = 0; value.indefinite ? !atBreak() : n < value.argument; ++n)
                list.emplace_back(this->value(depth + 1));
            return holding(std::move(list));
        }
        case 5:
            return holding(map(value, depth));
        case 6:
            return tagged(value.argument, depth);
        default:
            switch (value.info) {
            case 20:
                return QVariant(false);
            case 21:
                return QVariant(true);
            case 22:
                return QVariant();
            case 25:
                return QVariant(double(float(std::bit_cast<qfloat16>(quint16(value.argument)))));
            case 26:
                return QVariant(double(std::bit_cast<float>(quint32(value.argument))));
            case 27:
                return QVariant(std::bit_cast<double>(value.argument));
            }
            throw unexpectedSimple();
        }
    }

    QVariant tagged(quint64 tag, qsizetype depth)
    {
        if (tag == quint64(timestampTag) && peekMajor() <= 1) {
            const Head micros = head();
            if (micros.argument <= quint64(std::numeric_limits<qint64>::max()))
                return QVariant::fromValue(Timestamp::fromMicroseconds(
                    micros.major == 0 ? qint64(micros.argument) : -1 - qint64(micros.argument)));
        } else if (m_transforms && tag == quint64(transformTag)) {
            return transform(depth);
        }
        throw Malformed{QStringLiteral("unknown tagged value")};
    }

    QVariant transform(qsizetype depth)
    {
        qint64 kind = -1;
        QVariant operand;
        qsizetype parts = 0;
        if (peekMajor() == 4) {
            const Head list = head();
            const bool transforms = std::exchange(m_transforms, false);
            for (quint64 n = 0; list.indefinite ? !atBreak() : n < list.argument; ++n) {
                QVariant part = value(depth + 1);
                // A kind written as a real counts as its whole part, as QCborValue::toInteger() has it.
                if (parts == 0 && (part.metaType() == QMetaType::fromType<qint64>() ||
                                   part.metaType() == QMetaType::fromType<double>()))
                    kind = part.toLongLong();
                else if (parts == 1)
                    operand = std::move(part);
                ++parts;
            }
            m_transforms = transforms;
        }
        if (parts != 2 || kind < qint64(FieldTransform::Kind::ServerTimestamp) ||
            kind > qint64(FieldTransform::Kind::ArrayRemove))
            throw Malformed{QStringLiteral("unknown field transform")};
        return QVariant::fromValue(FieldTransform{FieldTransform::Kind(kind), std::move(operand)});
    }

    QByteArrayView bytes(const Head& string)
    {
        return QByteArrayView(take(string.argument), qsizetype(string.argument));
    }

    QString text(const Head& text)
    {
        return text.indefinite ? joined<QString>(text, &Decoder::utf16) : utf16(bytes(text));
    }

    // A string's chunks joined as the stream reader joined them.
    template <typename Value>
    Value joined(const Head& string, Value (*make)(QByteArrayView))
    {
        Value result;
        chunks(string, [&](QByteArrayView chunk) { result += make(chunk); });
        return result;
    }

    static QString utf16(QByteArrayView utf8)
    {
        if (isAscii(utf8))
            return QString::fromLatin1(utf8);
        if (!utf8.isValidUtf8())
            throw notUtf8();
        // A text is read as written: a leading U+FEFF is part of it, not a mark to drop.
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
        return decoder.decode(utf8);
    }

    // Eight bytes at a time.
    static bool isAscii(QByteArrayView bytes)
    {
        quint64 seen = 0;
        qsizetype i = 0;
        for (; i + 8 <= bytes.size(); i += 8) {
            quint64 word;
            std::memcpy(&word, bytes.data() + i, sizeof word);
            seen |= word;
        }
        for (; i < bytes.size(); ++i)
            seen |= uchar(bytes[i]);
        return (seen & 0x8080808080808080ULL) == 0;
    }

    static QByteArray byteString(QByteArrayView bytes)
    {
        // An empty one is null, as the stream reader gave it.
        return bytes.isEmpty() ? QByteArray() : bytes.toByteArray();
    }

    // A variant holding `value`, moved in rather than copied.
    template <typename T>
    static QVariant holding(T&& value)
    {
        using Type = std::remove_cvref_t<T>;
        QVariant variant(QMetaType::fromType<Type>());
        static_cast<Type*>(variant.data())->swap(value);
        return variant;
    }

    // This thread's names; none once the thread's objects are being destroyed, when a read
    // from another such object's destructor makes its names anew.
    static FieldNames* fieldNames()
    {
        thread_local bool gone = false;
        struct Kept
        {
            FieldNames names;
            ~Kept() { gone = true; }
        };
        if (gone)
            return nullptr;
        thread_local Kept kept;
        return &kept.names;
    }

    FieldNames* m_names;
    bool m_transforms;
};

// Walks a document by its CBOR heads alone, without making values, for a field index over a
// large collection and for every document a client sends the served store. find() gives where
// a field's value lies (then read by the Decoder); check() accepts what the Decoder reads as a
// document.
class HeadWalker : CborHeads
{
public:
    explicit HeadWalker(QByteArrayView bytes) : CborHeads(bytes) {}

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
    void checkValue(qsizetype depth)
    {
        if (depth > deepest)
            throw tooDeep();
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
            throw unexpectedSimple();
        }
    }

    // A text's bytes, or its chunks, passed over once they are UTF-8.
    void checkText(const Head& text)
    {
        const auto utf8 = [](QByteArrayView bytes) {
            if (!bytes.isValidUtf8())
                throw notUtf8();
        };
        if (text.indefinite)
            chunks(text, utf8);
        else
            utf8(QByteArrayView(take(text.argument), qsizetype(text.argument)));
    }

    // Reads the key at the reader and tells whether it is `wanted`.
    bool isKey(const QByteArray& wanted)
    {
        const Head key = head();
        if (key.major != 3)
            throw Malformed{QStringLiteral("a field name is not text")};
        if (!key.indefinite)
            return QByteArrayView(take(key.argument), qsizetype(key.argument)) == QByteArrayView(wanted);
        QByteArray joined;
        chunks(key, [&](QByteArrayView chunk) { joined.append(chunk); });
        return joined == wanted;
    }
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
    encoder.map(document, 0);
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
        return Decoder(*found, false).single();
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
    encoder.map(data, 0);
    if (hasTransforms)
        *hasTransforms = encoder.wroteTransform();
    return encoder.take();
}

QVariantMap DocumentCodec::decodeWriteData(const QByteArray& bytes, const QString& path)
{
    return decodeBytes(bytes, path, true);
}
