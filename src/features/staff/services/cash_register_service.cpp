/*
 * Opens, corrects and closes the store's cash registers and streams them as models. The writing
 * methods ask the mutation guard first. The close and the two corrections depend on what is
 * stored, so they read the register and write it within one transaction on the store of record;
 * when that reports it could not judge, they repeat the same checks with a plain read and update.
 * Opening a register and adding a movement write without reading. Refusals over a register's state
 * are thrown as DatabaseError with a text meant for people.
 */
#include "features/staff/services/cash_register_service.h"

#include "core/data/active_store_manager.h"
#include "core/data/app_database.h"
#include "core/data/db/app_field_value.h"
#include "core/data/db/database_error.h"
#include "core/data/db/store_of_record_transaction.h"
#include "core/data/db/transaction.h"
#include "core/providers/stream_values.h"
#include "features/permissions/services/module_mutation_guard.h"
#include "features/staff/models/register_figures.h"
#include "models/read_record.h"

#include <QDebug>
#include <algorithm>
#include <cmath>

namespace {

const QString registerRoute = QStringLiteral("/cash-register");

// Checked on the transaction path and on the fallback alike, so a missing register gives the same
// message on both.
void refuseIfGone(const DocumentSnapshot& reg)
{
    if (!reg.exists())
        throw DatabaseError::state(QStringLiteral("This register no longer exists."));
}

// A "closedAt" that is missing and one stored as null both count as open. The check for a missing
// register comes first, since its absent "closedAt" would otherwise pass as open.
void refuseIfClosed(const DocumentSnapshot& reg)
{
    refuseIfGone(reg);
    const QVariant closedAt = reg.get(FieldPath(QStringLiteral("closedAt")));
    if (closedAt.isValid() && !closedAt.isNull())
        throw DatabaseError::state(CashRegisterService::alreadyClosed);
}

// The check and the update share one transaction, so of two closes the later one finds "closedAt"
// set and is refused.
QCoro::Task<> closeIfOpen(Transaction& transaction, DocumentReference document, QVariantMap fields)
{
    const DocumentSnapshot snapshot = co_await transaction.get(document);
    refuseIfClosed(snapshot);
    transaction.update(document, fields);
}

// Runs a read-modify-write of one register on the store of record, or on the device's copy when
// that cannot be reached.
using RegisterChange = std::function<QVariantMap(const DocumentSnapshot&)>;

// Its arguments live in the coroutine's frame, which a retried transaction makes anew.
QCoro::Task<> rewriteInTransaction(Transaction& transaction, DocumentReference document, RegisterChange change)
{
    const DocumentSnapshot snapshot = co_await transaction.get(document);
    refuseIfGone(snapshot);
    transaction.update(document, change(snapshot));
}

// `change` may run more than once when a transaction is retried, so it must work from the snapshot
// it is given and have no side effects. An exception from it leaves the register unwritten, as the
// update comes after it.
QCoro::Task<> rewriteRegister(DocumentReference document, RegisterChange change)
{
    std::function<QCoro::Task<>(Transaction&)> step = [document, change](Transaction& transaction) {
        return rewriteInTransaction(transaction, document, change);
    };
    // Only a false result leads on to the fallback below; an exception leaves this function
    // without trying the device's copy.
    const bool judged = co_await transactOnStoreOfRecord(document.database(), std::move(step));
    if (judged)
        co_return;
    const DocumentSnapshot snapshot = co_await document.get();
    refuseIfGone(snapshot);
    const QVariantMap fields = change(snapshot);
    co_await document.update(fields);
}

// A register without the "movements" field gives an empty list, and entries that cannot be read
// are left out. The stored order is kept.
QList<CashMovement> storedMovements(const DocumentSnapshot& snapshot, const Clock& clock)
{
    QList<CashMovement> movements;
    for (const QVariant& entry : snapshot.get(FieldPath(QStringLiteral("movements"))).toList()) {
        ReadResult<CashMovement> read = CashMovement::fromMap(entry.toMap(), clock);
        if (read)
            movements.append(read.value());
    }
    return movements;
}

QVariantList movementMaps(const QList<CashMovement>& movements)
{
    QVariantList maps;
    for (const CashMovement& m : movements)
        maps.append(m.toMap());
    return maps;
}

// Rounds to two decimals, so that binary remainders do not show up as differences: 0.1 + 0.2 gives
// 0.30000000000000004 and comes back as 0.3. Halves round away from zero.
double paise(double rupees)
{
    return std::round(rupees * 100) / 100;
}

// For queries that already carry their order, which the mapping keeps. The clock is held by
// reference and must outlive the stream.
SnapshotStream<QList<CashRegisterModel>> registersOf(const Query& query, const Clock& clock)
{
    return mapStream<QList<CashRegisterModel>>(query.snapshots(), [&clock](const QuerySnapshot& snapshot) {
        return readRecords<CashRegisterModel>(snapshot, clock);
    });
}

}  // namespace

