#pragma once
#include "core/data/db/timestamp.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

// Builds the document form of a record with the value kinds the databases keep apart:
// integers as qint64, reals as double, times as Timestamp, absent values as null. The keys
// are also remembered in the order they were written, which QVariantMap does not keep.
class DocumentWriter
{
public:
    static QVariant null() { return QVariant::fromValue(nullptr); }

    static QVariant value(const QString& v) { return QVariant(v); }
    static QVariant value(const char* v) { return QVariant(QString::fromUtf8(v)); }
    static QVariant value(qint64 v) { return QVariant::fromValue<qint64>(v); }
    static QVariant value(int v) { return QVariant::fromValue<qint64>(v); }
    static QVariant value(double v) { return QVariant(v); }
    static QVariant value(bool v) { return QVariant(v); }
    static QVariant value(const Timestamp& v) { return QVariant::fromValue(v); }
    static QVariant value(const QStringList& v);
    static QVariant value(const QList<qint64>& v);
    static QVariant value(const QVariantList& v) { return QVariant(v); }
    static QVariant value(const QVariantMap& v) { return QVariant(v); }
    static QVariant value(const QVariant& v) { return v; }

    // A list of records, each in its own map form.
    template <typename T>
    static QVariantList maps(const QList<T>& records)
    {
        QVariantList list;
        list.reserve(records.size());
        for (const T& record : records)
            list.append(record.toMap());
        return list;
    }

    template <typename T>
    static QVariant value(const std::optional<T>& v)
    {
        return v ? value(*v) : null();
    }

    // Always written.
    template <typename T>
    DocumentWriter& set(const QString& key, const T& v)
    {
        put(key, value(v));
        return *this;
    }

    // Written only when the optional holds a value.
    template <typename T>
    DocumentWriter& setIfPresent(const QString& key, const std::optional<T>& v)
    {
        if (v)
            put(key, value(*v));
        return *this;
    }

    // Written only when above zero: zero, negative and not-a-number stay out.
    DocumentWriter& setIfPositive(const QString& key, double v)
    {
        if (v > 0)
            put(key, value(v));
        return *this;
    }

    DocumentWriter& setIfPositive(const QString& key, qint64 v)
    {
        if (v > 0)
            put(key, value(v));
        return *this;
    }

    const QVariantMap& map() const { return m_map; }
    const QStringList& keys() const { return m_keys; }

private:
    void put(const QString& key, QVariant v);

    QVariantMap m_map;
    QStringList m_keys;
};
