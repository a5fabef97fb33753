/*
 * Keeps the documents in two parallel lists and a hash from path to list position; put() keeps the
 * three in step and find() goes through the hash.
 */
#include "core/data/demo/seed/seed_documents.h"

void SeedDocuments::put(const QString& path, QVariantMap document)
{
    const auto it = m_index.constFind(path);
    if (it != m_index.cend()) {
        m_documents[*it] = std::move(document);
        return;
    }
    m_index.insert(path, m_paths.size());
    m_paths.append(path);
    m_documents.append(std::move(document));
}

// The pointer holds only until put() adds a new path, since the append may reallocate the list.
QVariantMap* SeedDocuments::find(const QString& path)
{
    const auto it = m_index.constFind(path);
    return it == m_index.cend() ? nullptr : &m_documents[*it];
}

const QVariantMap* SeedDocuments::find(const QString& path) const
{
    const auto it = m_index.constFind(path);
    return it == m_index.cend() ? nullptr : &m_documents.at(*it);
}
