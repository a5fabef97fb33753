#include "core/services/diagnostics/error_handler.h"

#include "core/modules/service_set.h"
#include "core/services/connectivity/connectivity_service.h"
#include "core/services/diagnostics/error_logging_service.h"
#include "core/utils/clock.h"
#include "core/utils/error_text.h"

#include <QDebug>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQmlError>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QWindow>

namespace {

QString stateName(Qt::ApplicationState state)
{
    switch (state) {
    case Qt::ApplicationActive:
        return QStringLiteral("resumed");
    case Qt::ApplicationSuspended:
        return QStringLiteral("paused");
    case Qt::ApplicationInactive:
        return QStringLiteral("inactive");
    case Qt::ApplicationHidden:
        return QStringLiteral("hidden");
    }
    return QStringLiteral("resumed");
}

QWindow* firstView()
{
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return nullptr;
    const QList<QWindow*> windows = QGuiApplication::topLevelWindows();
    for (QWindow* window : windows) {
        if (window->type() == Qt::Window || window->type() == Qt::Dialog)
            return window;
    }
    return nullptr;
}

}

ErrorHandler::ErrorHandler(ErrorLoggingService& errorLog, ConnectivityService& connectivity, Clock& clock,
                           QObject* parent)
    : QObject(parent), m_errorLog(errorLog), m_connectivity(connectivity), m_clock(clock)
{
}

ErrorHandler& ErrorHandler::current()
{
    return ServiceSet::current().get<ErrorHandler>();
}

QString ErrorHandler::generateSessionId(const Clock& clock)
{
    const quint32 random = QRandomGenerator::global()->bounded(65535u);
    return clock.nowDateTime().toString(QStringLiteral("HHmm")) + QLatin1Char('-')
           + QStringLiteral("%1").arg(random, 4, 16, QLatin1Char('0'));
}

void ErrorHandler::initialize(QQmlEngine* engine)
{
    if (m_initialized)
        return;
    m_sessionId = generateSessionId(m_clock);
    m_errorLog.setSessionId(m_sessionId);

    if (auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        connect(application, &QGuiApplication::applicationStateChanged, this,
                [this](Qt::ApplicationState state) { didChangeAppLifecycleState(stateName(state)); });
    }
    if (QCoreApplication* application = QCoreApplication::instance()) {
        connect(application, &QCoreApplication::aboutToQuit, this,
                [this] { didChangeAppLifecycleState(QStringLiteral("detached")); });
    }
    if (engine) {
        // The engine's warnings come here instead of the console; the sink prints them.
        engine->setOutputWarningsToStandardError(false);
        connect(engine, &QQmlEngine::warnings, this, &ErrorHandler::onQmlWarnings);
    }
    m_onlineReports = m_connectivity.statusStream().listen(this, [this](ConnectivityStatus status) {
        if (status == ConnectivityStatus::online)
            m_errorLog.flushOfflineQueue();
    });

    m_initialized = true;
    qInfo().noquote() << QStringLiteral("✅ ErrorHandler initialized (Windows mode, session: %1)").arg(m_sessionId);
}

void ErrorHandler::onQmlWarnings(const QList<QQmlError>& warnings)
{
    for (const QQmlError& warning : warnings) {
        qWarning().noquote() << warning.toString();
        FrameworkReport report;
        report.exception = warning.description();
        report.stackTrace = warning.url().toString() + QLatin1Char(':') + QString::number(warning.line());
        report.library = QStringLiteral("qml");
        report.context = QStringLiteral("running %1").arg(warning.url().toString());
        report.information = [text = warning.toString()] { return QStringList{text}; };
        // The engine reports warnings, not failures.
        report.silent = true;
        reportFramework(report);
    }
}

