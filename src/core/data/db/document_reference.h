#pragma once
#include "core/data/db/query_definition.h"
#include "core/data/db/snapshot_stream.h"
#include "core/data/db/write_operation.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QVariantMap>
#include <memory>

class CollectionReference;
class Database;
class DatabaseEngine;
class DocumentSnapshot;

// A document's place: its database and its slash-separated path. It holds no data; reads and
// writes go to the engine.
class DocumentReference
{
public:
    DocumentReference() = default;
    // Made by the database after the engine has checked the path.
    DocumentReference(std::shared_ptr<DatabaseEngine> engine, QString path);

    bool isValid() const { return m_engine != nullptr; }
    QString id() const;
    QString path() const { return m_path; }
    CollectionReference parent() const;
    Database database() const;
    const std::shared_ptr<DatabaseEngine>& engine() const { return m_engine; }

    CollectionReference collection(const QString& name) const;

    QCoro::Task<DocumentSnapshot> get(Source source = Source::Default) const;
    // Each completes when the engine has applied (acknowledged) the write.
    QCoro::Task<> set(const QVariantMap& data, SetOptions options = {}) const;
    QCoro::Task<> update(const QVariantMap& data) const;
    QCoro::Task<> updateFields(const FieldUpdates& data) const;
    QCoro::Task<> remove() const;

    SnapshotStream<DocumentSnapshot> snapshots(bool includeMetadataChanges = false) const;

    friend bool operator==(const DocumentReference& a, const DocumentReference& b)
    {
        return a.m_engine == b.m_engine && a.m_path == b.m_path;
    }

private:
    std::shared_ptr<DatabaseEngine> m_engine;
    QString m_path;
};
