#pragma once
#include "core/data/db/document_reference.h"
#include "core/data/db/snapshot_stream.h"
#include "models/cash_register_model.h"

#include <QCoroTask>
#include <QDate>
#include <optional>

class ActiveStoreManager;
class AppDatabase;
class ModuleMutationGuard;

// The store's cash-drawer sessions in "cashRegisters": opening, movements, corrections and the
// close, a person's register of today and history, and the live lists of a range of days and of
// all time. Opening and movements need create on "/cash-register", corrections and the close
// update.
class CashRegisterService
{
public:
    struct Services
    {
        const AppDatabase& database;
        const ActiveStoreManager& activeStore;
        const ModuleMutationGuard& guard;
        const Clock& clock;
    };

    static inline const QString alreadyClosed = QStringLiteral("This register is already closed.");

    explicit CashRegisterService(Services services) : m_services(services) {}

    // "cashRegisters" under the active store, in the database of the moment.
    CollectionReference registersRef() const;

    // What a balance correction brings the register to; the person is kept when none is named.
    struct BalanceCorrection
    {
        double opening = 0;
        double closing = 0;
        double cashIn = 0;
        double expenses = 0;
        std::optional<QString> staffId;
        std::optional<QString> staffName;
    };

    // Writes the new register with its day key ("date", local day of `openedAt`). A negative
    // opening balance is refused.
    QCoro::Task<> openRegister(CashRegisterModel reg) const;
    // Appends by array union, so movements added on several tills at once all land.
    QCoro::Task<> addCashMovement(QString registerId, CashMovement movement) const;
    // Replaces the stored movement of the same timestamp, on the list as stored when the write
    // runs, so movements added meanwhile elsewhere are kept.
    QCoro::Task<> updateCashMovement(QString registerId, CashMovement corrected) const;
    // Brings the stored movements to the cash in and expenses given (newest trimmed first, or
    // an adjustment added) and stores the balances, expected = opening + cash in - expenses and
    // the variance against it; on the list as stored when the write runs. `closedAt` stays.
    QCoro::Task<> updateBalances(QString registerId, BalanceCorrection correction) const;

    // The person's register of today: the day key taken now, the newest open one of that key,
    // else the newest of the day, else none.
    SnapshotStream<std::optional<CashRegisterModel>> staffTodayRegisterStream(QString staffId) const;
    // Every register of the person, newest opening first.
    SnapshotStream<QList<CashRegisterModel>> staffRegisterHistoryStream(QString staffId) const;

    // "2026-03-05": the local day of a moment.
    static QString dayKey(const Timestamp& moment);
    // Of one day's registers: the newest open one, else the newest.
    static std::optional<CashRegisterModel> todayRegisterOf(QList<CashRegisterModel> registers);

    // Closes the register with the counted cash, under the update right on "/cash-register":
    // the closing balance, the expected balance given, their difference as the variance, the
    // server's time and who closed it. Only one close counts: it is judged in a transaction on
    // the store of record (on the device's copy when that cannot be reached), and a register
    // closed already refuses with `alreadyClosed`.
    QCoro::Task<> closeRegister(QString registerId, QString closedByName, double countedCash, double expectedBalance) const;

    // The registers opened from the first day's local midnight up to, not including, the
    // midnight after the last day, newest first.
    SnapshotStream<QList<CashRegisterModel>> registersForDateRangeStream(QDate first, QDate last) const;
    SnapshotStream<QList<CashRegisterModel>> registerHistoryStream() const;

    // The moments a range of days covers: [first 00:00, the day after last 00:00).
    static std::pair<Timestamp, Timestamp> rangeBounds(QDate first, QDate last);

private:
    Services m_services;
};
