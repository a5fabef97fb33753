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

// Short runs of code units and bytes in the compiler's vectors, which it maps to the machine's.
typedef char16_t Units8 __attribute__((vector_size(16)));
typedef char16_t Units4 __attribute__((vector_size(8)));
typedef char Bytes8 __attribute__((vector_size(8)));
typedef char Bytes4 __attribute__((vector_size(4)));

template <typename Vector, typename T>
Vector load(const T* from)
{
    Vector vector;
    std::memcpy(&vector, from, sizeof vector);
    return vector;
}

template <typename T, typename Vector>
void store(T* to, const Vector& vector)
{
    std::memcpy(to, &vector, sizeof vector);
}

// Whether every code unit, or byte, is below 0x80.
template <typename Vector>
bool ascii(const Vector& vector)
{
    using Element = std::remove_cvref_t<decltype(vector[0])>;
    const Vector high = vector & Element(sizeof(Element) == 2 ? 0xff80 : 0x80);
    if constexpr (sizeof high == 16) {
        const auto halves = load<std::array<quint64, 2>>(&high);
        return (halves[0] | halves[1]) == 0;
    } else if constexpr (sizeof high == 8) {
        return load<quint64>(&high) == 0;
    } else {
        return load<quint32>(&high) == 0;
    }
}

// Writes CBOR straight into the bytes, without a QCborValue tree in between; the bytes are those
// QCborValue::toCbor() gives for the same value, so stored rows compare equal across writers.
class Encoder
{
public:
    explicit Encoder(bool transforms) : m_transforms(transforms) {}

    void write(const QVariantMap& document) { m_at = map(m_local.data(), document, 0); }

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

private:
    // Each writer takes where to write and gives where it stopped: a cursor held in a member
    // would be stored and loaded again around every byte, since a char may alias anything.

    Q_NEVER_INLINE char* map(char* at, const QVariantMap& map, qsizetype depth)
    {
        at = head(at, 5, quint64(map.size()));
        // The next entry is found before this one is written, so its node is on its way from
        // memory while this one's name and value are.
        const auto end = map.constEnd();
        for (auto it = map.constBegin(); it != end;) {
            const auto entry = it++;
            at = text(at, entry.key());
            at = value(at, entry.value(), depth + 1);
        }
        return at;
    }

    // Inlined into the loops of map() and list(), so a value that holds no others costs no
    // call of its own.
    Q_ALWAYS_INLINE char* value(char* at, const QVariant& value, qsizetype depth)
    {
        if (depth > deepest)
            tooDeep();
        // The types documents are made of, read in place; the others as Values classes them.
        switch (value.data_ptr().typeId()) {
        case QMetaType::UnknownType:
        case QMetaType::Nullptr:
            return simple(at, 0xf6);
        case QMetaType::Bool:
            return simple(at, contents<bool>(value) ? 0xf5 : 0xf4);
        case QMetaType::LongLong:
            return integer(at, contents<qint64>(value));
        case QMetaType::Double:
            return real(at, contents<double>(value));
        case QMetaType::QString:
            return text(at, contents<QString>(value));
        case QMetaType::QByteArray:
            return bytes(at, contents<QByteArray>(value));
        case QMetaType::QVariantList:
            return list(at, contents<QVariantList>(value), depth);
        case QMetaType::QVariantMap:
            return map(at, contents<QVariantMap>(value), depth);
        default:
            return other(at, value, depth);
        }
    }

    [[noreturn]] static void tooDeep()
    {
        throw DatabaseError::argument(QStringLiteral("Cannot store values nested deeper than %1 levels.").arg(deepest));
    }

    Q_NEVER_INLINE char* other(char* at, const QVariant& value, qsizetype depth)
    {
        const QMetaType type = value.metaType();
        if (type == QMetaType::fromType<Timestamp>()) {
            at = head(at, 6, quint64(timestampTag));
            return integer(at, contents<Timestamp>(value).microsecondsSinceEpoch());
        }
        // Only the cloud's form is kept; one made for the demo engine is refused as any
        // value of an unknown type.
        if (m_transforms && type == QMetaType::fromType<FieldTransform>()
            && contents<FieldTransform>(value).form == FieldTransform::Form::Cloud) {
            const FieldTransform& transform = contents<FieldTransform>(value);
            m_wroteTransform = true;
            at = head(at, 6, quint64(transformTag));
            at = head(at, 4, 2);
            at = integer(at, qint64(transform.kind));
            const bool transforms = std::exchange(m_transforms, false);
            at = this->value(at, transform.operand, depth + 1);
            m_transforms = transforms;
            return at;
        }
        switch (Values::kindOf(value)) {
        case Values::Kind::Integer:
            return integer(at, value.toLongLong());
        case Values::Kind::Real:
            return real(at, value.toDouble());
        case Values::Kind::DateTime:
            return this->value(at, Values::copy(value), depth);
        case Values::Kind::List:
            return list(at, value.toList(), depth);
        default:
            break;
        }
        throw DatabaseError::argument(QStringLiteral("Cannot store a value of type ") +
                                      QString::fromLatin1(type.name()) + QLatin1Char('.'));
    }

