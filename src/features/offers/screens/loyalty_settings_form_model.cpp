/*
 * Backs the reward rules form and the link to a shared programme. `attach` copies the stored
 * settings into `m_start`, from which the start getters and `startTexts` fill the fields. On the
 * way back `parse` rebuilds a full `LoyaltySettings` from the texts, and `saveRules` sends it only
 * if each check passes. `saveRules` and `link` share the form error and the `saving` guard, so
 * only one of them runs at a time.
 */
#include "features/offers/screens/loyalty_settings_form_model.h"

#include "core/modules/service_set.h"
#include "core/providers/provider_scope.h"
#include "features/khata/providers/loyalty_providers.h"
#include "features/khata/services/loyalty_service.h"
#include "features/offers/screens/offers_loyalty_rows.h"

#include <QStringList>
#include <cmath>

namespace {

// Owns its settings by value for the length of the await; `linkedBranch` does the same with the
// store id.
QCoro::Task<> savedRules(const LoyaltyService* loyalty, LoyaltySettings settings)
{
    co_await loyalty->saveSettings(std::move(settings));
}

QCoro::Task<> linkedBranch(const LoyaltyService* loyalty, QString programStoreId)
{
    co_await loyalty->linkBranch(std::move(programStoreId));
}

std::optional<double> realOf(const QString& text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
}

// The settings form's readers: any sign, an empty text failing.
bool readSettingsReal(const QVariantMap& texts, const char* key, double* read, QString* error)
{
    // A key absent from the map reads as an empty text and fails like a blank field. The key also
    // goes into the message, as in "Invalid pointValue.", so renaming a key changes what the user
    // sees.
    const std::optional<double> value = realOf(texts.value(QLatin1String(key)).toString());
    if (!value) {
        *error = QStringLiteral("Invalid ") + QLatin1String(key) + QLatin1Char('.');
        return false;
    }
    *read = *value;
    return true;
}

// Writes `*read` only on success. "30" and "-5" pass, while "30.0", an empty text and a number
// beyond 64 bits fail.
bool readSettingsWhole(const QVariantMap& texts, const char* key, qint64* read, QString* error)
{
    bool ok = false;
    const qint64 value = texts.value(QLatin1String(key)).toString().trimmed().toLongLong(&ok);
    if (!ok) {
        *error = QLatin1String(key) + QStringLiteral(" must be a whole number.");
        return false;
    }
    *read = value;
    return true;
}

}  // namespace

LoyaltySettingsFormModel::LoyaltySettingsFormModel(QObject* parent) : OffersFormModel(parent) {}

LoyaltySettingsFormModel::LoyaltySettingsFormModel(const ServiceSet& services, QObject* parent)
    : LoyaltySettingsFormModel(parent)
{
    attachTo(&services);
}

// `m_started` is set even when there are no services, and the form then starts from a default
// `LoyaltySettings`. The signal comes last so that bindings read the new settings and the flag
// together.
void LoyaltySettingsFormModel::attach(const ServiceSet* services)
{
    OffersFormModel::attach(services);
    if (services) {
        const ProviderHandle<LoyaltySettingsProvider> stored = services->get<ProviderScope>().watch<LoyaltySettingsProvider>();
        // Held as a copy, so a later change in the provider does not alter the starting texts
        // under the user's edits.
        m_start = stored->value();
    }
    m_started = true;
    emit formChanged();
}

// The keys must match those `parse` looks up, and each tier line must keep the shape it splits: a
// tier Gold with spend 5000 and multiplier 1.5 becomes "Gold,5000.0,1.5".
QVariantMap LoyaltySettingsFormModel::startTexts() const
{
    QStringList tiers;
    for (const LoyaltyTier& tier : m_start.tiers)
        tiers.append(tier.name + QLatin1Char(',') + shortestRealText(tier.minimumSpend) + QLatin1Char(',')
                     + shortestRealText(tier.multiplier));
    return {{QStringLiteral("spendPerPoint"), shortestRealText(m_start.spendPerPoint)},
            {QStringLiteral("pointValue"), shortestRealText(m_start.pointValue)},
            {QStringLiteral("minimumRedeemPoints"), QString::number(m_start.minimumRedeemPoints)},
            {QStringLiteral("maximumRedeemPercent"), shortestRealText(m_start.maximumRedeemPercent)},
            {QStringLiteral("expiryDays"), QString::number(m_start.expiryDays)},
            {QStringLiteral("referralPoints"), QString::number(m_start.referralPoints)},
            {QStringLiteral("referralMinimumSpend"), shortestRealText(m_start.referralMinimumSpend)},
            {QStringLiteral("tiers"), tiers.join(QLatin1Char('\n'))}};
}

