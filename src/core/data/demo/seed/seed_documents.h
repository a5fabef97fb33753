#pragma once
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

// The demo restaurant's data set: documents by path, kept in the order they were generated
// (the order in which the demo database receives them). A path is found again in constant
// time, so later steps can change a document in place without moving it.
class SeedDocuments
{
public:
    // Stores the document under the path; an existing path keeps its place and takes the new
    // contents.
    void put(const QString& path, QVariantMap document);

    QVariantMap* find(const QString& path);
    const QVariantMap* find(const QString& path) const;
    bool contains(const QString& path) const { return m_index.contains(path); }

    qsizetype size() const { return m_paths.size(); }
    const QStringList& paths() const { return m_paths; }
    const QList<QVariantMap>& documents() const { return m_documents; }


private:
    QStringList m_paths;
    QList<QVariantMap> m_documents;
    QHash<QString, qsizetype> m_index;
};
