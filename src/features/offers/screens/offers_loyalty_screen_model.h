#pragma once
#include "core/providers/provider.h"
#include "core/providers/record_list_model.h"
#include "features/billing/providers/all_coupons_provider.h"
#include "features/khata/providers/customers_provider.h"
#include "features/khata/providers/loyalty_providers.h"
#include "features/offers/screens/offers_loyalty_rows.h"
#include "features/permissions/widgets/rights_page_model.h"

#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class Clock;

// "/offers": the store's offers and its loyalty programme in five sections. Every right is the
// right on "/coupons" (the Customers section's "Create customer" the create right on "/khata");
// each section follows its providers live and shows its own loading or failure; the page writes
// only through the offers' and the programme's services, whose guard checks the rights again.
class OffersLoyaltyScreenModel : public RightsPageModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool canCreateCustomer READ canCreateCustomer NOTIFY rightsChanged)
    // Each source's state: loading, or the failure behind its lead-in ("Could not load …: ").
    Q_PROPERTY(bool settingsLoading READ settingsLoading NOTIFY sourcesChanged)
    Q_PROPERTY(QString settingsError READ settingsError NOTIFY sourcesChanged)
    Q_PROPERTY(bool programActive READ programActive NOTIFY sourcesChanged)
    Q_PROPERTY(QString settingsKey READ settingsKey NOTIFY sourcesChanged)
    Q_PROPERTY(bool enrolledLoading READ enrolledLoading NOTIFY sourcesChanged)
    Q_PROPERTY(QString enrolledError READ enrolledError NOTIFY sourcesChanged)
    Q_PROPERTY(QVariantList metrics READ metrics NOTIFY sourcesChanged)
    Q_PROPERTY(bool offersLoading READ offersLoading NOTIFY sourcesChanged)
    Q_PROPERTY(QString offersError READ offersError NOTIFY sourcesChanged)
    Q_PROPERTY(QString offersLine READ offersLine NOTIFY sourcesChanged)
    Q_PROPERTY(RecordListModel* offers READ offers CONSTANT)
    Q_PROPERTY(bool ledgerLoading READ ledgerLoading NOTIFY sourcesChanged)
    Q_PROPERTY(QString ledgerError READ ledgerError NOTIFY sourcesChanged)
    Q_PROPERTY(RecordListModel* ledger READ ledger CONSTANT)
    Q_PROPERTY(bool customersLoading READ customersLoading NOTIFY sourcesChanged)
    Q_PROPERTY(QString customersError READ customersError NOTIFY sourcesChanged)
    Q_PROPERTY(RecordListModel* customers READ customers CONSTANT)
    Q_PROPERTY(QString search READ search WRITE setSearch NOTIFY sourcesChanged)
public:
    static inline const QString toggleAction = QStringLiteral("toggleOffer");
    static inline const QString reverseAction = QStringLiteral("reverseRewards");
    static inline const QString reversed = QStringLiteral("Reward reversal recorded. Earnings update after server processing.");
    static inline const QString noCreditCustomers = QStringLiteral("Create a customer first, then enroll them.");

    explicit OffersLoyaltyScreenModel(QObject* parent = nullptr);
    explicit OffersLoyaltyScreenModel(const ServiceSet& services, QObject* parent = nullptr);

    bool canCreateCustomer() const;
    bool settingsLoading() const;
    QString settingsError() const;
    bool programActive() const;
    // The stored settings' document map as text: a new one starts a new settings form.
    QString settingsKey() const;
    bool enrolledLoading() const;
    QString enrolledError() const;
    QVariantList metrics() const;
    bool offersLoading() const;
    QString offersError() const;
    QString offersLine() const;
    RecordListModel* offers() { return &m_offers; }
    const QList<OfferRow>& shownOffers() const { return m_offers.records(); }
    bool ledgerLoading() const;
    QString ledgerError() const;
    RecordListModel* ledger() { return &m_ledger; }
    const QList<RewardRecordRow>& shownLedger() const { return m_ledger.records(); }
    bool customersLoading() const;
    QString customersError() const;
    RecordListModel* customers() { return &m_customers; }
    const QList<LoyaltyCustomerRow>& shownCustomers() const { return m_customers.records(); }
    QString search() const { return m_search; }
    // The field's text in lower case, blanks kept.
    void setSearch(const QString& text);

    // Pause or activate: the opposite of the offer's `isActive`; a failure goes to the report.
    Q_INVOKABLE void toggleOffer(const QString& offerId);
    // "Reverse rewards" of the reversal dialog: the reason as typed, trimmed, empty allowed.
    Q_INVOKABLE void reverse(const QString& billId, const QString& reason);
    // Enrolment of a customer (none: the dialog chooses): `enrollmentOpened` once the credit
    // customers are there, the report's "Create a customer first…" when there are none.
    Q_INVOKABLE void enroll(const QString& customerId = {});

    // The page's error report: a debug line, then the text on the snack bar.
    void report(const QString& error);

signals:
    void sourcesChanged();
    void enrollmentOpened(const QString& customerId);

private:
    void attach(const ServiceSet* services) override;
    void refresh();
    void openPendingEnrollment();

    const Clock* m_clock = nullptr;
    ProviderHandle<RoutePermissionProvider> m_khataRights;
    ProviderHandle<LoyaltySettingsProvider> m_settings;
    ProviderHandle<LoyaltyCustomersProvider> m_enrolled;
    ProviderHandle<AllCouponsProvider> m_allOffers;
    ProviderHandle<LoyaltyLedgerProvider> m_entries;
    ProviderHandle<CustomersProvider> m_creditCustomers;
    RecordList<OfferRow> m_offers;
    RecordList<RewardRecordRow> m_ledger;
    RecordList<LoyaltyCustomerRow> m_customers;
    QString m_search;
    std::optional<QString> m_pendingEnrollment;
};
