/*
 * Builds a document map out of arbitrary bytes, with keys and values shaped enough like bills and
 * orders to get deep into the code that reads them. One ByteSource cursor is passed through all
 * the builders, so each choice uses up bytes and shifts the meaning of those that follow. map()
 * picks the keys, hintFor() names the kind a key usually holds, and hinted() or value() makes the
 * value, calling map() again for nested records. Depth and length limits, with zeros once the
 * input runs out, make the building end.
 */
#include "document_from_bytes.h"

#include "core/data/db/timestamp.h"

#include <QDateTime>
#include <QHash>
#include <QStringList>
#include <QTimeZone>

#include <cstring>

namespace {
// The position in this list decides which byte picks which name, so reordering or inserting names
// changes what existing inputs produce. A name added here without an entry in hintFor() is treated
// as text.
const QStringList& fieldNames()
{
    static const QStringList names{
        "billNumber", "items", "total", "paymentMethod", "customerId", "customerName", "receivedAmount",
        "createdAt", "date", "orderId", "tableId", "tableName", "waiterId", "waiterName", "orderType",
        "subtotal", "discount", "couponId", "couponCode", "loyaltyPoints", "loyaltyDiscount", "creditAmount",
        "serviceCharge", "parentBillId", "splitIndex", "paymentSplits", "cgst", "sgst", "totalTax",
        "gstBreakdown", "productId", "name", "price", "quantity", "unit", "method", "amount", "reference",
        "hsnCode", "taxableAmount", "gstRate", "orderNumber", "status", "notes", "currentKotNumber",
        "updatedAt", "isRush", "customerPhone", "isCustomerOrder", "isVip", "itemNotes", "kotNumber",
        "preparationStartedAt", "kitchenStation"};
    return names;
}

// Some words differ only in case, such as cash and Cash, to exercise exact matching. The last two
// are multi-byte UTF-8.
const QStringList& texts()
{
    static const QStringList words{"cash", "upi", "udhar", "unknown", "Cash", "dineIn", "takeaway", "delivery",
                                   "placed", "billed", "Billed", "pending", "ready", "served", "pcs", "",
                                   "\xE2\x82\xB9", "\xF0\x9F\x8D\xB4"};
    return words;
}

// The kind each known field holds, so most entries get past the type checks and the
// readers' deeper paths run.
enum class Hint { None, Integer, Real, Text, Boolean, Time, Records };

// Known names missing from the table count as text, so notes and date both give Text, while a key
// outside fieldNames() gives None. The table is built once, on the first call.
Hint hintFor(const QString& key)
{
    static const QHash<QString, Hint> hints = [] {
        QHash<QString, Hint> h;
        for (const char* k : {"billNumber", "loyaltyPoints", "splitIndex", "quantity", "orderNumber",
                              "currentKotNumber", "kotNumber", "preparationStartedAt"})
            h.insert(QString::fromLatin1(k), Hint::Integer);
        for (const char* k : {"total", "receivedAmount", "subtotal", "discount", "loyaltyDiscount", "creditAmount",
                              "serviceCharge", "cgst", "sgst", "totalTax", "price", "amount", "taxableAmount",
                              "gstRate"})
            h.insert(QString::fromLatin1(k), Hint::Real);
        for (const char* k : {"isRush", "isCustomerOrder", "isVip"})
            h.insert(QString::fromLatin1(k), Hint::Boolean);
        for (const char* k : {"createdAt", "updatedAt"})
            h.insert(QString::fromLatin1(k), Hint::Time);
        for (const char* k : {"items", "paymentSplits", "gstBreakdown"})
            h.insert(QString::fromLatin1(k), Hint::Records);
        return h;
    }();
    const Hint hint = hints.value(key, Hint::None);
    return hint == Hint::None && fieldNames().contains(key) ? Hint::Text : hint;
}

// A forward-only cursor over bytes it does not own; the buffer must outlive it.
class ByteSource
{
public:
    ByteSource(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}

    // Past the end this keeps returning 0, so callers need no length checks.
    std::uint8_t byte() { return m_pos < m_size ? m_data[m_pos++] : 0; }

    // The first byte read is the most significant. With a single byte 1 left, the result is 1
    // followed by seven zero bytes.
    std::uint64_t word()
    {
        std::uint64_t w = 0;
        for (int i = 0; i < 8; ++i)
            w = (w << 8) | byte();
        return w;
    }

