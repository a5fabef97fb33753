#pragma once
#include "core/data/db/database_error.h"

#include <QObject>
#include <QStringList>

// A queued write the store of record refused: the client has taken it out of its cache again
// and restored the store's version of the documents it touched.
struct WriteRejection
{
    QString writeId;
    QStringList paths;
    DatabaseError::Kind kind = DatabaseError::Kind::Internal;
    QString message;
};

Q_DECLARE_METATYPE(WriteRejection)

// What an engine with a store of record reports about its queued writes, for the sync layer to
// show. Signals are emitted on the engine's thread.
class DatabaseSyncEvents : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

signals:
    void writeAcknowledged(const QString& writeId);
    void writeRejected(const WriteRejection& rejection);
    // The number of writes still waiting for the store of record.
    void pendingWritesChanged(int count);
    // Whether the link to the store of record answered the last call.
    void onlineChanged(bool online);
    // The cache file could not be opened and was moved to `setAsidePath`; the writes it still
    // queued were not sent.
    void cacheSetAside(const QString& setAsidePath);
};
