/*
 * Builds field paths from dotted text or from ready components.
 */
#include "core/data/db/field_path.h"

FieldPath::FieldPath(const QString& dotted) : m_components(dotted.split(QLatin1Char('.'))) {}

FieldPath::FieldPath(const char* dotted) : FieldPath(QString::fromUtf8(dotted)) {}

FieldPath::FieldPath(QStringList components) : m_components(std::move(components)) {}

FieldPath FieldPath::documentId()
{
    FieldPath path(QStringList{QStringLiteral("__name__")});
    // Equality compares this flag too, so an ordinary field named "__name__" is not the id marker.
    path.m_documentId = true;
    return path;
}

QString FieldPath::toDotted() const
{
    return m_components.join(QLatin1Char('.'));
}
