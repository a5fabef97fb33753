#pragma once
#include "features/offers/screens/offers_form_model.h"
#include "domain/records/coupon_model.h"

#include <QDate>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <optional>

class Clock;

// What the offer form holds when "Save offer" is pressed: its texts as typed, its choices.
struct OfferEntries
{
    QString code;
    QString value;
    QString minOrderAmount;
    QString maxDiscount;
    QString maxUses;
    QString maxUsesPerCustomer;
    QString happyHourStart;
    QString happyHourEnd;
    CouponType type = CouponType::percentage;
    bool active = true;
    bool happyHour = false;
    std::optional<Timestamp> from;
    std::optional<Timestamp> until;
};

// The offer the entries make, or the first entry error in the form's words.
struct OfferDraft
{
    std::optional<CouponModel> offer;
    QString error;
};

// The dialog in which an offer is made or edited: its starting texts from the offer, its
// validity days, and the save through `CouponService`, which checks the right.
class OfferFormModel : public OffersFormModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool editing READ editing NOTIFY formChanged)
    Q_PROPERTY(QString title READ title NOTIFY formChanged)
    Q_PROPERTY(int typeIndex READ typeIndex NOTIFY formChanged)
    Q_PROPERTY(bool startActive READ startActive NOTIFY formChanged)
    Q_PROPERTY(bool startHappyHour READ startHappyHour NOTIFY formChanged)
    Q_PROPERTY(QString fromText READ fromText NOTIFY datesChanged)
    Q_PROPERTY(QString untilText READ untilText NOTIFY datesChanged)
    Q_PROPERTY(QDate fromDay READ fromDay NOTIFY datesChanged)
    Q_PROPERTY(QDate untilDay READ untilDay NOTIFY datesChanged)
    Q_PROPERTY(bool saving READ saving NOTIFY runningActionsChanged)
public:
    static inline const QString saveAction = QStringLiteral("saveOffer");
    static inline const QString badCode = QStringLiteral("Code must be 2-40 letters, numbers, hyphens or underscores.");
    static inline const QString badValue = QStringLiteral("Enter a positive discount; percentages cannot exceed 100.");
    static inline const QString badDates = QStringLiteral("Expiry must be after the start date.");
    static inline const QString badHours = QStringLiteral("Use different start and end hours between 0 and 23.");

    explicit OfferFormModel(QObject* parent = nullptr);
    explicit OfferFormModel(const ServiceSet& services, QObject* parent = nullptr);

    // The form for the offer of that id among the store's offers; a new offer for none.
    Q_INVOKABLE void openFor(const QString& offerId);
    void openWith(std::optional<CouponModel> offer);

    bool editing() const { return m_input.has_value(); }
    QString title() const { return editing() ? QStringLiteral("Edit offer") : QStringLiteral("New offer"); }
    // The eight entry texts by key: reals as "10.0", whole numbers as digits, hours "16" and "18".
    QVariantMap startTexts() const;
    Q_INVOKABLE QString startText(const QString& key) const { return startTexts().value(key).toString(); }
    int typeIndex() const { return m_input ? int(m_input->type) : 0; }
    bool startActive() const { return m_input ? m_input->isActive : true; }
    bool startHappyHour() const { return m_input && m_input->isHappyHour; }

    // "From: 2025-03-07" or "Valid from: any time"; "Until: …" or "Valid until: no expiry".
    QString fromText() const;
    QString untilText() const;
    // The day the picker opens on: the date's, else today.
    QDate fromDay() const;
    QDate untilDay() const;
    // A picked start is that day's 00:00, a picked end its 23:59:59.999, in local time.
    Q_INVOKABLE void pickFrom(const QDate& day);
    Q_INVOKABLE void pickUntil(const QDate& day);
    Q_INVOKABLE void clearFrom();
    Q_INVOKABLE void clearUntil();

    bool saving() const { return isRunning(saveAction); }

    // The checks of "Save offer" in their order; the first failure is the error.
    static OfferDraft draft(const OfferEntries& entries, const std::optional<CouponModel>& input, const Clock& clock);
    // "Save offer": `saved` closes the dialog; an entry error or a refusal shows in the form.
    void save(OfferEntries entries);
    Q_INVOKABLE void save(const QVariantMap& texts, int typeIndex, bool active, bool happyHour);

signals:
    void formChanged();
    void datesChanged();
    void saved();

private:
    std::optional<CouponModel> m_input;
    std::optional<Timestamp> m_from;
    std::optional<Timestamp> m_until;
};
