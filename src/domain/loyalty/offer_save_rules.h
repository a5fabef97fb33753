#pragma once
#include "domain/records/coupon_model.h"
#include "domain/rules/store_writes.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <optional>

// The saving of an offer from the offers page: its figures judged, its code held by one offer of
// the store at a time through a claim document named by the code, a new offer starting unused,
// an edit keeping its uses and creation time. A repeated creation of the same offer writes
// nothing more.
class OfferSaveRules
{
public:
    static inline const QString duplicateCode = QStringLiteral("An offer with this code already exists.");
    static inline const QString offerGone = QStringLiteral("Offer no longer exists.");

    // `offer` is the offer's document form; throws std::invalid_argument for one no till can use.
    OfferSaveRules(QString offerId, bool editing, const QVariantMap& offer);

    const CouponModel& offer() const { return m_offer; }
    // Where the claim of a code is kept, relative to the store's folder.
    static QString claimPath(const QString& code);

    // Relative to the store's folder: the offer, then the claim of its code.
    QStringList reads() const;
    // `codeTakenElsewhere`: another offer of the store holds the code without a claim (saved
    // before claims were kept). Throws RuleRefusal for a taken code or an edit of a gone offer.
    StoreWrites writes(const QList<std::optional<QVariantMap>>& documents, bool codeTakenElsewhere,
                       FieldTransform::Form form) const;

private:
    CouponModel m_offer;
    QVariantMap m_document;
    bool m_editing;
};