    // Takes 0 to 23 bytes after the length byte. Malformed UTF-8 turns into replacement
    // characters, and input ending midway leaves NUL characters.
    QString text()
    {
        const std::size_t length = byte() % 24;
        QByteArray raw;
        for (std::size_t i = 0; i < length; ++i)
            raw.append(char(byte()));
        return QString::fromUtf8(raw);
    }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_pos = 0;
};

// Declared ahead because hinted(), value() and map() call one another.
QVariantMap map(ByteSource& in, int depth, int maxEntries);
QVariant value(ByteSource& in, int depth);

QVariant hinted(ByteSource& in, Hint hint, int depth)
{
    switch (hint) {
    case Hint::Integer:
        // The low bit chooses between a small number, -128 to 127, and a full 64-bit one.
        return QVariant::fromValue<qint64>(in.byte() & 1 ? qint64(std::int8_t(in.byte())) : qint64(in.word()));
    case Hint::Real:
        // Sixteen bits in steps of an eighth, from -4096 to 4095.875, all exact as doubles.
        return QVariant(double(std::int16_t(in.byte() << 8 | in.byte())) / 8);
    case Hint::Text:
        return QVariant(texts().at(in.byte() % texts().size()));
    case Hint::Boolean:
        return QVariant(bool(in.byte() & 1));
    case Hint::Time:
        return QVariant::fromValue(Timestamp::fromMicroseconds(qint64(in.word())));
    case Hint::Records: {
        QVariantList list;
        const int length = in.byte() % 5;
        // At depth 4 the list stays empty, though its length byte has been used.
        for (int i = 0; i < length && depth < 4; ++i)
            list.append(map(in, depth + 1, 10));
        return list;
    }
    case Hint::None:
        break;
    }
    return value(in, depth);
}

// Picks among thirteen kinds regardless of the key. Cases 0 and 1 differ: an invalid variant and
// one holding a null pointer.
QVariant value(ByteSource& in, int depth)
{
    switch (in.byte() % 13) {
    case 0:
        return QVariant();
    case 1:
        return QVariant::fromValue(nullptr);
    case 2:
        return QVariant(bool(in.byte() & 1));
    case 3:
        return QVariant::fromValue<qint64>(qint64(in.word()));
    case 4:
        return QVariant::fromValue<qint64>(qint64(std::int8_t(in.byte())));
    case 5: {
        const std::uint64_t bits = in.word();
        double d;
        // Copying raw bits lets NaN, infinities and negative zero through.
        std::memcpy(&d, &bits, sizeof d);
        return QVariant(d);
    }
    case 6:
        return QVariant(double(std::int16_t(in.byte() << 8 | in.byte())) / 4);
    case 7:
        return QVariant(in.byte() & 1 ? texts().at(in.byte() % texts().size()) : in.text());
    case 8:
        return QVariant(in.text().toUtf8());
    case 9:
        return QVariant::fromValue(Timestamp::fromMicroseconds(qint64(in.word())));
    case 10: {
        // Within ±10000 years: the range where date-times are meaningful at all.
        const qint64 span = Q_INT64_C(315537897600000);
        const qint64 millis = qint64(in.word() % std::uint64_t(2 * span)) - span;
        return QVariant(QDateTime::fromMSecsSinceEpoch(millis, QTimeZone::utc()));
    }
    case 11: {
        // Stops the recursion: at this depth a list or map becomes an invalid variant.
        if (depth >= 4)
            return QVariant();
        QVariantList list;
        const int length = in.byte() % 6;
        for (int i = 0; i < length; ++i)
            list.append(value(in, depth + 1));
        return list;
    }
    default:
        if (depth >= 4)
            return QVariant();
        return map(in, depth + 1, 10);
    }
}

// Reads a count of 0 to maxEntries, then a key and value for each. A repeated key replaces the
// earlier value, so the result can hold fewer entries than the count.
QVariantMap map(ByteSource& in, int depth, int maxEntries)
{
    QVariantMap out;
    const int entries = in.byte() % (maxEntries + 1);
    for (int i = 0; i < entries; ++i) {
        const std::uint8_t pick = in.byte();
        // Seven picks in eight give a known name: byte 56 modulo the 54 names is 2, total. The
        // rest give free text.
        const QString key = pick < 224 ? fieldNames().at(pick % fieldNames().size()) : in.text();
        const Hint hint = hintFor(key);
        // One hinted key in eight still gets a value of any kind, to reach the readers' type
        // checks. Once the input is used up, the zeros select billNumber, skip its hint and store
        // an invalid variant.
        out.insert(key, hint != Hint::None && in.byte() % 8 != 0 ? hinted(in, hint, depth) : value(in, depth));
    }
    return out;
}
}

// Empty input gives an empty map, since the entry count then reads as 0. The top level holds at
// most 40 entries, nested maps 10.
QVariantMap documentFromBytes(const std::uint8_t* data, std::size_t size)
{
    ByteSource in(data, size);
    return map(in, 0, 40);
}
