/*
 * Boxes lists item by item into QVariantList and files each written field under its key.
 */
#include "domain/records/document_writer.h"

QVariant DocumentWriter::value(const QStringList& v)
{
    QVariantList list;
    list.reserve(v.size());
    for (const QString& s : v)
        list.append(s);
    return list;
}

QVariant DocumentWriter::value(const QList<qint64>& v)
{
    QVariantList list;
    list.reserve(v.size());
    for (qint64 i : v)
        list.append(QVariant::fromValue<qint64>(i));
    return list;
}

void DocumentWriter::put(const QString& key, QVariant v)
{
    // A key written twice keeps its first place in the order but takes the later value.
    if (!m_map.contains(key))
        m_keys.append(key);
    m_map.insert(key, std::move(v));
}
