/*
 * Presents a usage summary held by one kept provider. show() turns the provider's state into the
 * page status, while totals(), operations() and users() format the summary anew at each read, so
 * the model holds no figures of its own that could go stale. The three return nothing until
 * attach() has obtained the handle. seed() is a separate run against the service that refreshes
 * the summary when it succeeds.
 */
#include "features/super_admin/screens/user_costs_screen_model.h"

#include "core/modules/service_set.h"
#include "core/providers/provider_scope.h"
#include "core/services/diagnostics/user_usage.h"
#include "features/super_admin/models/monitoring_formats.h"
#include "features/super_admin/providers/monitoring_providers.h"
#include "features/super_admin/services/monitoring_service.h"

namespace F = MonitoringFormats;

namespace {

// Fixed notation keeps small amounts from turning into an exponent: 0.00042 with four decimals
// reads "$0.0004".
QString dollars(double value, int decimals)
{
    return QStringLiteral("$") + QString::number(value, 'f', decimals);
}

QVariantMap figure(const char* label, const QString& value, const char* icon, const QString& colour)
{
    return {{"label", label}, {"value", value}, {"icon", icon}, {"colour", colour}};
}

}

UserCostsScreenModel::UserCostsScreenModel(QObject* parent) : ScreenModel(parent) {}

UserCostsScreenModel::UserCostsScreenModel(const ServiceSet& services, QObject* parent) : UserCostsScreenModel(parent)
{
    attachTo(&services);
}

UserCostsScreenModel::~UserCostsScreenModel() = default;

void UserCostsScreenModel::attach(const ServiceSet* services)
{
    if (!services)
        return;
    m_service = &services->get<const MonitoringService>();
    m_summary = ProviderHandle<UsageSummaryProvider>(&services->get<ProviderScope>().kept<UsageSummaryProvider>());
    connect(m_summary.get(), &ProviderBase::changed, this, &UserCostsScreenModel::show);
    // The kept provider may hold a value from an earlier visit and then has no change to announce,
    // so its state is shown right away.
    show();
}

void UserCostsScreenModel::show()
{
    // A refresh keeps the figures on show until the new ones arrive.
    if (m_summary->hasValue() && !m_summary->hasError()) {
        // An absent "totalUsers" converts to 0 as well, so a summary without that key counts as
        // Empty.
        setStatus(m_summary->value().value(QStringLiteral("totalUsers")).toLongLong() == 0 ? Status::Empty : Status::Ready);
    } else {
        // Reached without a value or with an error, so a failed refresh puts the error in place of
        // the figures even if an older value is still held.
        showProviderState(*m_summary, QStringLiteral("Error: ") + m_summary->errorText());
    }
    emit changed();
}

void UserCostsScreenModel::refresh()
{
    if (m_summary)
        m_summary->refresh();
}

QVariantMap UserCostsScreenModel::totals() const
{
    if (!m_summary)
        return {};
    // Keys absent from the summary convert to 0, so the costs then read "$0.00" instead of blank.
    const QVariantMap s = m_summary->value();
    return {{"totalCost", dollars(s.value("totalCost").toDouble(), 2)},
            {"adminCost", dollars(s.value("adminCost").toDouble(), 2)},
            {"userCost", dollars(s.value("userCost").toDouble(), 2)},
            {"totalUsers", F::usersText(s.value("totalUsers").toLongLong())},
            {"adminUsers", F::adminsText(s.value("adminUsers").toLongLong())},
            {"regularUsers", F::regularUsersText(s.value("regularUsers").toLongLong())}};
}

