/*
 * Records a new user's first steps as flags in a map on that user's profile document. Each write
 * gets its target from userRef, is wrapped by inOnboarding and is merged. The product and customer
 * steps go through markOnce, which remembers in m_marked what this run has already started; the
 * bill step and the dismissal write on every call.
 */
#include "features/onboarding/services/onboarding_service.h"

#include "core/data/active_store_manager.h"
#include "core/data/app_database.h"
#include "core/data/db/app_field_value.h"
#include "core/modules/service_set.h"
#include "core/services/diagnostics/error_logging_service.h"
#include "core/utils/error_text.h"

#include <QDebug>

namespace {
// Nests the step under the map's key, so {firstProductAdded: true} becomes {onboarding:
// {firstProductAdded: true}} and the merge reaches just that flag.
QVariantMap inOnboarding(const QVariantMap& step)
{
    return {{QString::fromLatin1(OnboardingService::mapKey), step}};
}
}

std::optional<DocumentReference> OnboardingService::userRef() const
{
    const std::optional<QString> uid = m_activeStore.signedInUserId();
    const Database database = m_database.database();
    if (!uid || uid->isEmpty() || !database.isValid())
        return std::nullopt;
    return database.doc(QStringLiteral("users/") + *uid);
}

// The type is checked first because QVariant::toBool also turns the number 1 or the text "true"
// into true. A missing key gives an invalid variant and so false.
bool OnboardingService::isSet(const QVariantMap& onboarding, const char* key)
{
    const QVariant value = onboarding.value(QString::fromLatin1(key));
    return value.typeId() == QMetaType::Bool && value.toBool();
}

bool OnboardingService::allStepsDone(const QVariantMap& onboarding)
{
    return isSet(onboarding, firstProductAdded) && isSet(onboarding, firstBillCreated)
        && isSet(onboarding, firstCustomerAdded);
}

// Has no guard against repeats: each call writes again and replaces firstBillAt with its own
// server time.
QCoro::Task<> OnboardingService::markOnboardingBillDone() const
{
    const std::optional<DocumentReference> user = userRef();
    if (!user)
        co_return;
    ErrorLoggingService& errorLog = m_errorLog;
    QString failure;
    try {
        const QVariantMap step{{QString::fromLatin1(firstBillCreated), true},
                               {QString::fromLatin1(firstBillAt), AppFieldValue::serverTimestamp(user->database())}};
        const QVariantMap data = inOnboarding(step);
        co_await user->set(data, SetOptions::merged());
        co_return;
    } catch (...) {
        failure = errorText(std::current_exception());
    }
    qDebug().noquote() << QStringLiteral("⚠️ Onboarding: markFirstBillCreated failed: ") + failure;
    const QVariantMap context{{QStringLiteral("context"), QStringLiteral("markOnboardingBillDone")}};
    errorLog.logError(failure, context, std::nullopt, ErrorSeverity::warning);
}

// Sets only the dismissed flag, leaving the steps as they are. A failure is printed but, unlike
// the bill step's, not passed to the error log.
QCoro::Task<> OnboardingService::dismissOnboarding() const
{
    const std::optional<DocumentReference> user = userRef();
    if (!user)
        co_return;
    try {
        const QVariantMap data = inOnboarding({{QString::fromLatin1(dismissed), true}});
        co_await user->set(data, SetOptions::merged());
    } catch (...) {
        qDebug().noquote() << QStringLiteral("⚠️ Onboarding: dismiss failed: ") + errorText(std::current_exception());
    }
}

void OnboardingService::markFirstProductAddedInCurrent()
{
    if (ServiceSet::hasCurrent())
        if (OnboardingService* service = ServiceSet::current().find<OnboardingService>())
            service->markFirstProductAdded();
}

void OnboardingService::markFirstCustomerAddedInCurrent()
{
    if (ServiceSet::hasCurrent())
        if (OnboardingService* service = ServiceSet::current().find<OnboardingService>())
            service->markFirstCustomerAdded();
}

// The demo check comes before the marker is kept, so a product saved in a demo does not use up the
// step for the real profile.
void OnboardingService::markOnce(const char* key)
{
    const std::optional<DocumentReference> user = userRef();
    if (!user || m_database.isDemo())
        return;
    // The path is part of the marker, as in "users/u1/firstProductAdded", so a second user signing
    // in during the same run gets markers of their own.
    const QString marker = user->path() + QLatin1Char('/') + QString::fromLatin1(key);
    if (m_marked.contains(marker))
        return;
    // Kept before the write starts, so calls made while it runs do not start another. It is not
    // removed on failure, so this run does not try that step again.
    m_marked.insert(marker);
    mergeStep(*user, {{QString::fromLatin1(key), true}});
}

// Static and given its arguments by value, so the write nobody waits for does not depend on the
// service object.
QCoro::Task<> OnboardingService::mergeStep(DocumentReference user, QVariantMap step)
{
    try {
        const QVariantMap data = inOnboarding(step);
        co_await user.set(data, SetOptions::merged());
    } catch (...) {
        qDebug().noquote() << QStringLiteral("⚠️ Onboarding: step failed: ") + errorText(std::current_exception());
    }
}
