#pragma once
#include "core/data/db/snapshot_stream.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <exception>
#include <functional>
#include <optional>

class Clock;
class ConnectivityService;
class ErrorLoggingService;
class QQmlEngine;
class QQmlError;

// The catcher of errors nobody handled. Once the cloud is ready the start initialises it: it
// takes a session id, hears the QML engine's warnings (logged as warnings), follows the
// application's state for the context of later entries ("detached" at quit sets the clean-exit
// flag), and flushes the offline error queue whenever the device is back online. The platform
// sink (Qt's critical messages, uncaught exceptions) hands its errors to report().
class ErrorHandler : public QObject
{
    Q_OBJECT
public:
    static constexpr int widgetInfoLimit = 2000;

    // What the toolkit tells about an error it caught.
    struct FrameworkReport
    {
        QString exception;
        QString stackTrace;
        QString library;
        std::optional<QString> context;              // what it was doing
        std::function<QStringList()> information;   // further lines; may throw
        bool silent = false;
    };

    ErrorHandler(ErrorLoggingService& errorLog, ConnectivityService& connectivity, Clock& clock,
                 QObject* parent = nullptr);

    // The current context's handler, for the product's static-looking calls.
    static ErrorHandler& current();

    // Once per run; later calls change nothing. `engine` is the one whose warnings are heard.
    void initialize(QQmlEngine* engine);
    bool isInitialized() const { return m_initialized; }
    QString sessionId() const { return m_sessionId; }

    // Logs an error with the device's context, severity error, without waiting. Never throws.
    void report(const QString& error, const QString& stackTrace = {});
    void reportFramework(const FrameworkReport& report);
    // Records the state for later contexts; "detached" marks the clean exit.
    void didChangeAppLifecycleState(const QString& state);

    // The device's state for an entry: view size, connectivity, lifecycle, build mode, session.
    QVariantMap buildContextMetadata() const;
    QVariantMap frameworkContext(const FrameworkReport& report) const;
    static QString parseErrorType(const QString& message);
    // "hhmm-xxxx": the local hour and minute, then four hexadecimal digits.
    static QString generateSessionId(const Clock& clock);

private:
    void onQmlWarnings(const QList<QQmlError>& warnings);

    ErrorLoggingService& m_errorLog;
    ConnectivityService& m_connectivity;
    Clock& m_clock;
    QString m_sessionId;
    QString m_lifecycleState = QStringLiteral("resumed");
    bool m_initialized = false;
    StreamSubscription m_onlineReports;
};