// Tiers are checked before the single fields, so a bad tier line is reported even if a field is
// wrong too. Blank lines are skipped, and an empty tiers text gives an empty tier list.
LoyaltySettingsFormModel::Parsed LoyaltySettingsFormModel::parse(const QVariantMap& texts, bool enabled, bool stacking)
{
    LoyaltySettings settings;
    for (const QString& line : texts.value(QStringLiteral("tiers")).toString().split(QLatin1Char('\n'))) {
        if (line.trimmed().isEmpty())
            continue;
        // The comma is the only separator and has no escape, so a name such as "Gold, VIP" yields
        // four parts and is refused.
        const QStringList parts = line.split(QLatin1Char(','));
        if (parts.size() != 3)
            return {std::nullopt, tierParts};
        const std::optional<double> minimum = realOf(parts.at(1));
        const std::optional<double> multiplier = realOf(parts.at(2));
        if (!minimum || !multiplier)
            return {std::nullopt, tierNumbers};
        settings.tiers.append({parts.at(0).trimmed(), *minimum, *multiplier});
    }
    QString error;
    // The `||` chain stops at the first reader that fails, so `error` names the first bad field in
    // this order.
    if (!readSettingsReal(texts, "spendPerPoint", &settings.spendPerPoint, &error)
        || !readSettingsReal(texts, "pointValue", &settings.pointValue, &error)
        || !readSettingsWhole(texts, "minimumRedeemPoints", &settings.minimumRedeemPoints, &error)
        || !readSettingsReal(texts, "maximumRedeemPercent", &settings.maximumRedeemPercent, &error)
        || !readSettingsWhole(texts, "expiryDays", &settings.expiryDays, &error)
        || !readSettingsWhole(texts, "referralPoints", &settings.referralPoints, &error)
        || !readSettingsReal(texts, "referralMinimumSpend", &settings.referralMinimumSpend, &error))
        return {std::nullopt, error};
    settings.enabled = enabled;
    settings.allowStacking = stacking;
    return {settings, {}};
}

void LoyaltySettingsFormModel::saveRules(const QVariantMap& texts, bool enabled, bool stacking)
{
    // `saving` covers both actions, so a running link blocks this save just as a running save
    // blocks `link`.
    if (!services() || saving())
        return;
    setFormError({});
    Parsed parsed = parse(texts, enabled, stacking);
    if (!parsed.settings) {
        setFormError(parsed.error);
        return;
    }
    const LoyaltyService* loyalty = &services()->get<const LoyaltyService>();
    const LoyaltySettings settings = *parsed.settings;
    // The messenger is tested when the save succeeds, not when it starts, since the page's host
    // may be gone by then and the `QPointer` has become null.
    saveThrough(saveAction, [=] { return savedRules(loyalty, settings); }, [this] {
        if (m_messenger)
            m_messenger->showSnackBar({savedText});
    });
}

void LoyaltySettingsFormModel::link(const QString& programStoreId)
{
    if (!services() || saving())
        return;
    setFormError({});
    const LoyaltyService* loyalty = &services()->get<const LoyaltyService>();
    // Trimmed before the capture, so the lambda holds its own copy of the id; an empty id is not
    // refused here but passed to the service.
    const QString id = programStoreId.trimmed();
    saveThrough(linkAction, [=] { return linkedBranch(loyalty, id); }, [] {});
}

// The form does not own the messenger. Setting the same one again emits nothing, which spares
// bindings a needless update.
void LoyaltySettingsFormModel::setMessenger(SnackBarMessenger* messenger)
{
    if (m_messenger == messenger)
        return;
    m_messenger = messenger;
    emit messengerChanged();
}
