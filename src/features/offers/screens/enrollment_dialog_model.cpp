/*
 * Backs the dialog that enrols a credit customer or edits an enrolment. `openFor` snapshots the
 * customer list and any matching enrolment into members, and the start getters read from that
 * snapshot. `save` turns the typed texts into an enrolment through the static `parse`, then hands
 * a coroutine to the inherited `saveThrough`. `openFor` has to run before `save`, because
 * `m_existing` decides whose enrolment is written.
 */
#include "features/offers/screens/enrollment_dialog_model.h"

#include "core/modules/service_set.h"
#include "core/providers/provider_scope.h"
#include "features/khata/providers/customers_provider.h"
#include "features/khata/providers/loyalty_providers.h"
#include "features/khata/services/loyalty_service.h"

#include <QRegularExpression>

namespace {

// Takes the enrolment by value so that the coroutine frame owns it across the suspension; the
// service is a bare pointer and must outlive the task.
QCoro::Task<> enrolled(const LoyaltyService* loyalty, LoyaltyEnrollment enrollment)
{
    co_await loyalty->enroll(std::move(enrollment));
}

// Reads " 07 " as 7 and refuses "", "1.5" and "3a".
std::optional<qint64> wholeOf(const QString& text)
{
    static const QRegularExpression whole(QStringLiteral("^[+-]?[0-9]+$"));
    const QString trimmed = text.trimmed();
    if (!whole.match(trimmed).hasMatch())
        return std::nullopt;
    bool ok = false;
    const qint64 value = trimmed.toLongLong(&ok);
    // A long run of digits passes the pattern but overflows 64 bits, and `ok` is what turns that
    // into no value.
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

}  // namespace

EnrollmentDialogModel::EnrollmentDialogModel(QObject* parent) : OffersFormModel(parent) {}

EnrollmentDialogModel::EnrollmentDialogModel(const ServiceSet& services, QObject* parent) : EnrollmentDialogModel(parent)
{
    attachTo(&services);
}

void EnrollmentDialogModel::openFor(const QString& customerId)
{
    // Cleared before the services check, so a reopened dialog keeps nothing from the previous
    // customer even when there are no services to read.
    m_choices.clear();
    m_existing.reset();
    m_customer = customerId;
    if (services()) {
        ProviderScope& scope = services()->get<ProviderScope>();
        const ProviderHandle<CustomersProvider> credit = scope.watch<CustomersProvider>();
        for (const CustomerModel& customer : credit->value())
            m_choices.append(QVariantMap{{QStringLiteral("id"), customer.id},
                                         {QStringLiteral("text"), customer.name + QStringLiteral(" - ") + customer.phone}});
        const ProviderHandle<LoyaltyCustomersProvider> enrolled = scope.watch<LoyaltyCustomersProvider>();
        for (const LoyaltyCustomer& enrolment : enrolled->value())
            if (!customerId.isEmpty() && enrolment.id == customerId)
                m_existing = enrolment;
    }
    setFormError({});
    emit formChanged();
}

EnrollmentDialogModel::Parsed EnrollmentDialogModel::parse(const QString& customerId, bool consent, const QString& month,
                                                           const QString& day, const QString& referrer)
{
    if (customerId.isEmpty())
        return {std::nullopt, noCustomer};
    const std::optional<qint64> birthMonth = wholeOf(month);
    const std::optional<qint64> birthDay = wholeOf(day);
    // Zero passes here, which matters because `startMonth` and `startDay` offer "0" for a new
    // enrolment, so an untouched birthday can be saved.
    if (!birthMonth || !birthDay)
        return {std::nullopt, notWhole};
    LoyaltyEnrollment enrollment;
    enrollment.customerId = customerId;
    enrollment.marketingConsent = consent;
    enrollment.birthdayMonth = *birthMonth;
    enrollment.birthdayDay = *birthDay;
    if (!referrer.trimmed().isEmpty())
        enrollment.referredBy = referrer.trimmed();
    return {enrollment, {}};
}

void EnrollmentDialogModel::save(const QString& customerId, bool consent, const QString& month, const QString& day,
                                 const QString& referrer)
{
    // A second press while the first save is running is dropped without a message.
    if (!services() || saving())
        return;
    setFormError({});
    // An enrolment keeps its customer and its referrer.
    const QString customer = m_existing ? m_existing->id : customerId;
    const QString referredBy = m_existing ? startReferrer() : referrer;
    Parsed parsed = parse(customer, consent, month, day, referredBy);
    if (!parsed.enrollment) {
        setFormError(parsed.error);
        return;
    }
    const LoyaltyService* loyalty = &services()->get<const LoyaltyService>();
    // The lambda below captures this copy and the service pointer by value, so it refers to
    // nothing on this stack frame.
    const LoyaltyEnrollment enrollment = *parsed.enrollment;
    saveThrough(saveAction, [=] { return enrolled(loyalty, enrollment); }, [this] { emit saved(); });
}
