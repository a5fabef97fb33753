#pragma once
#include "core/data/db/document_reference.h"
#include "core/data/db/snapshot_stream.h"
#include "models/cash_register_model.h"

#include <QCoroTask>
#include <QDate>

class ActiveStoreManager;
class AppDatabase;
class ModuleMutationGuard;

// The store's cash-drawer sessions in "cashRegisters": their close, and the live lists of a
// range of days and of all time.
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
