#pragma once
#include "core/providers/provider.h"
#include "models/cash_register_model.h"

#include <QDate>
#include <QVariantList>

// The registers opened on a range of days, live; keyed by the list of its first and last day
// (`key`), started over when a demo starts, ends or is reset and when the store changes.
class RegistersForDateRangeProvider : public StreamProvider<QList<CashRegisterModel>>
{
public:
    static QVariantList key(QDate first, QDate last) { return {first, last}; }

private:
    SnapshotStream<QList<CashRegisterModel>> build(ProviderRef ref) override;
};
