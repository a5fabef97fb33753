#pragma once
#include "core/data/db/timestamp.h"

#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>

// How one collection's last delivered snapshot stands with the server.
struct CollectionSyncStatus
{
    Q_GADGET
    Q_PROPERTY(QString collection MEMBER collection)
    Q_PROPERTY(int totalCount MEMBER totalCount)
    Q_PROPERTY(int unsyncedCount MEMBER unsyncedCount)
    Q_PROPERTY(bool hasPendingWrites MEMBER hasPendingWrites)
public:
    QString collection;
    int totalCount = 0;        // documents in the snapshot
    int unsyncedCount = 0;     // of those, documents with writes the server has not confirmed
    bool hasPendingWrites = false;

    friend bool operator==(const CollectionSyncStatus&, const CollectionSyncStatus&) = default;
};

// A queued write the store of record refused after the device had applied it: the device has
// gone back to the server's version, so what the user entered is gone unless it is shown.
struct RejectedWrite
{
    Q_GADGET
    Q_PROPERTY(QStringList paths MEMBER paths)
    Q_PROPERTY(QString message MEMBER message)
    Q_PROPERTY(Timestamp rejectedAt MEMBER rejectedAt)
public:
    QStringList paths;         // the documents the refused write (or batch) touched
    QString message;           // the store's reason
    Timestamp rejectedAt;

    friend bool operator==(const RejectedWrite&, const RejectedWrite&) = default;
};

// The figures of every collection that has reported, in the order they first reported, and
// the refused writes still on record.
class GlobalSyncStatus
{
    Q_GADGET
    Q_PROPERTY(QVariantList collections READ qmlCollections)
    Q_PROPERTY(int totalUnsynced READ totalUnsynced)
    Q_PROPERTY(QVariantList rejectedWrites READ qmlRejectedWrites)
public:
    GlobalSyncStatus() = default;
    GlobalSyncStatus(QList<CollectionSyncStatus> collections, QList<RejectedWrite> rejectedWrites)
        : m_collections(std::move(collections)), m_rejectedWrites(std::move(rejectedWrites)) {}

    const QList<CollectionSyncStatus>& collections() const { return m_collections; }
    // The collection's figures; an empty entry when it has not reported.
    Q_INVOKABLE CollectionSyncStatus collection(const QString& name) const;
    int totalUnsynced() const;
    const QList<RejectedWrite>& rejectedWrites() const { return m_rejectedWrites; }

    QVariantList qmlCollections() const;
    QVariantList qmlRejectedWrites() const;

    friend bool operator==(const GlobalSyncStatus&, const GlobalSyncStatus&) = default;

private:
    QList<CollectionSyncStatus> m_collections;
    QList<RejectedWrite> m_rejectedWrites;
};

Q_DECLARE_METATYPE(CollectionSyncStatus)
Q_DECLARE_METATYPE(RejectedWrite)
Q_DECLARE_METATYPE(GlobalSyncStatus)
