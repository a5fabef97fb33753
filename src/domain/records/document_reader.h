#pragma once
#include "core/data/db/timestamp.h"
#include "core/utils/clock.h"
#include "domain/records/enum_traits.h"
#include "domain/records/read_result.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>
#include <utility>

// Reads the fields of a stored document leniently about absence and strictly about kind: a
// missing or null key gives the field's default, a present value of another kind fails the
// whole read with a type error naming the field. Nothing is coerced, except that real fields
// take integers and the few truncating reads take any number.
//
// The first error wins; after it every read returns its default, and finish() turns the
// record into a failure.
class DocumentReader
{
public:
    explicit DocumentReader(QVariantMap data, const Clock& clock = Clock::system(), QString path = {});

    // Reads a whole map with `read` and gives the record or the first error.
    template <typename Read>
    static auto readMap(const QVariantMap& map, Read read, const Clock& clock = Clock::system())
        -> ReadResult<decltype(read(std::declval<DocumentReader&>()))>
    {
        DocumentReader reader(map, clock);
        auto value = read(reader);
        return reader.finish(std::move(value));
    }

    // A document whose data is not a map cannot be read.
    static std::optional<QVariantMap> requireMap(const QVariant& data, QString* error);

    QString text(const QString& key, const QString& missing = {});
    std::optional<QString> optionalText(const QString& key);

    double real(const QString& key, double missing = 0);
    std::optional<double> optionalReal(const QString& key);

    qint64 integer(const QString& key, qint64 missing);
    std::optional<qint64> optionalInteger(const QString& key);
    // Any number, truncated toward zero.
    qint64 truncatedInteger(const QString& key, qint64 missing);

    bool boolean(const QString& key, bool missing);
    std::optional<bool> optionalBoolean(const QString& key);

    // A missing creation or event time is the moment of reading.
    Timestamp timestamp(const QString& key);
    std::optional<Timestamp> optionalTimestamp(const QString& key);
    // An integer of milliseconds since the epoch.
    std::optional<Timestamp> optionalMilliseconds(const QString& key);

    // Stored name read by exact match; a missing key gives `missing`, unrecognised text the
    // enum's own fallback.
    template <typename E>
    E enumeration(const QString& key, E missing)
    {
        const std::optional<QString> name = optionalText(key);
        return name ? enumFromString<E>(*name) : missing;
    }

    // Like enumeration, but a stored value of another kind reads as `missing` instead of
    // failing the read.
    template <typename E>
    E lenientEnumeration(const QString& key, E missing)
    {
        const std::optional<QVariant> value = present(key);
        if (!value || value->metaType() != QMetaType::fromType<QString>())
            return missing;
        return enumFromString<E>(value->toString());
    }

    QStringList textList(const QString& key);
    std::optional<QStringList> optionalTextList(const QString& key);
    // Elements may be any numbers, each truncated toward zero.
    std::optional<QList<qint64>> optionalTruncatedIntegerList(const QString& key);

    std::optional<QVariantMap> optionalMap(const QString& key);

    // A list of maps, each read by `read` with a reader of its own; an element's failure
    // fails this read with the element's path ("items[2].quantity").
    template <typename Read>
    auto records(const QString& key, Read read) -> QList<decltype(read(std::declval<DocumentReader&>()))>
    {
        return optionalRecords(key, read).value_or(QList<decltype(read(std::declval<DocumentReader&>()))>());
    }

    template <typename Read>
    auto optionalRecords(const QString& key, Read read)
        -> std::optional<QList<decltype(read(std::declval<DocumentReader&>()))>>
    {
        using T = decltype(read(std::declval<DocumentReader&>()));
        const std::optional<QVariantList> list = optionalList(key);
        if (!list)
            return std::nullopt;
        QList<T> out;
        out.reserve(list->size());
        for (qsizetype i = 0; i < list->size() && ok(); ++i) {
            const QString elementPath = fieldPath(key) + QStringLiteral("[%1]").arg(i);
            const QVariant& element = list->at(i);
            if (!isMap(element)) {
                failKind(elementPath, "a map", element);
                break;
            }
            DocumentReader child(element.toMap(), m_clock, elementPath);
            T value = read(child);
            if (!child.ok()) {
                fail(child.error());
                break;
            }
            out.append(std::move(value));
        }
        if (!ok())
            return std::nullopt;
        return out;
    }

    bool ok() const { return m_error.isEmpty(); }
    const QString& error() const { return m_error; }
    const Clock& clock() const { return m_clock; }

    template <typename T>
    ReadResult<T> finish(T value) const
    {
        if (!ok())
            return ReadResult<T>::failure(m_error);
        return ReadResult<T>(std::move(value));
    }

    // Names a value's kind the way type errors do ("an integer", "text", ...).
    static QString kindName(const QVariant& value);

private:
    // The value under key, or nothing when it is missing, null or the read already failed.
    std::optional<QVariant> present(const QString& key) const;
    std::optional<QVariantList> optionalList(const QString& key);
    static bool isMap(const QVariant& value);
    QString fieldPath(const QString& key) const;
    void failKind(const QString& path, const char* expected, const QVariant& found);
    void fail(const QString& message);

    QVariantMap m_data;
    const Clock& m_clock;
    QString m_path;
    QString m_error;
};