    Q_NEVER_INLINE char* list(char* at, const QVariantList& list, qsizetype depth)
    {
        at = head(at, 4, quint64(list.size()));
        for (const QVariant& element : list)
            at = value(at, element, depth + 1);
        return at;
    }

    // The value a variant holds, read in place; only for a variant of exactly that type.
    template <typename T>
    static const T& contents(const QVariant& value)
    {
        return *static_cast<const T*>(value.constData());
    }

    // Room for `size` more bytes at `at`: on the stack while the document fits there, then in
    // bytes that double as they fill.
    Q_ALWAYS_INLINE char* room(char* at, qsizetype size)
    {
        if (m_end - at < size)
            return grow(at, size);
        return at;
    }

    Q_NEVER_INLINE char* grow(char* at, qsizetype size)
    {
        const char* begin = m_heap.isNull() ? m_local.data() : m_heap.constData();
        const qsizetype used = at - begin;
        const qsizetype grown = std::max<qsizetype>((m_end - begin) * 2, used + size);
        if (m_heap.isNull()) {
            m_heap = QByteArray(grown, Qt::Uninitialized);
            std::memcpy(m_heap.data(), m_local.data(), used);
        } else {
            m_heap.resize(grown);
        }
        m_end = m_heap.data() + m_heap.size();
        return m_heap.data() + used;
    }

    Q_ALWAYS_INLINE char* head(char* at, quint8 major, quint64 argument) { return put(room(at, 9), major, argument); }

    // Writes a head at `at`, which has room for nine bytes, and gives the end of it.
    Q_ALWAYS_INLINE static char* put(char* at, quint8 major, quint64 argument)
    {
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
        return at;
    }

    // false, true or null.
    Q_ALWAYS_INLINE char* simple(char* at, uchar value)
    {
        at = room(at, 1);
        *at = char(value);
        return at + 1;
    }

    Q_ALWAYS_INLINE char* integer(char* at, qint64 value)
    {
        if (value >= 0)
            return head(at, 0, quint64(value));
        return head(at, 1, quint64(-1 - value));
    }

    Q_ALWAYS_INLINE char* real(char* at, double value)
    {
        at = room(at, 9);
        *at = char(0xfb);
        qToBigEndian(std::bit_cast<quint64>(value), at + 1);
        return at + 9;
    }

    char* bytes(char* at, const QByteArray& bytes)
    {
        at = head(at, 2, quint64(bytes.size()));
        at = room(at, bytes.size());
        std::memcpy(at, bytes.constData(), bytes.size());
        return at + bytes.size();
    }

    Q_ALWAYS_INLINE char* text(char* at, const QString& text)
    {
        // Field names and most values are short and ASCII, as long in UTF-8 as in UTF-16:
        // written as they are after a head of one byte, without a UTF-8 copy.
        const qsizetype size = text.size();
        if (size >= 24)
            return longText(at, text);
        at = room(at, 1 + size);
        *at = char(0x60 | size);
        if (narrowAscii(text.data_ptr().data(), size, at + 1))
            return at + 1 + size;
        return utf8(at, text);
    }

    Q_NEVER_INLINE char* longText(char* at, const QString& text)
    {
        const qsizetype size = text.size();
        at = room(at, 9 + size);
        char* const chars = put(at, 3, quint64(size));
        if (narrowAscii(text.data_ptr().data(), size, chars))
            return chars + size;
        return utf8(at, text);
    }

    Q_NEVER_INLINE char* utf8(char* at, const QString& text)
    {
        const QByteArray utf8 = text.toUtf8();
        at = head(at, 3, quint64(utf8.size()));
        at = room(at, utf8.size());
        std::memcpy(at, utf8.constData(), utf8.size());
        return at + utf8.size();
    }

