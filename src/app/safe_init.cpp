#include "app/safe_init.h"

#include "core/async/timeout_error.h"
#include "core/async/with_timeout.h"

#include <QDebug>

namespace {

QCoro::Task<> started(SafeInit::Action action)
{
    co_await action();
}

}

QCoro::Task<> SafeInit::operator()(QString name, Action action) const
{
    const std::chrono::milliseconds limit = this->limit;
    Clock& clock = this->clock;
    const WarningLog logWarning = this->logWarning;
    try {
        co_await withTimeout(started(std::move(action)), limit, clock);
    } catch (const TimeoutError&) {
        qInfo().noquote() << QStringLiteral("⚠️ %1 init timed out after %2s — continuing without it")
                                 .arg(name)
                                 .arg(std::chrono::duration_cast<std::chrono::seconds>(limit).count());
    } catch (const std::exception& error) {
        qInfo().noquote() << QStringLiteral("⚠️ %1 init failed (non-fatal): %2").arg(name, QString::fromUtf8(error.what()));
        if (logWarning)
            logWarning(error, name + QStringLiteral(" init"));
    } catch (...) {
        const std::runtime_error error("unknown error");
        qInfo().noquote() << QStringLiteral("⚠️ %1 init failed (non-fatal): unknown error").arg(name);
        if (logWarning)
            logWarning(error, name + QStringLiteral(" init"));
    }
}
