/*
 * Shapes the figures of three providers into four cards, a list of screens by load time and a list
 * of network operations. A change in any of the providers runs show(), which emits changed so that
 * the getters read them again. Only the crash-free provider drives the page status, and only
 * between Loading and Ready; the screen and network sections have statuses of their own. A card
 * shows its figure only when its provider is ready and, for screen load and network, has counted
 * something.
 */
#include "features/super_admin/screens/performance_screen_model.h"

#include "core/modules/service_set.h"
#include "core/providers/provider_scope.h"
#include "features/super_admin/models/monitoring_formats.h"
#include "features/super_admin/providers/monitoring_providers.h"

#include <algorithm>

namespace F = MonitoringFormats;

namespace {

// Compared in lower case, so "Firestore" and "firestore" get the same icon. Other types, and an
// empty one, get "http".
QString operationIcon(const QString& type)
{
    const QString lower = type.toLower();
    if (lower == QLatin1String("firestore"))
        return QStringLiteral("storage");
    if (lower == QLatin1String("auth"))
        return QStringLiteral("security");
    if (lower == QLatin1String("storage"))
        return QStringLiteral("cloud");
    return QStringLiteral("http");
}

}

PerformanceScreenModel::PerformanceScreenModel(QObject* parent) : ScreenModel(parent) {}

PerformanceScreenModel::PerformanceScreenModel(const ServiceSet& services, QObject* parent)
    : PerformanceScreenModel(parent)
{
    attachTo(&services);
}

PerformanceScreenModel::~PerformanceScreenModel() = default;

void PerformanceScreenModel::attach(const ServiceSet* services)
{
    if (!services)
        return;
    // All three handles are filled before show() runs. cards() depends on this, as it tests only
    // the first of them.
    ProviderScope& scope = services->get<ProviderScope>();
    m_crashFree = ProviderHandle<CrashFreeStatsProvider>(&scope.kept<CrashFreeStatsProvider>());
    m_screens = ProviderHandle<ScreenPerformanceProvider>(&scope.kept<ScreenPerformanceProvider>());
    m_network = ProviderHandle<NetworkHealthProvider>(&scope.kept<NetworkHealthProvider>());
    // The casts give the three provider types one common type, which the braced list needs for the
    // loop.
    for (ProviderBase* provider : {static_cast<ProviderBase*>(m_crashFree.get()), static_cast<ProviderBase*>(m_screens.get()),
                                   static_cast<ProviderBase*>(m_network.get())})
        connect(provider, &ProviderBase::changed, this, &PerformanceScreenModel::show);
    show();
}

void PerformanceScreenModel::show()
{
    // A failed crash-free read shows "N/A" on its card, never a 100 % figure.
    setStatus(providerStatus(m_crashFree.get()) == Status::Loading ? Status::Loading : Status::Ready);
    emit changed();
}

void PerformanceScreenModel::refresh()
{
    for (ProviderBase* provider : {static_cast<ProviderBase*>(m_crashFree.get()), static_cast<ProviderBase*>(m_screens.get()),
                                   static_cast<ProviderBase*>(m_network.get())}) {
        // Skips handles that are not filled yet, so a refresh before attach() does nothing.
        if (provider)
            provider->refresh();
    }
}

QVariantList PerformanceScreenModel::cards() const
{
    // Stands for all three handles, since attach() sets them together; the other two are used
    // below without a test.
    if (!m_crashFree)
        return {};
    // The percentage is read in any state but shown only under this flag, so the card falls back
    // to a grey "N/A" while loading or after a failure.
    const bool crashData = providerStatus(m_crashFree.get()) == Status::Ready;
    const double crashFree = m_crashFree->value().value(QStringLiteral("crashFreePercent"), 100.0).toDouble();
    // A ready provider with no measurements would give an average of 0, and "0ms" would look like
    // a perfect result. With totalMeasurements at 0 the card says "N/A" instead.
    const bool screenData = providerStatus(m_screens.get()) == Status::Ready
                         && m_screens->value().value(QStringLiteral("totalMeasurements")).toLongLong() > 0;
    // Shared by the latency and success cards. With no requests, a missing success rate would read
    // as 100 from the default below, so the count has to be above 0 before either figure is shown.
    const bool networkData = providerStatus(m_network.get()) == Status::Ready
                          && m_network->value().value(QStringLiteral("totalRequests")).toLongLong() > 0;
    const qint64 load = m_screens->value().value(QStringLiteral("avgLoadTime")).toLongLong();
    const qint64 latency = m_network->value().value(QStringLiteral("avgLatency")).toLongLong();
    const qint64 rate = m_network->value().value(QStringLiteral("successRate"), 100).toLongLong();
    return {QVariantMap{{"label", "Crash-Free Users"},
                        {"value", crashData ? QString::number(crashFree, 'f', 1) + "%" : QStringLiteral("N/A")},
                        {"icon", crashData ? F::crashFreeIcon(crashFree) : QStringLiteral("help")},
                        {"colour", crashData ? F::crashFreeColour(crashFree) : F::grey}, {"filled", true}},
            QVariantMap{{"label", "Avg Screen Load"}, {"value", screenData ? QString::number(load) + "ms" : "N/A"},
                        {"icon", "speed"}, {"colour", screenData ? F::loadColour(load, true) : F::grey}, {"filled", false}},
            QVariantMap{{"label", "Avg API Latency"}, {"value", networkData ? QString::number(latency) + "ms" : "N/A"},
                        {"icon", "network_check"}, {"colour", networkData ? F::latencyColour(latency, true) : F::grey},
                        {"filled", false}},
            QVariantMap{{"label", "API Success Rate"}, {"value", networkData ? QString::number(rate) + "%" : "N/A"},
                        {"icon", "check_circle"}, {"colour", networkData ? F::successColour(rate) : F::grey}, {"filled", false}}};
}

