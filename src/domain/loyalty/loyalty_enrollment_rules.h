#pragma once
#include "domain/rules/store_writes.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <optional>

// A credit-ledger customer joining the programme, or changing what they gave at joining.
struct LoyaltyEnrollment
{
    QString customerId;
    bool marketingConsent = false;
    qint64 birthdayMonth = 0;   // 0: not given
    qint64 birthdayDay = 0;     // 0: not given
    std::optional<QString> referredBy;
};

// The enrolment of a customer: their name and phone from the credit ledger, the consent, the
// birthday and the referrer merged into their loyalty record, leaving points, spend and visits
// as they are. The same rules run in the demo database's transaction and in the local cloud's
// handler.
class LoyaltyEnrollmentRules
{
public:
    static inline const QString noCustomer = QStringLiteral("Customer does not exist.");
    static inline const QString notADate = QStringLiteral("Birthday month and day must make a real date.");
    static inline const QString selfReferral = QStringLiteral("A customer cannot refer themselves.");
    static inline const QString referrerNotEnrolled = QStringLiteral("The referrer must be an enrolled customer.");

    // Throws std::invalid_argument for a birthday that is no date or a customer referring themselves.
    explicit LoyaltyEnrollmentRules(LoyaltyEnrollment enrollment);

    const LoyaltyEnrollment& enrollment() const { return m_enrollment; }

    // Relative to the store's folder: the credit customer, their loyalty record and, where one
    // is named, the referrer's loyalty record.
    QStringList reads() const;
    // Throws RuleRefusal when the customer is absent or the referrer is not enrolled.
    StoreWrites writes(const QList<std::optional<QVariantMap>>& documents, FieldTransform::Form form) const;

private:
    LoyaltyEnrollment m_enrollment;
};
