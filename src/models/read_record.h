#pragma once
#include "core/data/db/snapshots.h"
#include "core/utils/clock.h"
#include "models/read_result.h"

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
