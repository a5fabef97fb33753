#pragma once
#include "core/providers/provider.h"
#include "models/cash_register_model.h"

#include <QList>
#include <optional>

// A person's register of today, keyed by the person's id; the day is the one of the moment it is
// built. Started over when a demo starts, ends or is reset and when the store changes, as the
// two below.
class StaffTodayRegisterProvider : public StreamProvider<std::optional<CashRegisterModel>>
{
    SnapshotStream<std::optional<CashRegisterModel>> build(ProviderRef ref) override;
};

// Every register of a person, keyed by the person's id, newest first.
class StaffRegisterHistoryProvider : public StreamProvider<QList<CashRegisterModel>>
{
    SnapshotStream<QList<CashRegisterModel>> build(ProviderRef ref) override;
};

// Every register of the store, newest first.
class RegisterHistoryProvider : public StreamProvider<QList<CashRegisterModel>>
{
    SnapshotStream<QList<CashRegisterModel>> build(ProviderRef ref) override;
};
