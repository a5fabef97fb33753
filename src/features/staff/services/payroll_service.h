#pragma once
#include "core/data/db/document_reference.h"
#include "core/data/db/snapshot_stream.h"
#include "models/payroll_payment_model.h"

#include <QCoroTask>
#include <optional>

class ActiveStoreManager;
class AppDatabase;
class Clock;
class ModuleMutationGuard;

// The store's salary and advance payments in "payrollPayments", amounts in rupees rounded to
// paise. Adding needs the create right on "/staff", changing the update right.
class PayrollService
{
public:
    struct Services
    {
        const AppDatabase& database;
        const ActiveStoreManager& activeStore;
        const ModuleMutationGuard& guard;
        const Clock& clock;
    };

    explicit PayrollService(Services services) : m_services(services) {}

    CollectionReference paymentsRef() const;
    // One person's payments, newest payment date first.
    SnapshotStream<QList<PayrollPaymentModel>> staffPaymentsStream(const QString& staffId) const;
    // A salary and an advance of one salary month in one batch, each only when above zero.
    QCoro::Task<> addSalaryWithAdvance(std::optional<double> salary, std::optional<double> advance, Timestamp paidOn,
                                       QString paidThrough, Timestamp salaryMonth, QString staffId,
                                       QString staffName) const;
    // One advance.
    QCoro::Task<> addPayment(double amount, Timestamp paidOn, QString paidThrough, Timestamp salaryMonth,
                             QString staffId, QString staffName) const;
    // Its amount, channel, date and salary month; nothing else.
    QCoro::Task<> updatePayment(QString paymentId, double amount, Timestamp paidOn, QString paidThrough,
                                Timestamp salaryMonth) const;

private:
    PayrollPaymentModel payment(PayrollPaymentType type, double amount, const Timestamp& paidOn,
                                const QString& paidThrough, const Timestamp& salaryMonth, const QString& staffId,
                                const QString& staffName) const;

    Services m_services;
};
