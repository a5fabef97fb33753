/*
 * Checks an enrolment and turns it into one write to the customer's loyalty record. Faults visible
 * in the input alone are thrown by the constructor, while those that depend on stored documents
 * are thrown by writes(). In between, the caller fetches the documents at reads() and passes them
 * on in the same order.
 */
#include "domain/loyalty/loyalty_enrollment_rules.h"

#include "domain/rules/rule_refusal.h"

#include <QDate>
#include <stdexcept>

namespace {

// 0 means not given; given ones must exist together in some year (29 February included).
bool isBirthday(qint64 month, qint64 day)
{
    if (month < 0 || month > 12 || day < 0 || day > 31)
        return false;
    // A month without a day, or a day without a month, is accepted once both are in range.
    if (month == 0 || day == 0)
        return true;
    // 2000 is a leap year, so 29 February passes, while 31 April does not.
    return QDate(2000, int(month), int(day)).isValid();
}

}  // namespace

LoyaltyEnrollmentRules::LoyaltyEnrollmentRules(LoyaltyEnrollment enrollment) : m_enrollment(std::move(enrollment))
{
    // An empty referrer becomes none before anything else looks at it; otherwise reads() would
    // build a path without an id.
    if (m_enrollment.referredBy && m_enrollment.referredBy->isEmpty())
        m_enrollment.referredBy = std::nullopt;
    if (!isBirthday(m_enrollment.birthdayMonth, m_enrollment.birthdayDay))
        throw std::invalid_argument(notADate.toStdString());
    // An absent referrer never equals the id, so this needs no separate test.
    if (m_enrollment.referredBy == m_enrollment.customerId)
        throw std::invalid_argument(selfReferral.toStdString());
}

QStringList LoyaltyEnrollmentRules::reads() const
{
    QStringList paths{QStringLiteral("customers/") + m_enrollment.customerId,
                      QStringLiteral("loyaltyCustomers/") + m_enrollment.customerId};
    // Appended last, so the customer and their record keep positions 0 and 1, and position 2 is
    // used only with a referrer.
    if (m_enrollment.referredBy)
        paths.append(QStringLiteral("loyaltyCustomers/") + *m_enrollment.referredBy);
    return paths;
}

StoreWrites LoyaltyEnrollmentRules::writes(const QList<std::optional<QVariantMap>>& documents, FieldTransform::Form form) const
{
    const auto documentAt = [&](qsizetype index) {
        return index < documents.size() ? documents.at(index) : std::optional<QVariantMap>();
    };
    const std::optional<QVariantMap> customer = documentAt(0);
    if (!customer)
        throw RuleRefusal(noCustomer);
    if (m_enrollment.referredBy && !documentAt(2))
        throw RuleRefusal(referrerNotEnrolled);
    // Points, spend and visits are left out so that an update keeps them. A missing referrer is
    // written as null, so enrolling again without one clears the earlier one.
    const QVariantMap fields{
        {QStringLiteral("customerId"), m_enrollment.customerId},
        {QStringLiteral("name"), customer->value(QStringLiteral("name"))},
        {QStringLiteral("phone"), customer->value(QStringLiteral("phone"))},
        {QStringLiteral("marketingConsent"), m_enrollment.marketingConsent},
        {QStringLiteral("birthdayMonth"), m_enrollment.birthdayMonth},
        {QStringLiteral("birthdayDay"), m_enrollment.birthdayDay},
        {QStringLiteral("referredBy"), m_enrollment.referredBy ? QVariant(*m_enrollment.referredBy) : QVariant()}};
    StoreWrites writes(form);
    const QString path = QStringLiteral("loyaltyCustomers/") + m_enrollment.customerId;
    // A new record starts without a points field, which LoyaltyCustomer::fromMap() reads as 0.
    if (documentAt(1))
        writes.update(path, fields);
    else
        writes.set(path, fields);
    return writes;
}
