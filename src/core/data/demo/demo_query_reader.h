#pragma once
#include "core/data/db/query_definition.h"

#include <QList>
#include <QString>
#include <QVariantMap>

// One document a query read considers: its path and its data.
struct DemoCandidate
{
    QString path;
    QVariantMap data;
};

// The read rules of a demo query over candidate documents: conditions, documents without an
// ordered field dropped, orderings with ties by id, the cursor, the limit. Throws DatabaseError
// when it meets values that have no order against each other.
class DemoQueryReader
{
public:
    explicit DemoQueryReader(const QuerySpec& spec) : m_spec(spec) {}

    // Whether a document path belongs to the query's collection (or group).
    bool contains(const QString& documentPath) const;
    bool matches(const DemoCandidate& candidate) const;
    QList<DemoCandidate> read(QList<DemoCandidate> candidates) const;

private:
    const QuerySpec& m_spec;
};