CollectionReference CashRegisterService::registersRef() const
{
    return m_services.database.database().collection(m_services.activeStore.basePath() + QStringLiteral("/cashRegisters"));
}

// The expected balance is taken as the caller gives it, not recomputed from the movements. The
// variance is counted minus expected: 4950 counted against 5000 expected gives -50, so a negative
// figure means money is short.
QCoro::Task<> CashRegisterService::closeRegister(QString registerId, QString closedByName, double countedCash,
                                                 double expectedBalance) const
{
    co_await m_services.guard.requireAction(registerRoute, PermissionAction::update);
    const DocumentReference document = registersRef().doc(registerId);
    // Rounded to paise where they are computed.
    const double variance = std::round((countedCash - expectedBalance) * 100) / 100;
    // Built once, so both paths below write the same values. "closedAt" comes from the database's
    // own time, not from this device's clock, and is the field refuseIfClosed() tests: writing it
    // is what makes a later close refuse.
    const QVariantMap fields{{QStringLiteral("closingBalance"), countedCash},
                             {QStringLiteral("expectedBalance"), expectedBalance},
                             {QStringLiteral("variance"), variance},
                             {QStringLiteral("closedAt"), AppFieldValue::serverTimestamp(document.database())},
                             {QStringLiteral("closedByName"), closedByName}};
    std::function<QCoro::Task<>(Transaction&)> step = [document, fields](Transaction& transaction) {
        return closeIfOpen(transaction, document, fields);
    };
    const bool judged = co_await transactOnStoreOfRecord(document.database(), std::move(step));
    if (judged)
        co_return;
    qDebug().noquote() << "⚠️ Register close refused offline; closing by this device's copy";
    // The closed check is repeated here because no transaction has judged the register on this
    // path.
    const DocumentSnapshot snapshot = co_await document.get();
    refuseIfClosed(snapshot);
    co_await document.update(fields);
}

QCoro::Task<> CashRegisterService::openRegister(CashRegisterModel reg) const
{
    co_await m_services.guard.requireAction(registerRoute, PermissionAction::create);
    // Zero is allowed, for a drawer that starts empty.
    if (reg.openingBalance < 0)
        throw DatabaseError::argument(QStringLiteral("The opening balance cannot be negative."));
    QVariantMap data = reg.toFirestore();
    // Inserted after the model's own fields, so it replaces a "date" they might carry.
    // staffTodayRegisterStream() compares this text for equality, so both must get it from
    // dayKey().
    data.insert(QStringLiteral("date"), dayKey(reg.openedAt));
    const DocumentReference document = registersRef().doc(reg.id);
    co_await document.set(data);
}

