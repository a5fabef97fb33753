/*
 * Writes salary and advance payments under the active store's path and streams one person's back.
 * A write first awaits the guard for its action, then prepares the record or field map with the
 * amount rounded, and waits for the database. New records come from one builder that gives each a
 * fresh id, so adding the same payment twice leaves two records. A change goes to an existing
 * document by its id.
 */
#include "features/staff/services/payroll_service.h"

#include "core/data/active_store_manager.h"
#include "core/data/app_database.h"
#include "core/data/db/write_batch.h"
#include "core/providers/stream_values.h"
#include "core/utils/identifiers.h"
#include "core/utils/money.h"
#include "features/permissions/services/module_mutation_guard.h"
#include "models/read_record.h"

#include <algorithm>

namespace {

const QString payrollRoute = QStringLiteral("/staff");

}  // namespace

CollectionReference PayrollService::paymentsRef() const
{
    // The path is built again on each call, so after a change of store the next call uses the new
    // one, while a stream already open keeps the query it was made with.
    return m_services.database.database().collection(m_services.activeStore.basePath()
                                                     + QStringLiteral("/payrollPayments"));
}

SnapshotStream<QList<PayrollPaymentModel>> PayrollService::staffPaymentsStream(const QString& staffId) const
{
    const Query query = paymentsRef().where(FieldPath(QStringLiteral("staffId")), FilterOperator::IsEqualTo, staffId);
    // The lambda runs long after this call returns. It captures the Clock object itself and not
    // the service, so the clock must outlive the stream.
    const Clock& clock = m_services.clock;
    return mapStream<QList<PayrollPaymentModel>>(query.snapshots(), [&clock](const QuerySnapshot& snapshot) {
        QList<PayrollPaymentModel> payments = readRecords<PayrollPaymentModel>(snapshot, clock);
        // The query only filters, so the order is made here for each snapshot. The operands are
        // swapped to put later dates first, and the stable sort leaves payments of equal date in
        // snapshot order.
        std::stable_sort(payments.begin(), payments.end(), [](const PayrollPaymentModel& a, const PayrollPaymentModel& b) {
            return b.paidOn < a.paidOn;
        });
        return payments;
    });
}

PayrollPaymentModel PayrollService::payment(PayrollPaymentType type, double amount, const Timestamp& paidOn,
                                            const QString& paidThrough, const Timestamp& salaryMonth,
                                            const QString& staffId, const QString& staffName) const
{
    PayrollPaymentModel p;
    // Each call needs its own id: a salary and an advance added together are stored by id in one
    // batch, and with equal ids the second would replace the first.
    p.id = generateSafeId(QStringLiteral("payroll"), m_services.clock);
    p.staffId = staffId;
    p.staffName = staffName;
    p.type = type;
    // 1234.567 is stored as 1234.57.
    p.amount = Money::roundToPaise(amount);
    p.paidThrough = paidThrough;
    p.paidOn = paidOn;
    p.salaryMonth = salaryMonth;
    return p;
}

// The text and time parameters are taken by value because the coroutine suspends at the guard and
// at the commit, when a caller's temporaries may be gone.
QCoro::Task<> PayrollService::addSalaryWithAdvance(std::optional<double> salary, std::optional<double> advance,
                                                   Timestamp paidOn, QString paidThrough, Timestamp salaryMonth,
                                                   QString staffId, QString staffName) const
{
    co_await m_services.guard.requireAction(payrollRoute, PermissionAction::create);
    const CollectionReference payments = paymentsRef();
    // The document "_" is never written; its reference only serves to reach the database that
    // makes the batch.
    WriteBatch batch = payments.doc(QStringLiteral("_")).database().batch();
    const std::pair<std::optional<double>, PayrollPaymentType> parts[] = {{salary, PayrollPaymentType::salary},
                                                                         {advance, PayrollPaymentType::advance}};
    for (const auto& [amount, type] : parts) {
        // The test is made in paise, so an amount such as 0.004 rupees counts as zero and leaves
        // no record. A missing or negative part is skipped as well, and with both skipped an empty
        // batch is committed.
        if (!amount || Money::paise(*amount) <= 0)
            continue;
        const PayrollPaymentModel made = payment(type, *amount, paidOn, paidThrough, salaryMonth, staffId, staffName);
        const DocumentReference document = payments.doc(made.id);
        batch.set(document, made.toFirestore(document.database()));
    }
    // One commit stores both parts or neither, so a failure cannot leave the salary without its
    // advance.
    co_await batch.commit();
}

QCoro::Task<> PayrollService::addPayment(double amount, Timestamp paidOn, QString paidThrough, Timestamp salaryMonth,
                                         QString staffId, QString staffName) const
{
    co_await m_services.guard.requireAction(payrollRoute, PermissionAction::create);
    const PayrollPaymentModel made =
        payment(PayrollPaymentType::advance, amount, paidOn, paidThrough, salaryMonth, staffId, staffName);
    const DocumentReference document = paymentsRef().doc(made.id);
    const QVariantMap data = made.toFirestore(document.database());
    co_await document.set(data);
}

QCoro::Task<> PayrollService::updatePayment(QString paymentId, double amount, Timestamp paidOn, QString paidThrough,
                                            Timestamp salaryMonth) const
{
    co_await m_services.guard.requireAction(payrollRoute, PermissionAction::update);
    // Type, staff id and staff name are left out of the map, so a salary stays a salary and a
    // payment stays with its person.
    const QVariantMap fields{{QStringLiteral("amount"), Money::roundToPaise(amount)},
                             {QStringLiteral("paidThrough"), paidThrough},
                             {QStringLiteral("paidOn"), QVariant::fromValue(paidOn)},
                             {QStringLiteral("salaryMonth"), QVariant::fromValue(salaryMonth)}};
    co_await paymentsRef().doc(paymentId).update(fields);
}
