#include "core/platform/key_value_store.h"

#include <limits>
#include <stdexcept>

namespace {
template <typename T>
std::optional<T> ofKind(const QVariant& value)
{
    if (value.metaType() == QMetaType::fromType<T>())
        return value.value<T>();
    return std::nullopt;
}
}

QCoro::Task<> KeyValueStore::open()
{
    if (m_open)
        co_return;
    QVariantMap stored = co_await readAll();
    if (m_open)   // a second open() that overlapped this one finished first
        co_return;
    for (auto it = stored.cbegin(); it != stored.cend(); ++it) {
        const QVariant kept = storable(it.value());
        if (kept.isValid())
            m_values.insert(it.key(), kept);
    }
    m_open = true;
}

std::optional<QString> KeyValueStore::string(const QString& key) const { return ofKind<QString>(value(key)); }
std::optional<qint64> KeyValueStore::integer(const QString& key) const { return ofKind<qint64>(value(key)); }
std::optional<double> KeyValueStore::real(const QString& key) const { return ofKind<double>(value(key)); }
std::optional<bool> KeyValueStore::boolean(const QString& key) const { return ofKind<bool>(value(key)); }
std::optional<QStringList> KeyValueStore::stringList(const QString& key) const { return ofKind<QStringList>(value(key)); }

QVariant KeyValueStore::storable(const QVariant& value)
{
    switch (value.metaType().id()) {
    case QMetaType::QString:
    case QMetaType::Double:
    case QMetaType::Bool:
    case QMetaType::QStringList:
        return value;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return QVariant::fromValue<qint64>(value.toLongLong());
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        if (value.toULongLong() <= quint64(std::numeric_limits<qint64>::max()))
            return QVariant::fromValue<qint64>(value.toLongLong());
        return {};
    case QMetaType::Float:
        return QVariant(value.toDouble());
    case QMetaType::QVariantList: {
        QStringList texts;
        for (const QVariant& element : value.toList()) {
            if (element.metaType() != QMetaType::fromType<QString>())
                return {};
            texts << element.toString();
        }
        return texts;
    }
    default:
        return {};
    }
}

QCoro::Task<> KeyValueStore::setValue(const QString& key, const QVariant& value)
{
    const QVariant kept = storable(value);
    if (!kept.isValid())
        throw std::invalid_argument(
            QStringLiteral("Cannot keep a value of type %1 under \"%2\"")
                .arg(QString::fromLatin1(value.metaType().name()), key)
                .toStdString());
    // Writing before the stored values are in would overwrite them with this one key.
    co_await open();
    m_values.insert(key, kept);
    co_await writeAll(QVariantMap(m_values));
}

QCoro::Task<> KeyValueStore::remove(const QString& key)
{
    co_await open();
    if (m_values.remove(key) == 0)
        co_return;
    co_await writeAll(QVariantMap(m_values));
}

QCoro::Task<> KeyValueStore::remove(const QStringList& keys)
{
    co_await open();
    qsizetype removed = 0;
    for (const QString& key : keys)
        removed += m_values.remove(key);
    if (removed == 0)
        co_return;
    co_await writeAll(QVariantMap(m_values));
}
