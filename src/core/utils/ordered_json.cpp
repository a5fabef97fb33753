#include "core/utils/ordered_json.h"

#include "core/utils/csv.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <cmath>

namespace OrderedJson {

namespace {

QString quoted(const QString& text)
{
    // The string's JSON form, escapes included, from a one-element array.
    const QByteArray array = QJsonDocument(QJsonArray{QJsonValue(text)}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

QString number(double value)
{
    // JSON has no infinity or not-a-number.
    return std::isfinite(value) ? Csv::number(value) : QStringLiteral("null");
}

void write(QString& out, const QVariant& value, int depth);

// Writes count items between the brackets, one per line, each by writeItem(index).
template <typename WriteItem>
void writeItems(QString& out, qsizetype count, int depth, QChar open, QChar close, WriteItem writeItem)
{
    out += open;
    if (count == 0) {
        out += close;
        return;
    }
    const QString inner(2 * (depth + 1), QLatin1Char(' '));
    out += QLatin1Char('\n');
    for (qsizetype index = 0; index < count; ++index) {
        out += inner;
        writeItem(index);
        out += index + 1 < count ? QStringLiteral(",\n") : QStringLiteral("\n");
    }
    out += QString(2 * depth, QLatin1Char(' ')) + close;
}

void writeMembers(QString& out, const Object& members, int depth)
{
    writeItems(out, members.size(), depth, QLatin1Char('{'), QLatin1Char('}'), [&](qsizetype index) {
        out += quoted(members[index].first) + QStringLiteral(": ");
        write(out, members[index].second, depth + 1);
    });
}

void writeList(QString& out, const QVariantList& list, int depth)
{
    writeItems(out, list.size(), depth, QLatin1Char('['), QLatin1Char(']'),
               [&](qsizetype index) { write(out, list[index], depth + 1); });
}

void write(QString& out, const QVariant& value, int depth)
{
    if (value.metaType() == QMetaType::fromType<Object>()) {
        writeMembers(out, value.value<Object>(), depth);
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
    case QMetaType::QVariantList:
        writeList(out, value.toList(), depth);
        return;
    default:
        if (value.isNull())
            out += QStringLiteral("null");
        else
            out += quoted(value.toString());
    }
}

}

QString encode(const QVariant& value)
{
    QString out;
    write(out, value, 0);
    return out;
}

}
