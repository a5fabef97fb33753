/*
 * Defines a customer of the credit ledger, with the running balance and the time of the latest
 * entry. The overdue state is not stored: it is worked out on each call from lastTransactionAt, so
 * it changes as time passes without a write.
 */
#pragma once
#include "core/data/db/timestamp.h"
#include "core/utils/clock.h"
#include "domain/records/read_result.h"
#include "domain/records/record_qml.h"

#include <QObject>
#include <QString>
#include <QVariantMap>

#include <optional>

// A credit-ledger customer and the balance owed.
struct CustomerModel
{
    Q_GADGET
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(QString phone MEMBER phone)
    Q_PROPERTY(QVariant address READ qmlAddress)
    Q_PROPERTY(double balance MEMBER balance)
    Q_PROPERTY(Timestamp createdAt MEMBER createdAt)
    Q_PROPERTY(QVariant updatedAt READ qmlUpdatedAt)
    Q_PROPERTY(QVariant lastTransactionAt READ qmlLastTransactionAt)
public:
    // Customers with no ledger entry for longer than this are overdue.
    static constexpr qint64 overdueDays = 30;

    QString id;
    QString name;
    QString phone;
    std::optional<QString> address;
    // Held as a stored total, so whoever adds a ledger entry must update it along with
    // lastTransactionAt.
    double balance = 0;
    Timestamp createdAt;
    std::optional<Timestamp> updatedAt;
    std::optional<Timestamp> lastTransactionAt;

    QVariantMap toFirestore() const;
    static ReadResult<CustomerModel> fromFirestore(const QString& id, const QVariantMap& data,
                                                   const Clock& clock = Clock::system());

    // Whole 24-hour periods since the latest ledger entry; nothing without one.
    std::optional<qint64> daysSinceLastTransaction(const Clock& clock = Clock::system()) const;
    // Looks only at elapsed time and not at the balance, so a caller who wants customers still in
    // debt must test that too.
    bool isOverdueAfter(const Clock& clock = Clock::system()) const;

    QVariant qmlAddress() const { return qmlOptional(address); }
    QVariant qmlUpdatedAt() const { return qmlOptional(updatedAt); }
    QVariant qmlLastTransactionAt() const { return qmlOptional(lastTransactionAt); }

    friend bool operator==(const CustomerModel&, const CustomerModel&) = default;
};

Q_DECLARE_METATYPE(CustomerModel)
