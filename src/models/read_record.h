#pragma once
#include "core/data/db/database_error.h"
#include "core/data/db/snapshots.h"
#include "core/utils/clock.h"
#include "domain/records/read_result.h"

// A stored document read as a record, its id becoming the record's id (ledger entries keep
// none). A missing document cannot be read.
template <typename Record>
ReadResult<Record> readRecord(const DocumentSnapshot& snapshot, const Clock& clock = Clock::system())
{
    const std::optional<QVariantMap> data = snapshot.data();
    if (!data) {
        return ReadResult<Record>::failure(
            QStringLiteral("Type error: document %1 does not exist").arg(snapshot.reference().path()));
    }
    if constexpr (requires { Record::fromFirestore(*data, clock); })
        return Record::fromFirestore(*data, clock);
    else
        return Record::fromFirestore(snapshot.id(), *data, clock);
}

// Every document of a query's answer as a record, in the answer's order; one that cannot be
// read fails the whole list.
template <typename Record>
QList<Record> readRecords(const QuerySnapshot& snapshot, const Clock& clock = Clock::system())
{
    QList<Record> records;
    records.reserve(snapshot.size());
    for (const DocumentSnapshot& document : snapshot.docs()) {
        ReadResult<Record> record = readRecord<Record>(document, clock);
        if (!record)
            throw DatabaseError(DatabaseError::Kind::Internal, record.error());
        records.append(record.take());
    }
    return records;
}