QCoro::Task<> CashRegisterService::addCashMovement(QString registerId, CashMovement movement) const
{
    co_await m_services.guard.requireAction(registerRoute, PermissionAction::create);
    const DocumentReference document = registersRef().doc(registerId);
    const QVariantList added{movement.toMap()};
    // The union is applied to the list in the database, so nothing has to be read here. As a union
    // it adds no second copy of an equal element, so the same movement sent twice lands once.
    const QVariantMap fields{{QStringLiteral("movements"), AppFieldValue::arrayUnion(document.database(), added)}};
    co_await document.update(fields);
}

QCoro::Task<> CashRegisterService::updateCashMovement(QString registerId, CashMovement corrected) const
{
    co_await m_services.guard.requireAction(registerRoute, PermissionAction::update);
    const Clock& clock = m_services.clock;
    // Named before the co_await: g++ 12 destroys a temporary made inside one twice.
    const DocumentReference document = registersRef().doc(registerId);
    const RegisterChange change = [corrected, &clock](const DocumentSnapshot& snapshot) {
        QList<CashMovement> movements = storedMovements(snapshot, clock);
        // The timestamp is the movement's identity. The corrected movement must carry the original
        // one: with a changed time nothing matches, and the correction is refused before anything
        // is written.
        const auto same = std::find_if(movements.begin(), movements.end(), [&](const CashMovement& m) {
            return m.timestamp == corrected.timestamp;
        });
        if (same == movements.end())
            throw DatabaseError::state(QStringLiteral("This cash movement no longer exists."));
        *same = corrected;
        return QVariantMap{{QStringLiteral("movements"), movementMaps(movements)}};
    };
    co_await rewriteRegister(document, change);
}

// Unlike the close, this refuses only a missing register, so the balances of a closed one can be
// corrected as well.
QCoro::Task<> CashRegisterService::updateBalances(QString registerId, BalanceCorrection correction) const
{
    co_await m_services.guard.requireAction(registerRoute, PermissionAction::update);
    const Clock& clock = m_services.clock;
    // Read once, outside the change, so a retried transaction works with the same moment.
    const Timestamp now = clock.now();
    const DocumentReference document = registersRef().doc(registerId);
    const RegisterChange change = [correction, now, &clock](const DocumentSnapshot& snapshot) {
        using Kind = RegisterFigures::MovementKind;
        QList<CashMovement> movements = storedMovements(snapshot, clock);
        // The second call works on the result of the first, so the list written below reflects
        // both totals.
        movements = RegisterFigures::reconcileMovementTotal(movements, Kind::cashIn, correction.cashIn, now);
        movements = RegisterFigures::reconcileMovementTotal(movements, Kind::expenses, correction.expenses, now);
        // With an opening of 1000, cash in of 500 and expenses of 200, 1300 is expected; a closing
        // balance of 1290 then gives a variance of -10. The figures come from the correction
        // itself, to which the movements have just been reconciled.
        const double expected = paise(correction.opening + correction.cashIn - correction.expenses);
        QVariantMap fields{{QStringLiteral("openingBalance"), correction.opening},
                           {QStringLiteral("closingBalance"), correction.closing},
                           {QStringLiteral("expectedBalance"), expected},
                           {QStringLiteral("variance"), paise(correction.closing - expected)},
                           {QStringLiteral("movements"), movementMaps(movements)}};
        // Absent values are left out of the map, so the update does not touch the stored person.
        if (correction.staffId)
            fields.insert(QStringLiteral("staffId"), *correction.staffId);
        if (correction.staffName)
            fields.insert(QStringLiteral("staffName"), *correction.staffName);
        return fields;
    };
    co_await rewriteRegister(document, change);
}

// Zero-padded and in a fixed format, so that equal days give equal text: 5 March 2026 at 08:00 and
// at 23:50 both give "2026-03-05".
QString CashRegisterService::dayKey(const Timestamp& moment)
{
    return moment.toDateTime().date().toString(QStringLiteral("yyyy-MM-dd"));
}

