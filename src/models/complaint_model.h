/*
 * Defines a guest complaint with its category and handling status, plus the stored names, labels
 * and emojis for both enums. The record keeps the enum values, and its getters look up the
 * matching texts for QML, so views need no tables of their own. Moving a complaint on means
 * setting the status, resolution and resolution time separately, as no method here does it in one
 * step.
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

// The enumerators give no transition rules: any status can be assigned after any other.
enum class ComplaintStatus { open, investigating, resolved, closed };

template <>
struct EnumTraits<ComplaintStatus>
{
    static constexpr const char* typeName = "ComplaintStatus";
    // Each array here has one entry per enumerator in the same order: "resolved", "Resolved" and
    // the tick all stand third. A new status needs an entry in all three, and the array sizes
    // adjust by themselves.
    static constexpr std::array names{"open", "investigating", "resolved", "closed"};
    static constexpr std::array labels{"Open", "Investigating", "Resolved", "Closed"};
    // These are multi-byte UTF-8 strings, so they must be decoded as UTF-8, not Latin-1, on the
    // way to a QString.
    static constexpr std::array emojis{"🔴", "🔍", "✅", "📁"};
    static constexpr ComplaintStatus fallback = ComplaintStatus::open;
};

enum class ComplaintCategory { food, service, hygiene, billing, other };

template <>
struct EnumTraits<ComplaintCategory>
{
    static constexpr const char* typeName = "ComplaintCategory";
    // Written to documents as they are, so a rename affects complaints already saved, while the
    // labels and emojis below are for display only.
    static constexpr std::array names{"food", "service", "hygiene", "billing", "other"};
    static constexpr std::array labels{"Food", "Service", "Hygiene", "Billing", "Other"};
    static constexpr std::array emojis{"🍽️", "🛎️", "🧹", "💰", "📝"};
    static constexpr ComplaintCategory fallback = ComplaintCategory::other;
};

// A guest complaint and how it was handled.
struct ComplaintModel
{
    // Name, label and emoji are separate read-only properties over one field, so they cannot
    // disagree with each other.
    Q_GADGET
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QVariant orderId READ qmlOrderId)
    Q_PROPERTY(QVariant customerName READ qmlCustomerName)
    Q_PROPERTY(QVariant customerPhone READ qmlCustomerPhone)
    Q_PROPERTY(QString category READ categoryName)
    Q_PROPERTY(QString categoryLabel READ categoryLabel)
    Q_PROPERTY(QString categoryEmoji READ categoryEmoji)
    Q_PROPERTY(QString description MEMBER description)
    Q_PROPERTY(QString status READ statusName)
    Q_PROPERTY(QString statusLabel READ statusLabel)
    Q_PROPERTY(QString statusEmoji READ statusEmoji)
    Q_PROPERTY(QVariant resolution READ qmlResolution)
    Q_PROPERTY(QVariant assignedTo READ qmlAssignedTo)
    Q_PROPERTY(Timestamp createdAt MEMBER createdAt)
    Q_PROPERTY(QVariant resolvedAt READ qmlResolvedAt)
public:
    QString id;
    // May be empty, as a complaint need not belong to an order.
    std::optional<QString> orderId;
    std::optional<QString> customerName;
    std::optional<QString> customerPhone;
    ComplaintCategory category = ComplaintCategory::other;
    QString description;
    ComplaintStatus status = ComplaintStatus::open;
    std::optional<QString> resolution;
    std::optional<QString> assignedTo;
    Timestamp createdAt;
    // Not set by a change of status; the code that resolves a complaint has to fill it in.
    std::optional<Timestamp> resolvedAt;

    QVariantMap toFirestore() const;
    static ReadResult<ComplaintModel> fromFirestore(const QString& id, const QVariantMap& data,
                                                    const Clock& clock = Clock::system());

    QString categoryName() const { return enumName(category); }
    QString categoryLabel() const { return enumLabel(category); }
    QString categoryEmoji() const { return enumEmoji(category); }
    QString statusName() const { return enumName(status); }
    QString statusLabel() const { return enumLabel(status); }
    QString statusEmoji() const { return enumEmoji(status); }
    // These getters hand an empty optional to QML as a value it can test, so a view can tell a
    // missing detail from a blank one.
    QVariant qmlOrderId() const { return qmlOptional(orderId); }
    QVariant qmlCustomerName() const { return qmlOptional(customerName); }
    QVariant qmlCustomerPhone() const { return qmlOptional(customerPhone); }
    QVariant qmlResolution() const { return qmlOptional(resolution); }
    QVariant qmlAssignedTo() const { return qmlOptional(assignedTo); }
    QVariant qmlResolvedAt() const { return qmlOptional(resolvedAt); }

    friend bool operator==(const ComplaintModel&, const ComplaintModel&) = default;
};

Q_DECLARE_METATYPE(ComplaintModel)
