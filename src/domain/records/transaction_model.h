/*
 * Holds a customer's ledger entry as plain fields, with conversions to and from the stored map and
 * a view of the same fields for QML. The type is an enum in C++ but text in the store and in QML,
 * both taken from the names table through enumName. A read gives a ReadResult, which must be
 * checked with ok() before its value is used.
 */
#pragma once
#include "core/data/db/timestamp.h"
#include "core/utils/clock.h"
#include "domain/records/enum_traits.h"
#include "domain/records/read_result.h"
#include "domain/records/record_qml.h"

#include <QObject>
#include <QString>
#include <QVariantMap>

#include <optional>

// Credit given raises a customer's balance, a payment lowers it.
enum class TransactionType { purchase, payment, unknown };

template <>
struct EnumTraits<TransactionType>
{
    static constexpr const char* typeName = "TransactionType";
    // Indexed by the enum's number, so these tables must follow the declaration order: payment is
    // 1 and names[1] is "payment". These texts are also the stored form, so changing one alters
    // how existing entries read.
    static constexpr std::array names{"purchase", "payment", "unknown"};
    static constexpr std::array labels{"Purchase", "Payment", "Unknown"};
    static constexpr std::array emojis{"🛒", "💵", "❓"};
    static constexpr TransactionType fallback = TransactionType::unknown;
};

// One entry of a customer's ledger. It keeps no document id: the writer chooses one.
struct TransactionModel
{
    // The MEMBER properties can be written from QML; type and the three optional fields have only
    // a READ getter and cannot.
    Q_GADGET
    Q_PROPERTY(QString customerId MEMBER customerId)
    Q_PROPERTY(QString type READ typeName)
    Q_PROPERTY(double amount MEMBER amount)
    Q_PROPERTY(QVariant billId READ qmlBillId)
    Q_PROPERTY(QVariant note READ qmlNote)
    Q_PROPERTY(QVariant paymentMode READ qmlPaymentMode)
    Q_PROPERTY(Timestamp createdAt MEMBER createdAt)
public:
    QString customerId;
    TransactionType type = TransactionType::purchase;
    double amount = 0;
    // Absent differs from empty text: nullopt shows in QML as an invalid QVariant, an empty string
    // as a string.
    std::optional<QString> billId;
    std::optional<QString> note;
    std::optional<QString> paymentMode;
    Timestamp createdAt;

    QVariantMap toFirestore() const;
    static ReadResult<TransactionModel> fromFirestore(const QVariantMap& data, const Clock& clock = Clock::system());

    QString typeName() const { return enumName(type); }
    QVariant qmlBillId() const { return qmlOptional(billId); }
    QVariant qmlNote() const { return qmlOptional(note); }
    QVariant qmlPaymentMode() const { return qmlOptional(paymentMode); }

    friend bool operator==(const TransactionModel&, const TransactionModel&) = default;
};

Q_DECLARE_METATYPE(TransactionModel)
