#pragma once
#include "core/data/db/database_error.h"
#include "core/data/db/snapshots.h"

#include <QDebug>
#include <QList>
#include <QMap>

// The records of a query snapshot, read by `read` (document snapshot in, ReadResult out).
// A one-off read fails on the first document it cannot read, so a total is never quietly
// short; a stream cannot carry an error and leaves such a document out with a debug line.
enum class UnreadableDocument { Fail, Skip };

template <typename T, typename Read>
QList<T> recordsOf(const QList<DocumentSnapshot>& documents, Read read, UnreadableDocument unreadable)
{
    QList<T> records;
    records.reserve(documents.size());
    for (const DocumentSnapshot& document : documents) {
        auto result = read(document);
        if (result.ok()) {
            records.append(result.take());
            continue;
        }
        const QString problem = document.reference().path() + QStringLiteral(": ") + result.error();
        if (unreadable == UnreadableDocument::Fail)
            throw DatabaseError(DatabaseError::Kind::Internal, QStringLiteral("Unreadable record ") + problem);
        qDebug().noquote() << "⚠️ Skipping unreadable record " + problem;
    }
    return records;
}

template <typename T, typename Read>
QList<T> recordsOf(const QuerySnapshot& snapshot, Read read, UnreadableDocument unreadable)
{
    return recordsOf<T>(snapshot.docs(), std::move(read), unreadable);
}

// The ids of the snapshot's documents that carry unsent local writes, each mapped to true.
inline QMap<QString, bool> pendingWritesOf(const QuerySnapshot& snapshot)
{
    QMap<QString, bool> pending;
    for (const DocumentSnapshot& document : snapshot.docs())
        if (document.metadata().hasPendingWrites)
            pending.insert(document.id(), true);
    return pending;
}
