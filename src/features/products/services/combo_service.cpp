#include "features/products/services/combo_service.h"

#include "core/data/active_store_manager.h"
#include "core/data/app_database.h"
#include "core/data/db/database_error.h"
#include "core/providers/stream_values.h"
#include "models/read_record.h"

CollectionReference ComboService::combos() const
{
    const QString basePath = m_activeStore.basePath();
    if (basePath.isEmpty())
        throw DatabaseError(DatabaseError::Kind::State, QStringLiteral("No active store selected."));
    return m_database.database().collection(basePath + QStringLiteral("/combos"));
}

SnapshotStream<QList<ComboModel>> ComboService::availableCombosStream() const
{
    const Clock& clock = m_clock;
    const Query query = combos().where(FieldPath(QStringLiteral("isAvailable")), FilterOperator::IsEqualTo, true);
    return mapStream<QList<ComboModel>>(query.snapshots(),
                                        [&clock](const QuerySnapshot& snapshot) { return readRecords<ComboModel>(snapshot, clock); });
}
