/*
 * Feeds the offers and loyalty page from five watched sources: settings, enrolments, offers,
 * ledger and credit customers. A change in one of them rebuilds all three row lists and then emits
 * a single signal, on which the page reads the loading, error and summary getters again; those
 * answer straight from the providers. Writes run as named actions on the services and alter no row
 * themselves, so a new state shows once a provider reports it. `attach` fills the clock and the
 * handles that the rest relies on.
 */
#include "features/offers/screens/offers_loyalty_screen_model.h"

#include "core/modules/service_set.h"
#include "core/providers/provider_scope.h"
#include "core/utils/clock.h"
#include "domain/permissions/permission_modules.h"
#include "features/billing/services/coupon_service.h"
#include "features/khata/services/loyalty_service.h"

#include <QDebug>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <utility>

namespace {

// A missing provider counts as waiting, so each section reads as loading before `attach`. An error
// ends the wait just as a value does.
bool waiting(const ProviderBase* provider)
{
    return !provider || (!provider->hasValue() && !provider->hasError());
}

QString failure(const ProviderBase* provider, const char* leadIn)
{
    return provider && provider->hasError() ? QString::fromUtf8(leadIn) + provider->errorText() : QString();
}

// A free coroutine with parameters by value: the id lives in the coroutine's own frame while it is
// suspended. Captures of a coroutine lambda would die with the lambda object. The service is a
// bare pointer and has to outlive the task.
QCoro::Task<> toggledOffer(const CouponService* offers, QString id, bool active)
{
    co_await offers->toggleActive(std::move(id), active);
}

// Owns the bill id and the reason for the length of the task, for the same reason as
// `toggledOffer`.
QCoro::Task<> reversedRewards(const LoyaltyService* loyalty, QString billId, QString reason)
{
    co_await loyalty->voidRewards(std::move(billId), std::move(reason));
}

}  // namespace

OffersLoyaltyScreenModel::OffersLoyaltyScreenModel(QObject* parent) : RightsPageModel(PermissionModules::coupons, parent) {}

// Delegating first means that the handles and lists are already constructed when `attachTo` runs.
OffersLoyaltyScreenModel::OffersLoyaltyScreenModel(const ServiceSet& services, QObject* parent)
    : OffersLoyaltyScreenModel(parent)
{
    attachTo(&services);
}

void OffersLoyaltyScreenModel::attach(const ServiceSet* services)
{
    // Without services the clock stays null, which keeps `refresh` from touching the unfilled
    // handles.
    if (!services)
        return;
    m_clock = &services->get<Clock>();
    ProviderScope& scope = services->get<ProviderScope>();
    // Before the page's own rights, whose first report covers both.
    m_khataRights = scope.watch<RoutePermissionProvider>(PermissionModules::khata);
    // `canCreateCustomer` depends on this second right but notifies through `rightsChanged`, so
    // its changes are passed on there.
    connect(m_khataRights.get(), &ProviderBase::changed, this, &RightsPageModel::rightsChanged);
    followRights(*services);
    m_settings = scope.watch<LoyaltySettingsProvider>();
    m_enrolled = scope.watch<LoyaltyCustomersProvider>();
    m_allOffers = scope.watch<AllCouponsProvider>();
    m_entries = scope.watch<LoyaltyLedgerProvider>();
    m_creditCustomers = scope.watch<CustomersProvider>();
    for (ProviderBase* source : std::initializer_list<ProviderBase*>{m_settings.get(), m_enrolled.get(), m_allOffers.get(),
                                                                     m_entries.get(), m_creditCustomers.get()})
        connect(source, &ProviderBase::changed, this, &OffersLoyaltyScreenModel::refresh);
    // Connected after `refresh`, so Qt calls it second: when the customers arrive, the rows are
    // rebuilt before a waiting enrolment opens.
    connect(m_creditCustomers.get(), &ProviderBase::changed, this, &OffersLoyaltyScreenModel::openPendingEnrollment);
    // Fills the rows from values the sources may already hold, for which no further change signal
    // need come, before the page turns ready.
    refresh();
    setStatus(Status::Ready);
}

