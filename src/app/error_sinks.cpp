/*
 * Catches errors that nothing else handled and sends them to the console and to the registered
 * targets. Qt's critical and fatal messages and terminating exceptions share one reporting path,
 * while errors from the uncaught-error hook take another that can also keep them for later. The
 * targets are process-wide and may be set after the handlers are installed; until then errors are
 * only printed.
 */
#include "app/error_sinks.h"

#include "core/utils/error_text.h"
#include "core/utils/uncaught_errors.h"

#include <QDebug>
#include <QString>
#include <cstdio>
#include <exception>
#include <stdexcept>

namespace ErrorSinks {
namespace {

Targets& targets()
{
    static Targets current;
    return current;
}

QtMessageHandler& previousHandler()
{
    static QtMessageHandler handler = nullptr;
    return handler;
}

bool cloudReady()
{
    return targets().cloudReady && targets().cloudReady();
}

// Reporting may itself log a critical message. The flag lets that one through as a plain line
// instead of reporting again without end, and being per thread it does not hide errors from other
// threads.
thread_local bool inPlatformSink = false;

void forward(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (QtMessageHandler previous = previousHandler()) {
        previous(type, context, message);
        return;
    }
    std::fprintf(stderr, "%s\n", qFormatLogMessage(type, context, message).toUtf8().constData());
    if (type == QtFatalMsg)
        std::abort();
}

// Reports the error once the cloud is ready; gives the console line that shows it.
QString reportPlatformError(const QString& message)
{
    if (cloudReady() && targets().report)
        targets().report(std::make_exception_ptr(std::runtime_error(message.toStdString())));
    return QStringLiteral("🟡 PlatformDispatcher.onError: ") + message;
}

// The app's own console lines lead with the emoji of their kind and pass as they are.
bool isOwnLine(const QString& message)
{
    // Emoji start above this bound even as UTF-16 halves: the first unit of 🔴 is 0xD83D, while a
    // Latin "E" is 0x45.
    return !message.isEmpty() && message.at(0).unicode() >= 0x2000;
}

void onMessage(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    // Warnings only print: the QML engine's reach the error handler on their own.
    if ((type == QtCriticalMsg || type == QtFatalMsg) && !inPlatformSink && !isOwnLine(message)) {
        inPlatformSink = true;
        const QString line = reportPlatformError(message);
        inPlatformSink = false;
        forward(type, context, line);
        return;
    }
    forward(type, context, message);
}

void onTerminate()
{
    // There is no current exception when terminate was called for another reason; the process then
    // just aborts.
    if (std::exception_ptr error = std::current_exception())
        platformSink(errorText(error));
    std::abort();
}

}

void zoneSink(std::exception_ptr error)
{
    qInfo().noquote() << QStringLiteral("🔴 runZonedGuarded caught: ") + errorText(error);
    if (cloudReady()) {
        if (targets().report)
            targets().report(error);
    } else if (targets().keepPreStartCrash) {
        targets().keepPreStartCrash(error);
    }
}

void platformSink(const QString& message)
{
    // Written straight to stderr, since a Qt critical message would come back through onMessage
    // and be reported twice.
    const QByteArray line = reportPlatformError(message).toUtf8();
    std::fprintf(stderr, "%s\n", line.constData());
}

void install()
{
    // A second installation would make onMessage its own previous handler, and forward would then
    // call it endlessly.
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    UncaughtErrors::setHandler(&zoneSink);
    previousHandler() = qInstallMessageHandler(&onMessage);
    std::set_terminate(&onTerminate);
}

void setTargets(Targets value)
{
    targets() = std::move(value);
}

}
