/*
 * Fetches the console's monitoring figures and sends its clean-up commands, each method making one
 * cloud call through the helper called(). That helper logs a failure and throws it on, and no
 * method here catches it, so it reaches whoever awaits the task. On success a method unpacks one
 * field of the reply, and an absent field becomes an empty list, an empty map or zero. The
 * function helper and the clock are held by reference and must outlive the service.
 */
#include "features/super_admin/services/monitoring_service.h"

#include "core/services/cloud_function_helper.h"
#include "core/utils/clock.h"
#include "core/utils/error_text.h"
#include "domain/functions/function_contract.h"
#include "domain/monitoring/diagnostic_figures.h"

#include <QDebug>

namespace {

// The call's reply, or its failure after the console line.
QCoro::Task<QVariantMap> called(const CloudFunctionHelper& functions, CallableFunction function, QVariantMap data,
                                QString what)
{
    try {
        const QVariantMap reply = co_await functions.call(function, std::move(data));
        co_return reply;
    } catch (...) {
        // A catch-all has no exception variable, so the failure is handed over as an exception
        // pointer. `what` is a by-value parameter because it is read here, after the wait, when a
        // caller's temporary may be gone.
        qInfo().noquote() << QStringLiteral("❌ Failed to ") + what + QStringLiteral(": ") + errorText(std::current_exception());
        throw;
    }
}

}

MonitoringService::MonitoringService(const CloudFunctionHelper& functions, const Clock& clock)
    : m_functions(functions), m_clock(clock)
{
}

QCoro::Task<QList<GroupedError>> MonitoringService::getGroupedErrors() const
{
    // Taken before the wait: reading m_clock afterwards would go through the service, which may no
    // longer exist when the call resumes.
    const Clock& clock = m_clock;
    const QVariantMap reply = co_await called(m_functions, CloudFunctions::getGroupedErrors, {}, "get grouped errors");
    co_return ErrorGroups::groupsFromWire(reply.value(QStringLiteral("groups")).toList(), clock);
}

QCoro::Task<QList<DailyErrorCount>> MonitoringService::getDailyErrorCounts() const
{
    const QVariantMap reply = co_await called(m_functions, CloudFunctions::getDailyErrorCounts, {}, "get daily error counts");
    co_return ErrorGroups::daysFromWire(reply.value(QStringLiteral("days")).toList());
}

QCoro::Task<QVariantMap> MonitoringService::getHealthSummary() const
{
    const QVariantMap reply = co_await called(m_functions, CloudFunctions::getHealthSummary, {}, "get health summary");
    co_return reply.value(QStringLiteral("summary")).toMap();
}

QCoro::Task<> MonitoringService::markResolved(QString documentId) const
{
    QVariantMap data{{QStringLiteral("id"), documentId}};
    // The reply isn't used; a task that ends without throwing is the only sign of success.
    co_await called(m_functions, CloudFunctions::markErrorResolved, std::move(data), "mark resolved");
}

QCoro::Task<int> MonitoringService::resolveGroup(GroupedError group) const
{
    QVariantMap data;
    // Exactly one key is sent. The latest entry's hash stands for the whole group; a group without
    // one, holding entries e1 and e2, sends "ids" with those two.
    if (group.latestEntry.errorHash)
        data.insert(QStringLiteral("errorHash"), *group.latestEntry.errorHash);
    else
        data.insert(QStringLiteral("ids"), group.entryIds);
    const QVariantMap reply =
        co_await called(m_functions, CloudFunctions::markErrorGroupResolved, std::move(data), "mark all resolved");
    // toInt() gives 0 for an absent or non-numeric field, so 0 doesn't prove that the group had
    // nothing left to resolve.
    co_return reply.value(QStringLiteral("resolved")).toInt();
}

QCoro::Task<int> MonitoringService::deleteOldLogs() const
{
    // No age is sent, so what counts as old is decided by the cloud function.
    const QVariantMap reply = co_await called(m_functions, CloudFunctions::deleteOldErrorLogs, {}, "delete old logs");
    co_return reply.value(QStringLiteral("deleted")).toInt();
}

QCoro::Task<QVariantMap> MonitoringService::getCrashFreeStats() const
{
    const QVariantMap reply = co_await called(m_functions, CloudFunctions::getCrashFreeStats, {}, "get crash-free stats");
    co_return reply.value(QStringLiteral("stats")).toMap();
}

QCoro::Task<QVariantMap> MonitoringService::getScreenPerformanceSummary() const
{
    const QVariantMap reply =
        co_await called(m_functions, CloudFunctions::getScreenPerformanceSummary, {}, "get screen performance");
    co_return reply.value(QStringLiteral("summary")).toMap();
}

QCoro::Task<QVariantMap> MonitoringService::getNetworkHealthSummary() const
{
    const QVariantMap reply = co_await called(m_functions, CloudFunctions::getNetworkHealthSummary, {}, "get network health");
    co_return reply.value(QStringLiteral("summary")).toMap();
}

QCoro::Task<QVariantMap> MonitoringService::getUsageSummary() const
{
    const QVariantMap reply = co_await called(m_functions, CloudFunctions::getUsageSummary, {}, "get usage summary");
    // The other summaries go out as received; this one is converted first, so its consumers get
    // typed values under "users".
    co_return DiagnosticFigures::usageSummaryFromWire(reply.value(QStringLiteral("summary")).toMap());
}

QCoro::Task<int> MonitoringService::seedUserUsage() const
{
    const QVariantMap reply = co_await called(m_functions, CloudFunctions::seedUserUsage, {}, "seed usage");
    co_return reply.value(QStringLiteral("seeded")).toInt();
}