bool OffersLoyaltyScreenModel::canCreateCustomer() const
{
    return m_khataRights && m_khataRights->value().canCreate;
}

bool OffersLoyaltyScreenModel::settingsLoading() const { return waiting(m_settings.get()); }
QString OffersLoyaltyScreenModel::settingsError() const { return failure(m_settings.get(), "Could not load settings: "); }

bool OffersLoyaltyScreenModel::programActive() const
{
    // Reads false while the settings are still loading, even if the stored programme is enabled.
    return m_settings && m_settings->hasValue() && m_settings->value().enabled;
}

QString OffersLoyaltyScreenModel::settingsKey() const
{
    if (!m_settings || !m_settings->hasValue())
        return {};
    // QJsonObject keeps its keys sorted, so equal settings give equal text and the key changes
    // only with their content.
    return QString::fromUtf8(QJsonDocument(QJsonObject::fromVariantMap(m_settings->value().toMap())).toJson(QJsonDocument::Compact));
}

bool OffersLoyaltyScreenModel::enrolledLoading() const { return waiting(m_enrolled.get()); }
QString OffersLoyaltyScreenModel::enrolledError() const { return failure(m_enrolled.get(), "Could not load customers: "); }

QVariantList OffersLoyaltyScreenModel::metrics() const
{
    if (!m_enrolled || !m_enrolled->hasValue() || !m_clock)
        return {};
    return OffersLoyaltyFigures::metrics(m_enrolled->value(), *m_clock);
}

bool OffersLoyaltyScreenModel::offersLoading() const { return waiting(m_allOffers.get()); }
QString OffersLoyaltyScreenModel::offersError() const { return failure(m_allOffers.get(), "Could not load offers: "); }

QString OffersLoyaltyScreenModel::offersLine() const
{
    if (!m_allOffers || !m_allOffers->hasValue() || !m_clock)
        return {};
    return OffersLoyaltyFigures::offersLine(m_allOffers->value(), *m_clock);
}

bool OffersLoyaltyScreenModel::ledgerLoading() const { return waiting(m_entries.get()); }
QString OffersLoyaltyScreenModel::ledgerError() const { return failure(m_entries.get(), "Could not load ledger: "); }

bool OffersLoyaltyScreenModel::customersLoading() const
{
    // Customer rows join both lists, so the section waits for both. The settings are left out
    // because a row can do without its tier.
    return waiting(m_enrolled.get()) || waiting(m_creditCustomers.get());
}

QString OffersLoyaltyScreenModel::customersError() const
{
    const QString enrolled = enrolledError();
    // An enrolment failure takes precedence; the credit customers' failure shows only when there
    // is none.
    return enrolled.isEmpty() ? failure(m_creditCustomers.get(), "Could not load customers: ") : enrolled;
}

void OffersLoyaltyScreenModel::setSearch(const QString& text)
{
    // Compared in lower case, so going from "asha" to "ASHA" rebuilds nothing.
    if (m_search == text.toLower())
        return;
    m_search = text.toLower();
    refresh();
}

