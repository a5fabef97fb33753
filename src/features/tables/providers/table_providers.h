#pragma once
#include "core/providers/provider.h"
#include "models/table_model.h"

#include <QList>
#include <QMap>
#include <optional>

// The store's tables by number, live. Made again on a demo's start, end or reset and on a
// store or user switch.
class TablesStreamProvider : public StreamProvider<QList<TableModel>>
{
    SnapshotStream<QList<TableModel>> build(ProviderRef ref) override;
};

// The distinct floors of all tables, ascending; empty while the tables load or fail.
class AvailableFloorsProvider : public Provider<QList<qint64>>
{
    QList<qint64> build(ProviderRef ref) override;

public:
    static QList<qint64> floorsOf(const QList<TableModel>& tables);
};

// The floor filter of the tables screen: a floor, or none for all. It lives as long as the
// tables feature holds it, so the choice survives leaving the screen and a store switch.
class SelectedFloorProvider : public Provider<std::optional<qint64>>
{
public:
    void select(std::optional<qint64> floor) { setValue(floor); }

private:
    std::optional<qint64> build(ProviderRef) override { return value(); }
};

// The tables of the chosen floor (all without one), in number order; loading and failures
// as the tables stream's.
class FilteredTablesProvider : public StreamProvider<QList<TableModel>>
{
    SnapshotStream<QList<TableModel>> build(ProviderRef ref) override;
};

// The number of tables in each of the four statuses over every floor, 0 for a status no table
// has; empty while the tables load or fail.
class TableStatusSummaryProvider : public Provider<QMap<TableStatus, qint64>>
{
    QMap<TableStatus, qint64> build(ProviderRef ref) override;

public:
    static QMap<TableStatus, qint64> summaryOf(const QList<TableModel>& tables);
};
