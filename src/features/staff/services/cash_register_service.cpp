#include "features/staff/services/cash_register_service.h"

#include "core/data/active_store_manager.h"
#include "core/data/app_database.h"
#include "core/data/db/app_field_value.h"
#include "core/data/db/database_error.h"
#include "core/data/db/store_of_record_transaction.h"
#include "core/data/db/transaction.h"
#include "core/providers/stream_values.h"
#include "features/permissions/services/module_mutation_guard.h"
#include "models/read_record.h"

#include <QDebug>
#include <cmath>

namespace {

const QString registerRoute = QStringLiteral("/cash-register");

void refuseIfClosed(const DocumentSnapshot& reg)
{
    if (!reg.exists())
        throw DatabaseError::state(QStringLiteral("This register no longer exists."));
    const QVariant closedAt = reg.get(FieldPath(QStringLiteral("closedAt")));
    if (closedAt.isValid() && !closedAt.isNull())
        throw DatabaseError::state(CashRegisterService::alreadyClosed);
}

QCoro::Task<> closeIfOpen(Transaction& transaction, DocumentReference document, QVariantMap fields)
{
    const DocumentSnapshot snapshot = co_await transaction.get(document);
    refuseIfClosed(snapshot);
    transaction.update(document, fields);
}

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

QCoro::Task<> CashRegisterService::closeRegister(QString registerId, QString closedByName, double countedCash,
                                                 double expectedBalance) const
{
    co_await m_services.guard.requireAction(registerRoute, PermissionAction::update);
    const DocumentReference document = registersRef().doc(registerId);
    // Rounded to paise where they are computed.
    const double variance = std::round((countedCash - expectedBalance) * 100) / 100;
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
    const DocumentSnapshot snapshot = co_await document.get();
    refuseIfClosed(snapshot);
    co_await document.update(fields);
}

std::pair<Timestamp, Timestamp> CashRegisterService::rangeBounds(QDate first, QDate last)
{
    return {Timestamp::fromDateTime(QDateTime(first, QTime(0, 0))),
            Timestamp::fromDateTime(QDateTime(last.addDays(1), QTime(0, 0)))};
}

SnapshotStream<QList<CashRegisterModel>> CashRegisterService::registersForDateRangeStream(QDate first, QDate last) const
{
    const auto [start, end] = rangeBounds(first, last);
    const FieldPath openedAt(QStringLiteral("openedAt"));
    const Query query = registersRef()
                            .where(openedAt, FilterOperator::IsGreaterThanOrEqualTo, QVariant::fromValue(start))
                            .where(openedAt, FilterOperator::IsLessThan, QVariant::fromValue(end))
                            .orderBy(openedAt, true);
    return registersOf(query, m_services.clock);
}

SnapshotStream<QList<CashRegisterModel>> CashRegisterService::registerHistoryStream() const
{
    return registersOf(registersRef().orderBy(FieldPath(QStringLiteral("openedAt")), true), m_services.clock);
}