ScreenModel::Status PerformanceScreenModel::screensStatus() const
{
    // Loading stands in until the provider is attached, so the section waits instead of looking
    // empty.
    return m_screens ? providerStatus(m_screens.get()) : Status::Loading;
}

QString PerformanceScreenModel::screensHeader() const
{
    // A missing total reads as 0, so the header says "0 measurements (24h)" when there is no
    // figure; it is blank only before attach().
    return m_screens ? QString::number(m_screens->value().value(QStringLiteral("totalMeasurements")).toLongLong())
                           + QStringLiteral(" measurements (24h)")
                     : QString();
}

QVariantList PerformanceScreenModel::screens() const
{
    if (!m_screens)
        return {};
    const QVariantMap all = m_screens->value().value(QStringLiteral("screens")).toMap();
    QList<std::pair<QString, qint64>> rows;
    // The cast drops the fraction, so 812.9 becomes 812. The sort, the label, the colour and the
    // bar below all use this whole number.
    for (auto it = all.begin(); it != all.end(); ++it)
        rows.append({it.key(), qint64(it.value().toDouble())});
    // Slowest first. The map hands out its keys in order and the sort is stable, so ties stay
    // alphabetical: Bill 300, Cart 300 and Home 800 come out as Home, Bill, Cart.
    std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    QVariantList shown;
    // A full bar is 1000 ms: 250 fills 0.25, and 1800 is held at 1.0. The value is made a double
    // before dividing, as whole-number division would give 0 for everything below 1000.
    for (const auto& [name, ms] : rows)
        shown.append(QVariantMap{{"name", name}, {"ms", QString::number(ms) + "ms"}, {"label", F::loadLabel(ms)},
                                 {"colour", F::loadColour(ms, false)}, {"fill", std::clamp(double(ms) / 1000, 0.0, 1.0)}});
    return shown;
}

ScreenModel::Status PerformanceScreenModel::networkStatus() const
{
    return m_network ? providerStatus(m_network.get()) : Status::Loading;
}

QString PerformanceScreenModel::networkHeader() const
{
    return m_network ? QString::number(m_network->value().value(QStringLiteral("totalRequests")).toLongLong())
                           + QStringLiteral(" requests (24h)")
                     : QString();
}

QVariantList PerformanceScreenModel::operations() const
{
    if (!m_network)
        return {};
    QVariantList rows;
    // The operations keep the order the provider gives them, unlike the screens, which are sorted.
    for (const QVariant& item : m_network->value().value(QStringLiteral("operations")).toList()) {
        const QVariantMap op = item.toMap();
        const QString type = op.value(QStringLiteral("type")).toString();
        const qint64 latency = op.value(QStringLiteral("avgLatency")).toLongLong();
        // A missing rate reads as 100, while a missing latency or count reads as 0. An entry with
        // type "auth", count 3 and avgLatency 120 gives "AUTH", "3 calls", "120ms" and "100%".
        const qint64 rate = op.value(QStringLiteral("successRate"), 100).toLongLong();
        rows.append(QVariantMap{{"type", type.toUpper()}, {"icon", operationIcon(type)},
                                {"calls", QString::number(op.value(QStringLiteral("count")).toLongLong()) + " calls"},
                                {"latency", QString::number(latency) + "ms"}, {"latencyColour", F::latencyColour(latency, false)},
                                {"rate", QString::number(rate) + "%"}, {"rateColour", F::successColour(rate)}});
    }
    return rows;
}
