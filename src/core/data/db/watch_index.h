/*
 * Routes a set of changed document paths to the ids of the listeners registered for them. A caller
 * gets a scope and key from keyOf, registers its id with add and passes the same pair to remove,
 * since an id is looked for under that key alone. affectedBy tries each path as a document, then
 * its parent collection, then that collection's last segment.
 */
#pragma once
#include "core/data/db/document_reference.h"
#include "core/data/db/query_definition.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <set>
#include <utility>

// Which live listeners a change of documents concerns: document listeners by path, query
// listeners by collection path, group listeners by collection id. Ids in ascending order.
class WatchIndex
{
public:
    enum class Scope { Document, Collection, Group };

    // Where a listener of this document or query is kept.
    static std::pair<Scope, QString> keyOf(const QuerySpec& spec, const DocumentReference& reference, bool document)
    {
        if (document)
            return {Scope::Document, reference.path()};
        return {spec.group ? Scope::Group : Scope::Collection, spec.path};
    }

    void add(quint64 id, Scope scope, const QString& key) { indexOf(scope)[key].insert(id); }
    void remove(quint64 id, Scope scope, const QString& key)
    {
        QHash<QString, QSet<quint64>>& index = indexOf(scope);
        const auto entry = index.find(key);
        if (entry == index.end())
            return;
        // The key goes with its last listener, so no empty sets pile up for paths once listened
        // to.
        entry->remove(id);
        if (entry->isEmpty())
            index.erase(entry);
    }
    void clear()
    {
        m_documents.clear();
        m_collections.clear();
        m_groups.clear();
    }

    std::set<quint64> affectedBy(const QSet<QString>& changedPaths) const
    {
        std::set<quint64> affected;
        const auto collect = [&affected](const QHash<QString, QSet<quint64>>& index, const QString& key) {
            const auto it = index.constFind(key);
            if (it != index.constEnd())
                affected.insert(it->cbegin(), it->cend());
        };
        // Changed siblings share one lookup: "users/a" and "users/b" both give "users".
        QSet<QString> collections;
        for (const QString& path : changedPaths) {
            collect(m_documents, path);
            collections.insert(path.left(path.lastIndexOf(QLatin1Char('/'))));
        }
        for (const QString& collectionPath : collections) {
            collect(m_collections, collectionPath);
            // For "users/a/posts" the group key is "posts". Without a slash lastIndexOf gives -1,
            // so mid(0) keeps the whole path and "users" is its own group key.
            collect(m_groups, collectionPath.mid(collectionPath.lastIndexOf(QLatin1Char('/')) + 1));
        }
        return affected;
    }

private:
    QHash<QString, QSet<quint64>>& indexOf(Scope scope)
    {
        return scope == Scope::Document ? m_documents : scope == Scope::Collection ? m_collections : m_groups;
    }

    QHash<QString, QSet<quint64>> m_documents;
    QHash<QString, QSet<quint64>> m_collections;
    QHash<QString, QSet<quint64>> m_groups;
};