void OffersLoyaltyScreenModel::refresh()
{
    // A search text set before `attach` stops here but is kept, and `attach` applies it with its
    // own refresh.
    if (!m_clock)
        return;
    QList<OfferRow> offers;
    if (m_allOffers->hasValue())
        for (const CouponModel& offer : m_allOffers->value())
            offers.append(OfferRow::of(offer, *m_clock));
    m_offers.setRecords(offers);

    QList<RewardRecordRow> entries;
    if (m_entries->hasValue())
        for (const QVariantMap& entry : m_entries->value())
            entries.append(RewardRecordRow::of(entry));
    m_ledger.setRecords(entries);

    QList<LoyaltyCustomerRow> customers;
    // Both lists are required: with the enrolments still missing, every customer would wrongly
    // read as not enrolled.
    if (m_enrolled->hasValue() && m_creditCustomers->hasValue()) {
        // Indexed by id so that each customer takes one lookup instead of a scan; of two
        // enrolments with the same id the later one stays.
        QHash<QString, LoyaltyCustomer> byId;
        for (const LoyaltyCustomer& enrolled : m_enrolled->value())
            byId.insert(enrolled.id, enrolled);
        const std::optional<LoyaltySettings> settings =
            m_settings->hasValue() ? std::optional<LoyaltySettings>(m_settings->value()) : std::nullopt;
        // The credit customers lead the join, so an enrolment without a matching customer gets no
        // row.
        for (const CustomerModel& customer : OffersLoyaltyFigures::matching(m_creditCustomers->value(), m_search)) {
            const auto found = byId.constFind(customer.id);
            const std::optional<LoyaltyCustomer> enrolment =
                found == byId.constEnd() ? std::nullopt : std::optional<LoyaltyCustomer>(*found);
            customers.append(LoyaltyCustomerRow::of(customer, enrolment, settings, *m_clock));
        }
    }
    m_customers.setRecords(customers);
    // Emitted last, so whoever reacts finds all three lists already rebuilt.
    emit sourcesChanged();
}

void OffersLoyaltyScreenModel::toggleOffer(const QString& offerId)
{
    if (!services() || !m_allOffers->hasValue())
        return;
    const QList<CouponModel>& all = m_allOffers->value();
    const auto offer = std::find_if(all.begin(), all.end(), [&](const CouponModel& o) { return o.id == offerId; });
    // An id that is no longer in the list, such as one from an outdated card, is ignored silently.
    if (offer == all.end())
        return;
    const CouponService* service = &services()->get<const CouponService>();
    const bool active = !offer->isActive;
    // The id in the action name tells one offer's toggle from another's. The capture copies
    // `offerId`, since the caller's string may be gone once the task runs. Success needs no
    // message because the card changes with the provider.
    run(toggleAction + offerId, [=] { return toggledOffer(service, offerId, active); }, [] {},
        [this](const QString& error) { report(error); });
}

void OffersLoyaltyScreenModel::reverse(const QString& billId, const QString& reason)
{
    if (!services())
        return;
    const LoyaltyService* loyalty = &services()->get<const LoyaltyService>();
    const QString trimmed = reason.trimmed();
    // Named by bill, so ledger rows of the same bill share one action.
    run(reverseAction + billId, [=] { return reversedRewards(loyalty, billId, trimmed); }, [this] { say(reversed); },
        [this](const QString& error) { report(error); });
}

void OffersLoyaltyScreenModel::enroll(const QString& customerId)
{
    // The optional separates no request from a request that names nobody. A second call before the
    // customers arrive replaces the first.
    m_pendingEnrollment = customerId;
    openPendingEnrollment();
}

void OffersLoyaltyScreenModel::openPendingEnrollment()
{
    if (!m_pendingEnrollment || !m_creditCustomers)
        return;
    if (!m_creditCustomers->hasValue() && !m_creditCustomers->hasError())
        return;   // the first list is on its way
    // Taken out before it is answered, so a later change of the customers cannot open the same
    // enrolment again.
    const QString customerId = *std::exchange(m_pendingEnrollment, std::nullopt);
    // An error alone ends the request. With an older list still held, the enrolment goes on from
    // that list.
    if (m_creditCustomers->hasError() && !m_creditCustomers->hasValue())
        report(m_creditCustomers->errorText());
    else if (m_creditCustomers->value().isEmpty())
        report(noCreditCustomers);
    else
        emit enrollmentOpened(customerId);
}

void OffersLoyaltyScreenModel::report(const QString& error)
{
    qDebug().noquote() << QStringLiteral("Offers & Loyalty: ") + error;
    say(error);
}
