/*
 * Turns a map of settings into one CBOR map on disk and back. toCbor and fromCbor are a matched
 * pair: strings, 64-bit integers, doubles, booleans and string lists come back with the type they
 * had, and a new kind has to be added to both. A write replaces the whole file, so the caller
 * passes the complete set of values, not just the changed ones.
 */
#include "file_key_value_store.h"

#include <QCborArray>
#include <QCborMap>
#include <QCborValue>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <stdexcept>

namespace {

QCborValue toCbor(const QVariant& value)
{
    switch (value.metaType().id()) {
    case QMetaType::QString:
        return QCborValue(value.toString());
    case QMetaType::LongLong:
        return QCborValue(value.toLongLong());
    case QMetaType::Double:
        return QCborValue(value.toDouble());
    case QMetaType::Bool:
        return QCborValue(value.toBool());
    case QMetaType::QStringList:
        return QCborArray::fromStringList(value.toStringList());
    // Other types, a plain int included, become Undefined, which fromCbor turns into an invalid
    // QVariant, so readAll drops the key.
    default:
        return QCborValue(QCborValue::Undefined);
    }
}

// Only the kinds the store writes are read back; anything else in the file is left out.
QVariant fromCbor(const QCborValue& value)
{
    switch (value.type()) {
    case QCborValue::String:
        return value.toString();
    case QCborValue::Integer:
        return QVariant::fromValue<qint64>(value.toInteger());
    case QCborValue::Double:
        return value.toDouble();
    case QCborValue::True:
    case QCborValue::False:
        return value.toBool();
    case QCborValue::Array: {
        QStringList texts;
        for (const QCborValue& element : value.toArray()) {
            // One element that is not text discards the whole list rather than shortening it; an
            // empty array still comes back as a valid empty list.
            if (!element.isString())
                return {};
            texts << element.toString();
        }
        return texts;
    }
    default:
        return {};
    }
}

}

FileKeyValueStore::FileKeyValueStore(QString path, QObject* parent)
    : KeyValueStore(parent), m_path(std::move(path))
{
}

QString FileKeyValueStore::defaultPath()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
        .filePath(QStringLiteral("preferences.cbor"));
}

QCoro::Task<QVariantMap> FileKeyValueStore::readAll()
{
    QVariantMap values;
    QFile file(m_path);
    if (!file.exists())
        co_return values;
    // Throws instead of returning an empty map, because a caller taking that for an empty store
    // could then overwrite the settings still on disk.
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(QStringLiteral("Could not read %1: %2")
                                     .arg(m_path, file.errorString()).toStdString());
    QCborParserError error;
    const QCborValue root = QCborValue::fromCbor(file.readAll(), &error);
    // Closed before the rename below, which Windows refuses for a file still open.
    file.close();
    if (error.error != QCborError::NoError || !root.isMap()) {
        const QString aside = m_path + QStringLiteral(".unreadable-")
                              + QString::number(QDateTime::currentMSecsSinceEpoch());
        QFile::rename(m_path, aside);
        qWarning().noquote() << "⚠️ Local settings file could not be read; kept as" << aside;
        co_return values;
    }
    const QCborMap map = root.toMap();
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        const QVariant value = fromCbor(it.value());
        if (it.key().isString() && value.isValid())
            values.insert(it.key().toString(), value);
    }
    co_return values;
}

QCoro::Task<> FileKeyValueStore::writeAll(const QVariantMap& values)
{
    QCborMap map;
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        map.insert(it.key(), toCbor(it.value()));

    QDir().mkpath(QFileInfo(m_path).absolutePath());
    QSaveFile file(m_path);
    // The checks stop at the first failure; without a successful commit QSaveFile drops its
    // temporary file and the old settings stay.
    if (!file.open(QIODevice::WriteOnly) || file.write(QCborValue(map).toCbor()) < 0 || !file.commit())
        throw std::runtime_error(QStringLiteral("Could not save %1: %2")
                                     .arg(m_path, file.errorString()).toStdString());
    co_return;
}
