/*
 * Turns the service's one live table stream into what the tables pages read. The two stream
 * providers each take the stream through the same helper, one as it is and one narrowed to the
 * chosen floor. The floor list and the status counts are computed from the watched unfiltered
 * list, so choosing a floor changes neither of them.
 */
#include "features/tables/providers/table_providers.h"

#include "core/providers/stream_values.h"
#include "features/tables/services/table_service.h"

#include <algorithm>

namespace {
SnapshotStream<QList<TableModel>> tablesOf(ProviderRef& ref)
{
    // The results are dropped on purpose: reading them here is what ties the calling provider to
    // the demo, the store and the user.
    ref.demoGeneration();
    ref.activeStoreId();
    ref.userId();
    return ref.service<TableService>().tablesStream();
}
}

SnapshotStream<QList<TableModel>> TablesStreamProvider::build(ProviderRef ref)
{
    return tablesOf(ref);
}

QList<qint64> AvailableFloorsProvider::floorsOf(const QList<TableModel>& tables)
{
    QList<qint64> floors;
    for (const TableModel& table : tables) {
        // Floors 2, 0, 2 collect as 2, 0 and sort to 0, 2.
        if (!floors.contains(table.floor))
            floors.append(table.floor);
    }
    std::sort(floors.begin(), floors.end());
    return floors;
}

QList<qint64> AvailableFloorsProvider::build(ProviderRef ref)
{
    ref.demoGeneration();
    const TablesStreamProvider& tables = ref.watch<TablesStreamProvider>();
    if (!tables.hasValue() || tables.isLoading() || tables.hasError())
        return {};
    return floorsOf(tables.value());
}

SnapshotStream<QList<TableModel>> FilteredTablesProvider::build(ProviderRef ref)
{
    // The floor is copied into the mapping, so a new choice takes effect by building this provider
    // again.
    const std::optional<qint64> floor = ref.watch<SelectedFloorProvider>().value();
    return mapStream<QList<TableModel>>(tablesOf(ref), [floor](const QList<TableModel>& tables) {
        if (!floor)
            return tables;
        QList<TableModel> onFloor;
        for (const TableModel& table : tables) {
            if (table.floor == *floor)
                onFloor.append(table);
        }
        return onFloor;
    });
}

QMap<TableStatus, qint64> TableStatusSummaryProvider::summaryOf(const QList<TableModel>& tables)
{
    QMap<TableStatus, qint64> summary;
    // Seeding all four gives a status without tables a 0 entry instead of a missing one.
    for (TableStatus status : {TableStatus::available, TableStatus::occupied, TableStatus::reserved, TableStatus::billing})
        summary.insert(status, 0);
    for (const TableModel& table : tables)
        ++summary[table.status];
    return summary;
}

QMap<TableStatus, qint64> TableStatusSummaryProvider::build(ProviderRef ref)
{
    ref.demoGeneration();
    const TablesStreamProvider& tables = ref.watch<TablesStreamProvider>();
    if (!tables.hasValue() || tables.isLoading() || tables.hasError())
        return {};
    return summaryOf(tables.value());
}
