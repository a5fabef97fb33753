#pragma once
#include <QMetaType>
#include <QString>
#include <QStringList>

// A reference to a field: nested field names, or the marker that stands for the document's id.
// Text converts by splitting at "." ("a.b" is field b inside map a); the components form keeps
// names that contain dots.
class FieldPath
{
public:
    FieldPath() = default;
    FieldPath(const QString& dotted);   // NOLINT: texts are field references everywhere
    FieldPath(const char* dotted);      // NOLINT
    explicit FieldPath(QStringList components);

    // The document's id (its last path segment) in conditions and orderings.
    static FieldPath documentId();

    bool isDocumentId() const { return m_documentId; }
    const QStringList& components() const { return m_components; }
    // The components joined with ".", as an update key.
    QString toDotted() const;

    friend bool operator==(const FieldPath&, const FieldPath&) = default;

private:
    QStringList m_components;
    bool m_documentId = false;
};

Q_DECLARE_METATYPE(FieldPath)
