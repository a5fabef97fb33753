#pragma once
#include "core/async/keyed_single_flight.h"
#include "core/utils/ordered_json.h"

#include <QCoroTask>
#include <QHash>
#include <chrono>
#include <QString>
#include <functional>
#include <optional>

class ActiveStoreManager;
class AppDatabase;
class Clock;
class ErrorLoggingService;
class IdentityService;
class OfflineStorageService;

// The owner's consent to the privacy policy and terms, once per user and consent version:
// kept on the device under "privacy_consent_version_<uid>" and in the user's own profile
// document; and the export of everything stored under that profile, and under each store with
// an id of its own that the user owns ("stores", by store id), as one JSON text. Both use the
// database in use (the demo's during a demo) and the signed-in user's own id.
class PrivacyConsentService
{
public:
    static constexpr auto currentVersion = "1.0";
    static constexpr auto productName = "Quelmo Direvoridav";
    static constexpr int documentLimit = 10000;
    static constexpr int ledgerLimit = 5000;
    // The profile write is waited for this long; past it, it counts as queued, so the dialog
    // closes offline too.
    static constexpr std::chrono::seconds writeLimit{5};
    static inline const QStringList exportedCollections = {"products",   "bills",      "customers",
                                                           "expenses",   "transactions", "settings",
                                                           "attendance", "notifications", "counters"};

    // Opens the consent dialog and completes when it has closed (at once when the screen that
    // asked has gone).
    using OpenDialog = std::function<QCoro::Task<>()>;

    PrivacyConsentService(const AppDatabase& database, const ActiveStoreManager& activeStore,
                          const OfflineStorageService& settingsStore, ErrorLoggingService& errorLog, Clock& clock,
                          IdentityService* identity)
        : m_database(database), m_activeStore(activeStore), m_settingsStore(settingsStore), m_errorLog(errorLog),
          m_clock(clock), m_identity(identity) {}

    static QString localKey(const QString& userId) { return QStringLiteral("privacy_consent_version_") + userId; }

    // Asks unless the profile or this device holds the current version; a caller that comes
    // for a user whose check runs waits for that one (and its dialog) instead.
    QCoro::Task<> showIfRequired(std::optional<QString> acceptedVersion, QString userId, OpenDialog openDialog);
    // The profile's version, else the device's key; an unreadable device store counts as not
    // accepted.
    bool needsConsent(const std::optional<QString>& acceptedVersion, const QString& userId) const;
    // Keeps the acceptance on the device (a failure is ignored) and merges it into the profile
    // (a failure is printed and logged as a warning); never fails.
    QCoro::Task<> accept(QString userId) const;

    // The JSON text; fails with "Not authenticated" when nobody is signed in and passes any
    // read failure on.
    QCoro::Task<QString> exportAllUserData() const;

private:
    QCoro::Task<> check(std::optional<QString> acceptedVersion, QString userId, OpenDialog openDialog) const;
    QCoro::Task<QString> gatherExport(QString uid) const;
    // The profile document at `path` and its exported sub-collections and ledgers.
    QCoro::Task<OrderedJson::Object> gatherTree(QString path) const;

    const AppDatabase& m_database;
    const ActiveStoreManager& m_activeStore;
    const OfflineStorageService& m_settingsStore;
    ErrorLoggingService& m_errorLog;
    Clock& m_clock;
    IdentityService* m_identity;
    KeyedSingleFlight<void> m_inFlight;
};