QVariantList UserCostsScreenModel::operations() const
{
    if (!m_summary)
        return {};
    const QVariantMap s = m_summary->value();
    // Both helpers take the summary's own key names; a misspelt key would not fail but show as
    // zero.
    const auto count = [&](const char* key) { return F::formatNumber(s.value(QLatin1String(key)).toLongLong()); };
    const auto bytes = [&](const char* key) { return F::formatBytes(s.value(QLatin1String(key)).toLongLong()); };
    return {figure("Reads", count("totalReads"), "visibility", F::green),
            figure("Writes", count("totalWrites"), "edit", F::orange),
            figure("Functions", count("totalFunctionCalls"), "functions", F::purple),
            figure("Bandwidth", bytes("totalNetworkBytes"), "swap_vert", F::blue),
            figure("Uploads", bytes("totalStorageUpload"), "cloud_upload", F::teal),
            figure("Downloads", bytes("totalStorageDownload"), "cloud_download", "#3949AB")};
}

QVariantList UserCostsScreenModel::users() const
{
    if (!m_summary)
        return {};
    // The first of each pair must match a key of costBreakdown(), as an unknown key reads as 0 and
    // its chip silently disappears. The order here is the order on the card.
    static const QList<std::pair<const char*, const char*>> chips{
        {"reads", "Reads"},          {"writes", "Writes"},         {"deletes", "Deletes"},
        {"storage", "DB Storage"},   {"functions", "Functions"},   {"bandwidth", "Bandwidth"},
        {"fileStorage", "File Storage"}, {"downloads", "Downloads"}};
    QVariantList cards;
    for (const QVariant& item : m_summary->value().value(QStringLiteral("users")).toList()) {
        const UserUsage usage = item.value<UserUsage>();
        const QVariantMap breakdown = usage.costBreakdown();
        QVariantList shown;
        for (const auto& [key, label] : chips) {
            const double value = breakdown.value(QLatin1String(key)).toDouble();
            // Items that cost nothing get no chip. The test is on the unrounded value, so 0.000001
            // still gets one, reading "$0.00000" at five decimals.
            if (value > 0)
                shown.append(QVariantMap{{"text", QString::fromLatin1(label) + QStringLiteral(": $") + QString::number(value, 'f', 5)}});
        }
        // The user id stands in only where there is no email at all. Stored bytes are divided as a
        // double to keep the fraction: 1572864 / 1048576 gives "1.5MB".
        cards.append(QVariantMap{
            {"name", usage.email.value_or(usage.userId)},
            {"isAdmin", usage.isAdmin},
            {"cost", dollars(usage.estimatedCost(), 4)},
            {"first", QVariantList{figure("Reads", F::formatNumber(usage.firestoreReads), "", F::green),
                                   figure("Writes", F::formatNumber(usage.firestoreWrites), "", F::orange),
                                   figure("Deletes", F::formatNumber(usage.firestoreDeletes), "", F::red),
                                   figure("Storage", QString::number(double(usage.storageBytes) / 1048576, 'f', 1) + "MB", "", "#546E7A")}},
            {"second", QVariantList{figure("Bandwidth", F::formatBytes(usage.networkEgressBytes), "", F::blue),
                                    figure("Functions", F::formatNumber(usage.functionCalls), "", F::purple),
                                    figure("Uploads", F::formatBytes(usage.storageUploadBytes), "", F::teal),
                                    figure("Downloads", F::formatBytes(usage.storageDownloadBytes), "", "#3949AB")}},
            {"chips", shown}});
    }
    return cards;
}

void UserCostsScreenModel::seed()
{
    // A second call during a run must stop here, before it wipes the result text and raises the
    // flag again.
    if (!m_service || isRunning(QStringLiteral("seed")))
        return;
    // Raised before run(), so the callbacks are sure to lower it afterwards; the text of the last
    // attempt goes at the same time.
    m_seeding = true;
    m_seedResult.clear();
    emit changed();
    run(
        QStringLiteral("seed"), [this] { return m_service->seedUserUsage(); },
        [this](int seeded) {
            m_seeding = false;
            m_seedResult = QStringLiteral("Seeded %1 users").arg(seeded);
            emit changed();
            // The summary is kept, so without this the page would go on showing the figures from
            // before the seeding. After a failure it is left alone.
            refresh();
        },
        [this](const QString& error) {
            m_seeding = false;
            m_seedResult = QStringLiteral("Error: ") + error;
            emit changed();
        });
}
