#pragma once
#include "core/data/db/timestamp.h"
#include "core/utils/clock.h"
#include "domain/records/enum_traits.h"
#include "domain/records/read_result.h"

#include <QObject>
#include <QString>
#include <QVariantMap>

class Database;

enum class PayrollPaymentType { salary, advance };

template <>
struct EnumTraits<PayrollPaymentType>
{
    static constexpr const char* typeName = "PayrollPaymentType";
    static constexpr std::array names{"salary", "advance"};
    static constexpr std::array labels{"Salary", "Advance"};
    static constexpr PayrollPaymentType fallback = PayrollPaymentType::salary;
};

// One salary or advance payment to a staff member.
struct PayrollPaymentModel
{
    Q_GADGET
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString staffId MEMBER staffId)
    Q_PROPERTY(QString staffName MEMBER staffName)
    Q_PROPERTY(QString type READ typeName)
    Q_PROPERTY(QString typeLabel READ typeLabel)
    Q_PROPERTY(double amount MEMBER amount)
    Q_PROPERTY(QString paidThrough MEMBER paidThrough)
    Q_PROPERTY(Timestamp paidOn MEMBER paidOn)
    Q_PROPERTY(Timestamp salaryMonth MEMBER salaryMonth)
public:
    QString id;
    QString staffId;
    QString staffName;
    PayrollPaymentType type = PayrollPaymentType::salary;
    double amount = 0;
    QString paidThrough = QStringLiteral("Cash");
    Timestamp paidOn;
    // The first moment (local midnight) of the month the payment belongs to.
    Timestamp salaryMonth;

    // For creating a payment only: "createdAt" is always a fresh server time of the target
    // database. Existing payments are changed by partial updates that leave it alone.
    QVariantMap toFirestore(const Database& target) const;
    static ReadResult<PayrollPaymentModel> fromFirestore(const QString& id, const QVariantMap& data,
                                                         const Clock& clock = Clock::system());

    // Local midnight of the first day of the moment's month.
    static Timestamp monthStart(const Timestamp& moment);

    QString typeName() const { return enumName(type); }
    QString typeLabel() const { return enumLabel(type); }

    friend bool operator==(const PayrollPaymentModel&, const PayrollPaymentModel&) = default;
};

Q_DECLARE_METATYPE(PayrollPaymentModel)
