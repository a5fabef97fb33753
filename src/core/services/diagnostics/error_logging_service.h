#pragma once
#include "core/async/async_mutex.h"
#include "core/data/db/snapshot_stream.h"
#include "core/data/db/timestamp.h"
#include "core/platform/identity_service.h"
#include "core/services/diagnostics/error_log_entry.h"

#include <QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <memory>
#include <optional>

class AppDatabase;
class ConnectivityService;
class KeyValueStore;
class OfflineStorageService;
struct WriteRejection;

// The app's own error report store: each logged error becomes one `error_logs` document of the
// active database, counted in `error_logs_meta/counts`; offline it waits on the device under
// "pending_error_logs" (200 at most, oldest dropped). It also keeps errors that came before the
// cloud was ready and notices a run that did not end cleanly; the operator console reads the log
// through the cloud's functions alone. Nothing here lets a failure of its own reach the caller. Secrets are scrubbed before
// an entry is written or queued, and one shape of message (its ids and numbers aside) is written
// at most once a second, repeats counted into its next entry. The store takes entries only from
// a signed-in caller: with nobody signed in they wait on the device, and go out as the next
// user's once one signs in.
class ErrorLoggingService : public QObject
{
    Q_OBJECT
public:
    static constexpr int offlineQueueLimit = 200;
    static constexpr auto pendingKey = "pending_error_logs";
    static constexpr auto preStartCrashKey = "pre_firebase_crash";
    static constexpr auto cleanExitKey = "app_clean_exit";
    static constexpr auto cleanExitTimeKey = "app_clean_exit_ts";

    // The device keys are read through the settings store's handle, never opened here.
    ErrorLoggingService(const AppDatabase& database, const OfflineStorageService& settingsStore,
                        const ConnectivityService& connectivity, Clock& clock, QObject* parent = nullptr);

    // The current context's log, for the product's static-looking calls.
    static ErrorLoggingService& current();

    // Who is signed in; none: entries carry no user. A sign-in flushes what waited for it.
    void setIdentity(IdentityService* identity);
    // The installed version entries carry; the build's version until told otherwise.
    void setAppVersion(const QString& version) { m_appVersion = version; }
    void setSessionId(const QString& sessionId) { m_sessionId = sessionId; }
    std::optional<QString> sessionId() const { return m_sessionId; }
    // The name of the route shown; an empty name keeps the last one.
    void setCurrentScreenName(const QString& name);

    // Completes once the entry is written (online) or queued (offline); never fails.
    QCoro::Task<> logError(QString error, QVariantMap context, std::optional<QString> stackTrace = std::nullopt,
                           ErrorSeverity severity = ErrorSeverity::error);
    // A write the store of record refused, as an error; never one of this log's own, whose
    // entry would be refused again, and so on.
    void logRejectedWrite(const WriteRejection& rejection);
    // Writes the queued entries in one batch and takes them off the queue; one flush at a time.
    // Entries queued with nobody signed in go out as the signed-in user's; another user's are
    // dropped, as the store would refuse them for ever.
    QCoro::Task<> flushOfflineQueue();

    // Errors from before the cloud was ready, kept on the device and logged once it is.
    QCoro::Task<> savePreFirebaseCrash(QString error, QString stackTrace);
    QCoro::Task<> flushPreFirebaseCrashes();
    // The start check: a run that left "app_clean_exit" false ended without a clean exit.
    QCoro::Task<> markAppStarted();
    QCoro::Task<> markCleanExit();

    // The entry logError would write now, or nothing when a context value has the wrong kind.
    std::optional<ErrorLogEntry> buildEntry(const QString& message, const QVariantMap& context,
                                            const std::optional<QString>& stackTrace, ErrorSeverity severity) const;

private:
    struct Recent
    {
        Timestamp written;
        int repeats = 0;
    };

    KeyValueStore* device() const;
    // Who the identity has signed in; none without an identity.
    IdentityService::MaybeUser signedInUser() const;
    // The cloud's store, which takes entries only from a signed-in caller, is active and nobody
    // is signed in.
    bool waitsForSignIn() const;
    // False when a message of the same shape was written less than a second ago (the repeat is
    // counted).
    bool admit(const QString& shape, QVariantMap& metadata);
    void queueOffline(const ErrorLogEntry& entry);
    QCoro::Task<> writeOnline(ErrorLogEntry entry);

    const AppDatabase& m_database;
    const OfflineStorageService& m_settingsStore;
    const ConnectivityService& m_connectivity;
    Clock& m_clock;
    IdentityService* m_identity = nullptr;
    StreamSubscription m_signIns;
    QString m_appVersion;
    std::optional<QString> m_sessionId;
    QString m_screenName;
    QHash<QString, Recent> m_recent;
    // Shared with the flushes under way, which may end after the service.
    std::shared_ptr<AsyncMutex> m_flushing = std::make_shared<AsyncMutex>();
};
