#include "features/onboarding/services/export_json.h"

#include "core/data/db/timestamp.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QLocale>
#include <cmath>

namespace ExportJson {

namespace {

QString isoText(const Timestamp& timestamp)
{
    const QDateTime local = timestamp.toDateTime();
    QString text = local.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    const qint64 micros = timestamp.microsecondsSinceEpoch() % 1000;
    if (micros != 0)
        text += QStringLiteral("%1").arg((micros + 1000) % 1000, 3, 10, QLatin1Char('0'));
    return text;
}

QString quoted(const QString& text)
{
    // The string's JSON form, escapes included, from a one-element array.
    const QByteArray array = QJsonDocument(QJsonArray{QJsonValue(text)}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

QString number(double value)
{
    if (!std::isfinite(value))
        return QStringLiteral("null");
    QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')))
        text += QStringLiteral(".0");
    return text;
}

void write(QString& out, const QVariant& value, int depth);

void writeMembers(QString& out, const Object& members, int depth)
{
    if (members.isEmpty()) {
        out += QStringLiteral("{}");
        return;
    }
    const QString inner(2 * (depth + 1), QLatin1Char(' '));
    out += QStringLiteral("{\n");
    for (qsizetype index = 0; index < members.size(); ++index) {
        out += inner + quoted(members[index].first) + QStringLiteral(": ");
        write(out, members[index].second, depth + 1);
        out += index + 1 < members.size() ? QStringLiteral(",\n") : QStringLiteral("\n");
    }
    out += QString(2 * depth, QLatin1Char(' ')) + QLatin1Char('}');
}

void write(QString& out, const QVariant& value, int depth)
{
    if (value.metaType() == QMetaType::fromType<Object>()) {
        writeMembers(out, value.value<Object>(), depth);
        return;
    }
    if (value.metaType() == QMetaType::fromType<Timestamp>()) {
        out += quoted(isoText(value.value<Timestamp>()));
        return;
    }
    switch (value.typeId()) {
    case QMetaType::UnknownType:
    case QMetaType::Nullptr:
        out += QStringLiteral("null");
        return;
    case QMetaType::Bool:
        out += value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
        return;
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        out += QString::number(value.toLongLong());
        return;
    case QMetaType::Double:
    case QMetaType::Float:
        out += number(value.toDouble());
        return;
    case QMetaType::QByteArray:
        out += quoted(QString::fromLatin1(value.toByteArray().toBase64()));
        return;
    case QMetaType::QVariantMap: {
        Object members;
        const QVariantMap map = value.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            members.append({it.key(), it.value()});
        writeMembers(out, members, depth);
        return;
    }
    case QMetaType::QVariantList: {
        const QVariantList list = value.toList();
        if (list.isEmpty()) {
            out += QStringLiteral("[]");
            return;
        }
        const QString inner(2 * (depth + 1), QLatin1Char(' '));
        out += QStringLiteral("[\n");
        for (qsizetype index = 0; index < list.size(); ++index) {
            out += inner;
            write(out, list[index], depth + 1);
            out += index + 1 < list.size() ? QStringLiteral(",\n") : QStringLiteral("\n");
        }
        out += QString(2 * depth, QLatin1Char(' ')) + QLatin1Char(']');
        return;
    }
    default:
        if (value.isNull())
            out += QStringLiteral("null");
        else
            out += quoted(value.toString());
    }
}

}

QVariant convertTimestamps(const QVariant& value)
{
    if (value.metaType() == QMetaType::fromType<Timestamp>())
        return isoText(value.value<Timestamp>());
    if (value.metaType() == QMetaType::fromType<Object>()) {
        Object members = value.value<Object>();
        for (auto& member : members)
            member.second = convertTimestamps(member.second);
        return QVariant::fromValue(members);
    }
    if (value.typeId() == QMetaType::QVariantMap) {
        QVariantMap map = value.toMap();
        for (auto it = map.begin(); it != map.end(); ++it)
            it.value() = convertTimestamps(it.value());
        return map;
    }
    if (value.typeId() == QMetaType::QVariantList) {
        QVariantList list = value.toList();
        for (QVariant& element : list)
            element = convertTimestamps(element);
        return list;
    }
    return value;
}

Object documentObject(const QString& id, const QVariantMap& fields)
{
    Object object;
    object.append({QStringLiteral("id"), fields.contains(QStringLiteral("id")) ? fields.value(QStringLiteral("id")) : QVariant(id)});
    for (auto it = fields.cbegin(); it != fields.cend(); ++it)
        if (it.key() != QStringLiteral("id"))
            object.append({it.key(), it.value()});
    return object;
}

QString encode(const QVariant& value)
{
    QString out;
    write(out, value, 0);
    return out;
}

}