// Sorts its own copy, newest opening first, so the first open register met is the newest open one.
// With one opened at 08:00 and still open and one opened at 14:00 but closed, the 08:00 one is
// chosen; if both are closed, the 14:00 one. An empty list gives no register.
std::optional<CashRegisterModel> CashRegisterService::todayRegisterOf(QList<CashRegisterModel> registers)
{
    std::stable_sort(registers.begin(), registers.end(), [](const CashRegisterModel& a, const CashRegisterModel& b) {
        return b.openedAt < a.openedAt;
    });
    for (const CashRegisterModel& reg : registers) {
        if (!reg.closedAt)
            return reg;
    }
    if (registers.isEmpty())
        return std::nullopt;
    return registers.first();
}

// The day key is fixed when the stream is made, so after midnight it still follows the earlier
// day. The query only filters; todayRegisterOf() chooses anew for each snapshot.
SnapshotStream<std::optional<CashRegisterModel>> CashRegisterService::staffTodayRegisterStream(QString staffId) const
{
    const Query query = registersRef()
                            .where(FieldPath(QStringLiteral("staffId")), FilterOperator::IsEqualTo, staffId)
                            .where(FieldPath(QStringLiteral("date")), FilterOperator::IsEqualTo, dayKey(m_services.clock.now()));
    const Clock& clock = m_services.clock;
    return mapStream<std::optional<CashRegisterModel>>(query.snapshots(), [&clock](const QuerySnapshot& snapshot) {
        return todayRegisterOf(readRecords<CashRegisterModel>(snapshot, clock));
    });
}

SnapshotStream<QList<CashRegisterModel>> CashRegisterService::staffRegisterHistoryStream(QString staffId) const
{
    const Query query = registersRef().where(FieldPath(QStringLiteral("staffId")), FilterOperator::IsEqualTo, staffId);
    const Clock& clock = m_services.clock;
    return mapStream<QList<CashRegisterModel>>(query.snapshots(), [&clock](const QuerySnapshot& snapshot) {
        QList<CashRegisterModel> registers = readRecords<CashRegisterModel>(snapshot, clock);
        // The query has no order of its own, so the list is sorted here for each snapshot; equal
        // opening times keep the order they came in.
        std::stable_sort(registers.begin(), registers.end(), [](const CashRegisterModel& a, const CashRegisterModel& b) {
            return b.openedAt < a.openedAt;
        });
        return registers;
    });
}

// For 1 to 3 March this gives 1 March 00:00 and 4 March 00:00, so the last moment of 3 March is
// inside without naming it. The date is moved before the time is attached, so a day of 23 or 25
// hours is covered in full.
std::pair<Timestamp, Timestamp> CashRegisterService::rangeBounds(QDate first, QDate last)
{
    return {Timestamp::fromDateTime(QDateTime(first, QTime(0, 0))),
            Timestamp::fromDateTime(QDateTime(last.addDays(1), QTime(0, 0)))};
}

SnapshotStream<QList<CashRegisterModel>> CashRegisterService::registersForDateRangeStream(QDate first, QDate last) const
{
    const auto [start, end] = rangeBounds(first, last);
    const FieldPath openedAt(QStringLiteral("openedAt"));
    // The comparisons must match the half-open bounds: with "less than or equal" a register opened
    // exactly at the closing midnight would appear in two neighbouring ranges. A first day later
    // than the last matches nothing.
    const Query query = registersRef()
                            .where(openedAt, FilterOperator::IsGreaterThanOrEqualTo, QVariant::fromValue(start))
                            .where(openedAt, FilterOperator::IsLessThan, QVariant::fromValue(end))
                            .orderBy(openedAt, true);
    return registersOf(query, m_services.clock);
}

// Neither a date filter nor a limit is set, so the list grows with the store's history.
SnapshotStream<QList<CashRegisterModel>> CashRegisterService::registerHistoryStream() const
{
    return registersOf(registersRef().orderBy(FieldPath(QStringLiteral("openedAt")), true), m_services.clock);
}
