/*
 * Defines a shop expense as a plain value, with the category names, labels and emojis that go with
 * it. The category and payment method are held as enum values and reach QML as names through
 * read-only properties, so QML cannot set a category by writing text to it. Stored maps come in
 * through fromFirestore and go out through toFirestore.
 */
#pragma once
#include "core/data/db/timestamp.h"
#include "core/utils/clock.h"
#include "domain/records/enum_traits.h"
#include "domain/records/payment_method.h"
#include "domain/records/read_result.h"
#include "domain/records/record_qml.h"

#include <QObject>
#include <QString>
#include <QVariantMap>

#include <optional>

enum class ExpenseCategory { rent, salary, utilities, supplies, purchase, transport, maintenance, other };

template <>
struct EnumTraits<ExpenseCategory>
{
    static constexpr const char* typeName = "ExpenseCategory";
    // Names, labels and emojis run parallel in the order of the enumerators, so a new category
    // needs an entry at the same place in each: purchase, the fifth, has "purchase",
    // "Purchase/Inventory" and "🛒".
    static constexpr std::array names{"rent", "salary", "utilities", "supplies", "purchase", "transport",
                                      "maintenance", "other"};
    static constexpr std::array labels{"Rent", "Salary", "Utilities", "Supplies", "Purchase/Inventory",
                                       "Transport", "Maintenance", "Other"};
    static constexpr std::array emojis{"🏠", "💰", "💡", "📦", "🛒", "🚗", "🔧", "📋"};
    static constexpr ExpenseCategory fallback = ExpenseCategory::other;
};

// A shop expense entered from the billing area.
struct ExpenseModel
{
    Q_GADGET
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(double amount MEMBER amount)
    Q_PROPERTY(QString category READ categoryName)
    Q_PROPERTY(QVariant description READ qmlDescription)
    Q_PROPERTY(QString paymentMethod READ paymentMethodName)
    Q_PROPERTY(Timestamp createdAt MEMBER createdAt)
    Q_PROPERTY(QString date MEMBER date)
public:
    QString id;
    double amount = 0;
    // Matches the fallback in EnumTraits and the default passed by fromFirestore, so the three
    // should change together.
    ExpenseCategory category = ExpenseCategory::other;
    std::optional<QString> description;
    PaymentMethod paymentMethod = PaymentMethod::cash;
    Timestamp createdAt;
    QString date;

    QVariantMap toFirestore() const;
    static ReadResult<ExpenseModel> fromFirestore(const QString& id, const QVariantMap& data,
                                                  const Clock& clock = Clock::system());

    QString categoryName() const { return enumName(category); }
    QString paymentMethodName() const { return enumName(paymentMethod); }
    QVariant qmlDescription() const { return qmlOptional(description); }

    friend bool operator==(const ExpenseModel&, const ExpenseModel&) = default;
};

Q_DECLARE_METATYPE(ExpenseModel)
