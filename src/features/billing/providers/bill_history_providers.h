#pragma once
#include "core/providers/provider.h"

#include <QMap>
#include <QString>

// The ids of the newest 100 bills that carry a local write the cloud has not acknowledged; one
// empty map during a demo. Rebuilt on a demo change and on sign-in or sign-out.
class BillsSyncStatusProvider : public StreamProvider<QMap<QString, bool>>
{
    SnapshotStream<QMap<QString, bool>> build(ProviderRef ref) override;
};

// The same for the newest 100 expenses.
class ExpensesSyncStatusProvider : public StreamProvider<QMap<QString, bool>>
{
    SnapshotStream<QMap<QString, bool>> build(ProviderRef ref) override;
};

// How many of the store's bills came in from a CSV file: one count query per build, again after
// an import refreshes it.
class ImportedCsvBillsCountProvider : public AsyncProvider<qint64>
{
    QCoro::Task<qint64> build(ProviderRef ref) override;
};
