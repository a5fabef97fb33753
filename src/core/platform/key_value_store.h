#pragma once
#include <QCoroTask>
#include <QObject>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <optional>

// The device's local key-value store. Each value keeps its kind: text, integer (qint64), real
// (double), boolean or list of texts; reading gives back the kind that was written. Values
// live in memory once opened; every change is written through before its task completes.
// The host provides the file-backed store; tests use an in-memory one.
class KeyValueStore : public QObject
{
    Q_OBJECT
public:
    explicit KeyValueStore(QObject* parent = nullptr) : QObject(parent) {}

    // Reads what the device holds; later calls do nothing. Before it, the store holds nothing.
    QCoro::Task<> open();
    bool isOpen() const { return m_open; }

    QStringList keys() const { return m_values.keys(); }
    bool contains(const QString& key) const { return m_values.contains(key); }
    // An invalid QVariant when the key is absent.
    QVariant value(const QString& key) const { return m_values.value(key); }

    // Nothing when the key is absent or holds another kind.
    std::optional<QString> string(const QString& key) const;
    std::optional<qint64> integer(const QString& key) const;
    std::optional<double> real(const QString& key) const;
    std::optional<bool> boolean(const QString& key) const;
    std::optional<QStringList> stringList(const QString& key) const;

    // Any other kind throws std::invalid_argument; smaller integer types count as integers.
    // Changes open the store first, so they never replace values not read yet.
    QCoro::Task<> setValue(const QString& key, const QVariant& value);
    QCoro::Task<> setString(const QString& key, const QString& value) { return setValue(key, value); }
    QCoro::Task<> setInteger(const QString& key, qint64 value) { return setValue(key, value); }
    QCoro::Task<> setReal(const QString& key, double value) { return setValue(key, value); }
    QCoro::Task<> setBoolean(const QString& key, bool value) { return setValue(key, value); }
    QCoro::Task<> setStringList(const QString& key, const QStringList& value) { return setValue(key, value); }
    QCoro::Task<> remove(const QString& key);
    // Removes every key given in one write; nothing is written when none was there.
    QCoro::Task<> remove(const QStringList& keys);

    // The value in the kind the store keeps, or an invalid QVariant when it cannot be kept.
    static QVariant storable(const QVariant& value);

protected:
    virtual QCoro::Task<QVariantMap> readAll() = 0;
    // Throws when the values could not be written.
    virtual QCoro::Task<> writeAll(const QVariantMap& values) = 0;

private:
    bool m_open = false;
    QVariantMap m_values;
};
