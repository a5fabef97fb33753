#pragma once
#include <QHash>
#include <QSet>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <map>
#include <optional>

// The demo database's documents, kept by their parent collection path (and that path by its
// collection id), so a read touches only the collection it asks for.
class DemoDocumentStore
{
public:
    using Collection = std::map<QString, QVariantMap>;   // document id to data, in id order

    std::optional<QVariantMap> document(const QString& path) const;
    void put(const QString& path, QVariantMap data);
    void remove(const QString& path);
    void clear();

    // The documents directly inside the collection; nullptr when it holds none.
    const Collection* collection(const QString& collectionPath) const;
    // Every collection path whose last segment is the id.
    QList<QString> groupPaths(const QString& collectionId) const;

    qsizetype size() const { return m_size; }

private:
    QHash<QString, Collection> m_collections;
    QHash<QString, QSet<QString>> m_groups;
    qsizetype m_size = 0;
};