QVariantMap ErrorHandler::buildContextMetadata() const
{
    QVariantMap context;
    try {
        if (QWindow* view = firstView()) {
            context.insert(QStringLiteral("screenWidth"), double(view->width()));
            context.insert(QStringLiteral("screenHeight"), double(view->height()));
        }
    } catch (...) {
        qInfo().noquote() << QStringLiteral("⚠️ Metadata: screen size read failed: ") + errorText(std::current_exception());
    }
    context.insert(QStringLiteral("connectivity"),
                   m_connectivity.isOnline() ? QStringLiteral("online") : QStringLiteral("offline"));
    context.insert(QStringLiteral("lifecycleState"), m_lifecycleState);
    context.insert(QStringLiteral("buildMode"), QStringLiteral("release"));
    // Before initialize there is no session id: entries then carry none.
    if (!m_sessionId.isEmpty())
        context.insert(QStringLiteral("sessionId"), m_sessionId);
    return context;
}

QVariantMap ErrorHandler::frameworkContext(const FrameworkReport& report) const
{
    QVariantMap context = buildContextMetadata();
    if (report.context)
        context.insert(QStringLiteral("widgetContext"), *report.context);
    context.insert(QStringLiteral("library"), report.library);
    context.insert(QStringLiteral("errorType"), parseErrorType(report.exception));
    if (report.information) {
        try {
            QString info = report.information().join(QLatin1Char('\n'));
            if (info.size() > widgetInfoLimit)
                info = info.left(widgetInfoLimit) + QStringLiteral("\n... (truncated)");
            context.insert(QStringLiteral("widgetInfo"), info);
        } catch (...) {
            // The error is logged without its further lines.
        }
    }
    return context;
}

void ErrorHandler::reportFramework(const FrameworkReport& report)
{
    m_errorLog.logError(report.exception, frameworkContext(report), report.stackTrace,
                        report.silent ? ErrorSeverity::warning : ErrorSeverity::error);
}

void ErrorHandler::report(const QString& error, const QString& stackTrace)
{
    QVariantMap context = buildContextMetadata();
    context.insert(QStringLiteral("errorType"), parseErrorType(error));
    m_errorLog.logError(error, context, stackTrace.isEmpty() ? std::nullopt : std::optional<QString>(stackTrace),
                        ErrorSeverity::error);
}

void ErrorHandler::didChangeAppLifecycleState(const QString& state)
{
    m_lifecycleState = state;
    if (state == QLatin1String("detached"))
        m_errorLog.markCleanExit();
}

QString ErrorHandler::parseErrorType(const QString& message)
{
    static const QList<std::pair<QString, QString>> rules{
        {QStringLiteral("RenderFlex overflowed"), QStringLiteral("RenderFlex overflow")},
        {QStringLiteral("RenderBox was not laid out"), QStringLiteral("Layout error")},
        {QStringLiteral("setState()"), QStringLiteral("setState after dispose")},
        {QStringLiteral("Null check"), QStringLiteral("Null check error")},
        {QStringLiteral("RangeError"), QStringLiteral("Range error")},
        {QStringLiteral("TypeError"), QStringLiteral("Type error")},
        {QStringLiteral("FormatException"), QStringLiteral("Format exception")},
        {QStringLiteral("SocketException"), QStringLiteral("Network error")},
        {QStringLiteral("TimeoutException"), QStringLiteral("Timeout")},
        {QStringLiteral("FirebaseException"), QStringLiteral("Firebase error")},
        {QStringLiteral("PlatformException"), QStringLiteral("Platform error")},
        {QStringLiteral("LateInitializationError"), QStringLiteral("Late init error")},
        {QStringLiteral("StateError"), QStringLiteral("State error")},
        {QStringLiteral("NoSuchMethodError"), QStringLiteral("Method not found")},
    };
    for (const auto& [needle, type] : rules) {
        if (message.contains(needle))
            return type;
    }
    static const QRegularExpression leadingWord(QStringLiteral("^(\\w+(?:Error|Exception)?)"));
    const QRegularExpressionMatch match = leadingWord.match(message);
    return match.hasMatch() ? match.captured(1) : QStringLiteral("Unknown");
}
