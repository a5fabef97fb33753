/*
 * Decides whether a user is asked the recommendation question and stores the answer.
 * showIfEligible goes through one flight per id into check, which tests the profile's age, then
 * the device key, and only then reads the stored survey document. Both marks are written before
 * the dialog opens, and submitSurvey later merges the answer into the same document.
 */
#include "features/onboarding/services/nps_survey_service.h"

#include "core/async/with_timeout.h"
#include "core/data/app_database.h"
#include "core/data/db/app_field_value.h"
#include "core/data/db/timestamp.h"
#include "core/data/offline_storage_service.h"
#include "core/platform/key_value_store.h"
#include "core/services/diagnostics/error_logging_service.h"
#include "core/utils/clock.h"
#include "core/utils/error_text.h"

#include <QDebug>

namespace {
constexpr qint64 dayMilliseconds = 24LL * 60 * 60 * 1000;

// Integer division drops the part day: 6 days and 23 hours give 6, still below minimumAgeDays. A
// `from` later than `to` gives zero or less, so such a profile is too young as well.
qint64 wholeDaysBetween(const QDateTime& from, const QDateTime& to)
{
    return (to.toMSecsSinceEpoch() - from.toMSecsSinceEpoch()) / dayMilliseconds;
}
}

QCoro::Task<> NpsSurveyService::showIfEligible(QDateTime createdAt, QString id, OpenDialog openDialog)
{
    return m_inFlight.run(id, [&] { return check(createdAt, id, openDialog); });
}

QCoro::Task<> NpsSurveyService::check(QDateTime createdAt, QString id, OpenDialog openDialog) const
{
    const QDateTime now = m_clock.nowDateTime();
    if (wholeDaysBetween(createdAt, now) < minimumAgeDays)
        co_return;
    KeyValueStore* device = m_settingsStore.preferences();
    if (device && device->boolean(localKey(id)) == true)
        co_return;

    const Database database = m_database.database();
    // Without a database the reference stays invalid, and the throw inside the try sends that case
    // down the same logged path as a failed read.
    const DocumentReference survey = database.isValid() ? database.doc(surveyPath(id)) : DocumentReference();
    ErrorLoggingService& errorLog = m_errorLog;
    QString failure;
    try {
        if (!survey.isValid())
            throw std::runtime_error("No database to read the survey from");
        const DocumentSnapshot stored = co_await survey.get();
        const QVariantMap fields = stored.data().value_or(QVariantMap());
        if (stored.exists() && !fields.value(QStringLiteral("shownAt")).isNull())
            co_return;
        // Only a value of type Timestamp counts as an answer time; a missing field or another type
        // does not hold the question back. After 89 whole days this returns, after 90 it goes on.
        const QVariant completed = fields.value(QStringLiteral("lastCompletedAt"));
        if (completed.metaType() == QMetaType::fromType<Timestamp>()
            && wholeDaysBetween(completed.value<Timestamp>().toDateTime(), now) < answerQuietDays)
            co_return;
    } catch (...) {
        failure = errorText(std::current_exception());
    }
    // A failed read ends the check before either mark is stored, so a later call can still ask.
    if (!failure.isEmpty()) {
        qDebug().noquote() << QStringLiteral("⚠️ NPS: eligibility check failed: ") + failure;
        const QVariantMap context{{QStringLiteral("context"), QStringLiteral("NPS eligibility check")}};
        errorLog.logError(failure, context, std::nullopt, ErrorSeverity::warning);
        co_return;
    }

    if (device) {
        try {
            co_await device->setBoolean(localKey(id), true);
        } catch (...) {
        }
    }
    // A failed or timed-out write is swallowed, so neither keeps the dialog from opening.
    try {
        const QVariantMap shown{{QStringLiteral("shownAt"), AppFieldValue::serverTimestamp(database)}};
        QCoro::Task<> write = survey.set(shown, SetOptions::merged());
        co_await withTimeout(std::move(write), writeLimit, m_clock);
    } catch (...) {
    }
    if (openDialog)
        co_await openDialog();
}

// Success returns inside the try, so the lines after the handler run only on failure. They use
// locals alone: errorLog is bound before the await.
QCoro::Task<> NpsSurveyService::submitSurvey(QString id, int score) const
{
    const Database database = m_database.database();
    ErrorLoggingService& errorLog = m_errorLog;
    QString failure;
    try {
        if (!database.isValid())
            throw std::runtime_error("No database to save the survey in");
        const QVariantMap answer{{QStringLiteral("score"), qint64(score)},
                                 {QStringLiteral("lastCompletedAt"), AppFieldValue::serverTimestamp(database)}};
        co_await database.doc(surveyPath(id)).set(answer, SetOptions::merged());
        co_return;
    } catch (...) {
        failure = errorText(std::current_exception());
    }
    qDebug().noquote() << QStringLiteral("⚠️ NPS: survey submission failed: ") + failure;
    const QVariantMap context{{QStringLiteral("context"), QStringLiteral("NPS survey submission")},
                              {QStringLiteral("score"), qint64(score)}};
    errorLog.logError(failure, context, std::nullopt, ErrorSeverity::warning);
}