    // Writes the code units as bytes, telling whether they were all ASCII (when not, the text
    // is written again as UTF-8): eight or four at a time, the last ones overlapping those
    // before, in the compiler's vectors.
    Q_ALWAYS_INLINE static bool narrowAscii(const char16_t* chars, qsizetype size, char* out)
    {
        if (size >= 8) {
            for (qsizetype at = 0; at < size - 8; at += 8) {
                if (!narrowEight(chars + at, out + at))
                    return false;
            }
            return narrowEight(chars + size - 8, out + size - 8);
        }
        if (size >= 4) {
            const auto first = load<Units4>(chars);
            const auto last = load<Units4>(chars + size - 4);
            if (!ascii(first | last))
                return false;
            store(out, __builtin_convertvector(first, Bytes4));
            store(out + size - 4, __builtin_convertvector(last, Bytes4));
            return true;
        }
        for (qsizetype i = 0; i < size; ++i) {
            if (chars[i] >= 0x80)
                return false;
            out[i] = char(chars[i]);
        }
        return true;
    }

    Q_ALWAYS_INLINE static bool narrowEight(const char16_t* chars, char* out)
    {
        const auto units = load<Units8>(chars);
        store(out, __builtin_convertvector(units, Bytes8));
        return ascii(units);
    }

    std::array<char, 1024> m_local;
    char* m_at = nullptr;
    char* m_end = m_local.data() + m_local.size();
    QByteArray m_heap;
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
        const Ends ends = endsOf(bytes);
        Entry& entry = m_entries[slot(ends)];
        const qsizetype middle = bytes.size() - 16;
        if (entry.ends != ends || (middle > 0 && std::memcmp(entry.middle.data(), bytes.data() + 8, middle) != 0)
            || entry.name.isNull()) {
            entry.name = make(bytes);
            entry.ends = ends;
            if (middle > 0)
                std::memcpy(entry.middle.data(), bytes.data() + 8, middle);
        }
        return entry.name;
    }

