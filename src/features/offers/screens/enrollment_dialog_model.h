#pragma once
#include "features/offers/screens/offers_form_model.h"
#include "domain/loyalty/loyalty_customer.h"
#include "domain/loyalty/loyalty_enrollment_rules.h"

#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <optional>

// "Customer loyalty enrollment": a credit customer joins the programme, or an enrolment's
// consent and birthday change (its customer and referrer stay). Saved by `LoyaltyService.enroll`,
// which checks the create right on "/coupons".
class EnrollmentDialogModel : public OffersFormModel
{
    Q_OBJECT
    QML_ELEMENT
    // {"id", "text"} per credit customer: the id, "name - phone", in the ledger's order.
    Q_PROPERTY(QVariantList choices READ choices NOTIFY formChanged)
    Q_PROPERTY(QString startCustomer READ startCustomer NOTIFY formChanged)
    Q_PROPERTY(bool existing READ existing NOTIFY formChanged)
    Q_PROPERTY(bool startConsent READ startConsent NOTIFY formChanged)
    Q_PROPERTY(QString startMonth READ startMonth NOTIFY formChanged)
    Q_PROPERTY(QString startDay READ startDay NOTIFY formChanged)
    Q_PROPERTY(QString startReferrer READ startReferrer NOTIFY formChanged)
    Q_PROPERTY(bool saving READ saving NOTIFY runningActionsChanged)
public:
    static inline const QString saveAction = QStringLiteral("saveEnrollment");
    static inline const QString noCustomer = QStringLiteral("Select a customer.");
    static inline const QString notWhole = QStringLiteral("Birthday must contain whole numbers.");

    explicit EnrollmentDialogModel(QObject* parent = nullptr);
    explicit EnrollmentDialogModel(const ServiceSet& services, QObject* parent = nullptr);

    // The dialog for that customer (none: chosen in the dialog), from the credit customers and
    // the enrolments as the providers hold them now.
    Q_INVOKABLE void openFor(const QString& customerId);

    QVariantList choices() const { return m_choices; }
    QString startCustomer() const { return m_customer; }
    bool existing() const { return m_existing.has_value(); }
    bool startConsent() const { return m_existing && m_existing->marketingConsent; }
    QString startMonth() const { return QString::number(m_existing ? m_existing->birthdayMonth : 0); }
    QString startDay() const { return QString::number(m_existing ? m_existing->birthdayDay : 0); }
    QString startReferrer() const { return m_existing ? m_existing->referredBy.value_or(QString()) : QString(); }
    bool saving() const { return isRunning(saveAction); }

    struct Parsed
    {
        std::optional<LoyaltyEnrollment> enrollment;
        QString error;
    };
    // The checks of "Save" in their order; no range is checked here (the server does).
    static Parsed parse(const QString& customerId, bool consent, const QString& month, const QString& day,
                        const QString& referrer);
    // "Save": `saved` closes the dialog; an entry error or a refusal shows in the dialog.
    Q_INVOKABLE void save(const QString& customerId, bool consent, const QString& month, const QString& day,
                          const QString& referrer);

signals:
    void formChanged();
    void saved();

private:
    QVariantList m_choices;
    QString m_customer;
    std::optional<LoyaltyCustomer> m_existing;
};
