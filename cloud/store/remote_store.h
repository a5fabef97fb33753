#pragma once
#include "core/data/db/query_definition.h"
#include "core/data/db/timestamp.h"
#include "core/data/db/write_operation.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <optional>

// A document as the store of record holds it. The version is the sequence number of the
// commit that last wrote it.
struct StoredDocument
{
    QString path;
    QVariantMap data;
    qint64 version = 0;
    Timestamp updateTime;
};

// One document a commit changed: its data as the store encoded it (DocumentCodec), none when
// it was deleted.
struct StoreChange
{
    QString path;
    std::optional<QByteArray> data;
    qint64 version = 0;
};

// What a transaction read: the commit fails with Aborted unless the document is still at this
// version (0: it must still be missing).
struct CommitPrecondition
{
    QString path;
    qint64 version = 0;
};

// Writes applied together or not at all. A commit with an id is applied once: sending it again
// (after a lost acknowledgement) answers with the first result and changes nothing.
struct CommitRequest
{
    QString id;
    QList<WriteOperation> writes;
    QList<CommitPrecondition> preconditions;
    // For each write, when not empty: the document a whole set without field transforms makes,
    // as DocumentCodec encodes it, so that the store stores it without encoding it again; that
    // write's data may then be left empty.
    QList<QByteArray> documents = {};
};

struct CommitResult
{
    qint64 sequence = 0;
    Timestamp commitTime;   // the server time of its server timestamps
    bool alreadyApplied = false;
};

// The store of record as the cloud database client sees it: the embedded store here, a hosted
// one over the network later. Writes carry field transforms in the cloud form
// (CloudFieldValue); each call fails with DatabaseError.
class RemoteStore
{
public:
    using ChangeListener = std::function<void(const QList<StoreChange>&)>;

    virtual ~RemoteStore() = default;

    virtual QCoro::Task<std::optional<StoredDocument>> getDocument(QString path) = 0;
    virtual QCoro::Task<QList<StoredDocument>> runQuery(QuerySpec spec) = 0;
    virtual QCoro::Task<qint64> count(QuerySpec spec) = 0;
    virtual QCoro::Task<CommitResult> commit(CommitRequest request) = 0;

    // Called after every commit that changed documents, with what it changed.
    virtual quint64 addChangeListener(ChangeListener listener) = 0;
    virtual void removeChangeListener(quint64 id) = 0;
};

// The change listeners of a store, called at once on the notifying thread.
class StoreChangeListeners
{
public:
    quint64 add(RemoteStore::ChangeListener listener)
    {
        const quint64 id = ++m_nextListener;
        m_listeners.insert(id, std::move(listener));
        return id;
    }
    void remove(quint64 id) { m_listeners.remove(id); }
    void notify(const QList<StoreChange>& changes) const
    {
        // A listener may remove itself or others while it runs.
        const QHash<quint64, RemoteStore::ChangeListener> listeners = m_listeners;
        for (auto it = listeners.constBegin(); it != listeners.constEnd(); ++it) {
            if (m_listeners.contains(it.key()))
                it.value()(changes);
        }
    }

private:
    QHash<quint64, RemoteStore::ChangeListener> m_listeners;
    quint64 m_nextListener = 0;
};
