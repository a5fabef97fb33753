#pragma once
#include "core/async/keyed_single_flight.h"

#include <QCoroTask>
#include <QDateTime>
#include <QHash>
#include <chrono>
#include <QString>
#include <functional>
#include <memory>

class AppDatabase;
class Clock;
class ErrorLoggingService;
class OfflineStorageService;

// The one-time recommendation question to an established user: asked once a profile is 7
// whole days old, never again once "shownAt" is stored in users/<id>/surveys/nps (any device)
// or this device's "nps_survey_shown_<id>" is set, and not within 90 days of an answer.
class NpsSurveyService
{
public:
    static constexpr int minimumAgeDays = 7;
    static constexpr int answerQuietDays = 90;
    // "shownAt" is waited for this long before the dialog opens; past it, it counts as queued.
    static constexpr std::chrono::seconds writeLimit{5};

    // Opens the survey dialog and completes when it has closed (at once when the screen that
    // asked has gone).
    using OpenDialog = std::function<QCoro::Task<>()>;

    NpsSurveyService(const AppDatabase& database, const OfflineStorageService& settingsStore,
                     ErrorLoggingService& errorLog, Clock& clock)
        : m_database(database), m_settingsStore(settingsStore), m_errorLog(errorLog), m_clock(clock) {}

    static QString localKey(const QString& id) { return QStringLiteral("nps_survey_shown_") + id; }
    static QString surveyPath(const QString& id) { return QStringLiteral("users/") + id + QStringLiteral("/surveys/nps"); }

    // The check and, when eligible, "shownAt" and the device key stored before the dialog
    // opens. A caller for an id whose check runs waits for that one; its failure reaches all.
    QCoro::Task<> showIfEligible(QDateTime createdAt, QString id, OpenDialog openDialog);
    // Merges the score and "lastCompletedAt"; a failure is printed and logged as a warning.
    QCoro::Task<> submitSurvey(QString id, int score) const;

private:
    QCoro::Task<> check(QDateTime createdAt, QString id, OpenDialog openDialog) const;

    const AppDatabase& m_database;
    const OfflineStorageService& m_settingsStore;
    ErrorLoggingService& m_errorLog;
    Clock& m_clock;
    KeyedSingleFlight<void> m_inFlight;
};
