#pragma once
#include "core/providers/provider_base.h"
#include "core/widgets/screen_model.h"
#include "features/khata/providers/loyalty_providers.h"

#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <optional>

class ServiceSet;
class CartNotifier;
struct CartState;

// The points panel of a checkout: the chosen customer's loyalty standing and the redemption of
// points against the bill, checked against the programme's rules before it is applied (the
// bill's save checks again). In cart mode it reads and changes the one cart; in given mode,
// when something listens to `applyPoints`, the host supplies the customer and applies and
// removes the points itself. Amounts the host does not give come from the cart either way.
// Loading while the programme or the customer's record loads, failed when either cannot be
// read, empty while there is nothing to redeem (no customer, programme off, not enrolled),
// ready with an enrolled customer's standing.
class LoyaltyCheckoutModel : public ScreenModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool redemptionAllowed READ redemptionAllowed WRITE setRedemptionAllowed NOTIFY changed)
    Q_PROPERTY(bool enabled READ enabled WRITE setEnabled NOTIFY changed)
    Q_PROPERTY(QString customerId READ givenCustomerId WRITE setCustomerId NOTIFY changed)
    // Not given (undefined) means the cart's.
    Q_PROPERTY(QVariant subtotal READ givenSubtotal WRITE setSubtotal NOTIFY changed)
    Q_PROPERTY(QVariant offerDiscount READ givenOfferDiscount WRITE setOfferDiscount NOTIFY changed)
    Q_PROPERTY(QVariant redeemedPoints READ givenRedeemedPoints WRITE setRedeemedPoints NOTIFY changed)
    Q_PROPERTY(QVariant pointsDiscount READ givenPointsDiscount WRITE setPointsDiscount NOTIFY changed)
    Q_PROPERTY(bool offered READ offered NOTIFY changed)
    Q_PROPERTY(bool rewardsUnavailable READ rewardsUnavailable NOTIFY changed)
    Q_PROPERTY(QString statusText READ statusText NOTIFY changed)
    Q_PROPERTY(QString standingText READ standingText NOTIFY changed)
    Q_PROPERTY(QString creditNoteText READ creditNoteText NOTIFY changed)
    Q_PROPERTY(bool showsPointsField READ showsPointsField NOTIFY changed)
    Q_PROPERTY(bool showsApplied READ showsApplied NOTIFY changed)
    Q_PROPERTY(QString appliedText READ appliedText NOTIFY changed)
    Q_PROPERTY(QString footnote READ footnote NOTIFY changed)
    Q_PROPERTY(QString pointsText READ pointsText WRITE setPointsText NOTIFY changed)
    Q_PROPERTY(QString pointsError READ pointsError NOTIFY changed)
public:
    static inline const QString selectCustomer = QStringLiteral("Select a customer to earn or use loyalty points.");
    static inline const QString notEnrolled = QStringLiteral("Customer is not enrolled in loyalty.");
    static inline const QString creditNote =
        QStringLiteral("Credit earns after full bill collection; points cannot be redeemed on credit.");
    static inline const QString removeOfferFirst = QStringLiteral("Remove the offer before using points.");
    static inline const QString overLimit = QStringLiteral("Points exceed this bill's redemption limit.");
    static inline const QString demoNote = QStringLiteral("Demo rewards are calculated locally; no payment is processed.");
    static inline const QString onlineNote = QStringLiteral("Rewards checkout needs online confirmation.");

    explicit LoyaltyCheckoutModel(QObject* parent = nullptr);
    explicit LoyaltyCheckoutModel(const ServiceSet& services, QObject* parent = nullptr);
    ~LoyaltyCheckoutModel() override;

    bool redemptionAllowed() const { return m_redemptionAllowed; }
    void setRedemptionAllowed(bool allowed);
    bool enabled() const { return m_enabled; }
    void setEnabled(bool enabled);

    QString givenCustomerId() const { return m_customerId; }
    void setCustomerId(const QString& id);
    QVariant givenSubtotal() const;
    void setSubtotal(const QVariant& amount);
    QVariant givenOfferDiscount() const;
    void setOfferDiscount(const QVariant& amount);
    QVariant givenRedeemedPoints() const;
    void setRedeemedPoints(const QVariant& points);
    QVariant givenPointsDiscount() const;
    void setPointsDiscount(const QVariant& amount);

    // Given mode: the host listens to `applyPoints`.
    bool cartMode() const;
    // The customer, amounts and applied points the panel works with.
    QString customerId() const;
    double subtotal() const;
    double offerDiscount() const;
    qint64 redeemed() const;
    double pointsDiscount() const;

    // False while the store runs no programme: the panel shows nothing at all.
    bool offered() const { return panel() != Panel::programmeOff; }
    // The programme's settings could not be read (the customer's record can fail on its own).
    bool rewardsUnavailable() const { return panel() == Panel::settingsFailed; }
    // The hint to choose a customer, the failure ("Rewards unavailable: " or "Could not load
    // customer points: " and the error) or "not enrolled"; empty otherwise.
    QString statusText() const;
    // "120 points | Gold": the available points and the tier of the lifetime spend.
    QString standingText() const;
    // The note in place of the points field while redemption is not allowed; empty otherwise.
    QString creditNoteText() const;
    bool showsPointsField() const;
    bool showsApplied() const;
    // "50 points applied: -50.00".
    QString appliedText() const;
    QString footnote() const;

    QString pointsText() const { return m_pointsText; }
    void setPointsText(const QString& text);
    QString pointsError() const { return m_pointsError; }

    // "Use points": checks the typed points against the minimum and the bill's limits, then
    // applies them; a refusal shows in the points error.
    Q_INVOKABLE void usePoints();
    Q_INVOKABLE void removeRedemption();

signals:
    void changed();
    // Given mode's actions.
    void applyPoints(qint64 points, double value);
    void removePoints();

protected:
    void connectNotify(const QMetaMethod& signal) override;

private:
    // What the panel shows, in the order it is decided.
    enum class Panel {
        noCustomer,
        settingsLoading,
        settingsFailed,
        programmeOff,
        customerLoading,
        customerFailed,
        notEnrolled,
        enrolled,
    };

    void attach(const ServiceSet* services) override;
    Panel panel() const;
    // Follows the customer of the moment, then tells the view.
    void update();
    // The screen status of the panel of the moment.
    void showPanel();
    const CartState* cart() const;
    const LoyaltySettings* settings() const;
    const LoyaltyCustomer* enrolledCustomer() const;
    qint64 availablePoints() const;

    const ServiceSet* m_services = nullptr;
    CartNotifier* m_cart = nullptr;
    ProviderHandle<LoyaltySettingsProvider> m_settings;
    ProviderHandle<LoyaltyCustomerProvider> m_customer;
    QMetaObject::Connection m_customerFollow;
    QString m_watchedCustomerId;
    bool m_redemptionAllowed = true;
    bool m_enabled = true;
    QString m_customerId;
    std::optional<double> m_subtotal;
    std::optional<double> m_offerDiscount;
    std::optional<qint64> m_redeemedPoints;
    std::optional<double> m_pointsDiscount;
    QString m_pointsText;
    QString m_pointsError;
};