private:
    static constexpr qsizetype longest = 32;
    static constexpr std::size_t kept = 512;

    // The size and the first and last few bytes: all of a name up to sixteen bytes long, so
    // only a longer one has more to compare.
    struct Ends
    {
        quint64 first = 0;
        quint64 last = 0;
        qsizetype size = 0;
        friend bool operator==(const Ends&, const Ends&) = default;
    };

    struct Entry
    {
        Ends ends;
        std::array<char, longest - 16> middle{};
        QString name;
    };

    static Ends endsOf(QByteArrayView bytes)
    {
        const auto* data = reinterpret_cast<const uchar*>(bytes.data());
        const qsizetype size = bytes.size();
        Ends ends{0, 0, size};
        if (size >= 8) {
            ends.first = qFromUnaligned<quint64>(data);
            ends.last = qFromUnaligned<quint64>(data + size - 8);
        } else if (size >= 4) {
            ends.first = qFromUnaligned<quint32>(data);
            ends.last = qFromUnaligned<quint32>(data + size - 4);
        } else if (size > 0) {
            ends.first = data[0] | (quint64(data[size / 2]) << 8) | (quint64(data[size - 1]) << 16);
        }
        return ends;
    }

    static std::size_t slot(const Ends& ends)
    {
        // The ends tell names apart well enough: a clash only costs a new text.
        const quint64 mixed = (ends.first * 0x9e3779b97f4a7c15ULL) ^ ((ends.last + quint64(ends.size)) * 0xc2b2ae3d27d4eb4fULL);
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
    QVariant single()
    {
        QVariant result;
        value(0, result);
        return result;
    }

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
            // Keys come in the map's order, so each goes in at the end, where the hint costs
            // the fewest comparisons; a later key of the same name replaces an earlier one.
            const std::size_t held = entries.size();
            const auto at = entries.emplace_hint(entries.end(), std::piecewise_construct,
                                                 std::forward_as_tuple(std::move(name)), std::tuple<>());
            if (entries.size() == held)
                at->second = QVariant();
            value(depth + 1, at->second);
        }
        return QVariantMap(std::move(entries));
    }

    // Reads the next value into `into`, which holds none.
    void value(qsizetype depth, QVariant& into)
    {
        if (depth > deepest)
            throw tooDeep();
        const Head value = head();
        switch (value.major) {
        case 0:
            // Beyond a qint64 the tree keeps a real, as QCborValue does.
            if (value.argument > quint64(std::numeric_limits<qint64>::max()))
                return hold(into, double(value.argument));
            return hold(into, qint64(value.argument));
        case 1:
            if (value.argument > quint64(std::numeric_limits<qint64>::max()))
                return hold(into, value.argument == std::numeric_limits<quint64>::max() ? -0x1p64 : -double(value.argument + 1));
            return hold(into, qint64(-1 - qint64(value.argument)));
        case 2:
            return hold(into, value.indefinite ? joined<QByteArray>(value, &Decoder::byteString)
                                               : byteString(bytes(value)));
        case 3:
            return hold(into, text(value));
        case 4: {
            QVariantList list;
            if (!value.indefinite)
                list.reserve(qsizetype(std::min(value.argument, quint64(m_end - m_at))));
            for (quint64 n = 0; value.indefinite ? !atBreak() : n < value.argument; ++n)
                this->value(depth + 1, list.emplace_back());
            return hold(into, std::move(list));
        }
        case 5:
            return hold(into, map(value, depth));
        case 6:
            return tagged(value.argument, depth, into);
        default:
            switch (value.info) {
            case 20:
                return hold(into, false);
            case 21:
                return hold(into, true);
            case 22:
                return;
            case 25:
                return hold(into, double(float(std::bit_cast<qfloat16>(quint16(value.argument)))));
            case 26:
                return hold(into, double(std::bit_cast<float>(quint32(value.argument))));
            case 27:
                return hold(into, std::bit_cast<double>(value.argument));
            }
            throw unexpectedSimple();
        }
    }

    void tagged(quint64 tag, qsizetype depth, QVariant& into)
    {
        if (tag == quint64(timestampTag) && peekMajor() <= 1) {
            const Head micros = head();
            if (micros.argument <= quint64(std::numeric_limits<qint64>::max()))
                return hold(into, Timestamp::fromMicroseconds(micros.major == 0 ? qint64(micros.argument)
                                                                                : -1 - qint64(micros.argument)));
        } else if (m_transforms && tag == quint64(transformTag)) {
            into = transform(depth);
            return;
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
                QVariant part;
                value(depth + 1, part);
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
        // Most texts are ASCII: widened as they are read, in one pass.
        QString text(utf8.size(), Qt::Uninitialized);
        if (widenAscii(utf8, reinterpret_cast<char16_t*>(text.data())))
            return text;
        if (!utf8.isValidUtf8())
            throw notUtf8();
        // A text is read as written: a leading U+FEFF is part of it, not a mark to drop.
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
        return decoder.decode(utf8);
    }

    // Writes the bytes as code units, telling whether they were all ASCII: eight or four at a
    // time, the last ones overlapping those before, in the compiler's vectors.
    static bool widenAscii(QByteArrayView bytes, char16_t* out)
    {
        const auto* data = reinterpret_cast<const char*>(bytes.data());
        const qsizetype size = bytes.size();
        if (size >= 8) {
            for (qsizetype at = 0; at < size - 8; at += 8) {
                if (!widenEight(data + at, out + at))
                    return false;
            }
            return widenEight(data + size - 8, out + size - 8);
        }
        if (size >= 4) {
            const auto first = load<Bytes4>(data);
            const auto last = load<Bytes4>(data + size - 4);
            store(out, __builtin_convertvector(first, Units4));
            store(out + size - 4, __builtin_convertvector(last, Units4));
            return ascii(first | last);
        }
        for (qsizetype i = 0; i < size; ++i) {
            if (uchar(data[i]) >= 0x80)
                return false;
            out[i] = uchar(data[i]);
        }
        return true;
    }

    static bool widenEight(const char* bytes, char16_t* out)
    {
        const auto eight = load<Bytes8>(bytes);
        store(out, __builtin_convertvector(eight, Units8));
        return ascii(eight);
    }

    static QByteArray byteString(QByteArrayView bytes)
    {
        // An empty one is null, as the stream reader gave it.
        return bytes.isEmpty() ? QByteArray() : bytes.toByteArray();
    }

    // Puts `value` into `into`, which holds none, moved into the variant's own room: no
    // call through the type's table and no count of references to change.
    template <typename T>
    static void hold(QVariant& into, T&& value)
    {
        using Type = std::remove_cvref_t<T>;
        static_assert(QVariant::Private::CanUseInternalSpace<Type>);
        QVariant::Private& held = into.data_ptr();
        held = QVariant::Private(QMetaType::fromType<Type>());
        new (&held.data.data) Type(std::forward<T>(value));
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
    encoder.write(document);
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
    encoder.write(data);
    if (hasTransforms)
        *hasTransforms = encoder.wroteTransform();
    return encoder.take();
}

QVariantMap DocumentCodec::decodeWriteData(const QByteArray& bytes, const QString& path)
{
    return decodeBytes(bytes, path, true);
}
