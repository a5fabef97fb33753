/*
 * Judges an offer when it is constructed, then works out the writes that save it together with the
 * claim on its code. The constructor normalises the code and prepares the document without its
 * creation time and use count. A caller fetches the two documents reads() names and passes them to
 * writes() in that order, which either refuses, writes nothing for a repeated creation, or creates
 * or updates the offer and its claim.
 */
#include "domain/loyalty/offer_save_rules.h"

#include "domain/rules/rule_refusal.h"

#include <QCryptographicHash>
#include <cmath>
#include <stdexcept>

namespace {

void require(bool holds, const char* message)
{
    if (!holds)
        throw std::invalid_argument(message);
}

// These amounts are optional: an absent one passes, and so does 0.
bool isAmount(const std::optional<double>& amount)
{
    return !amount || (std::isfinite(*amount) && *amount >= 0);
}

bool isHour(const std::optional<qint64>& hour)
{
    return !hour || (*hour >= 0 && *hour <= 23);
}

}  // namespace

OfferSaveRules::OfferSaveRules(QString offerId, bool editing, const QVariantMap& offer) : m_editing(editing)
{
    ReadResult<CouponModel> read = CouponModel::fromFirestore(offerId, offer);
    if (!read)
        throw std::invalid_argument(read.error().toStdString());
    m_offer = read.take();
    // Done before the empty check, so a code of blanks alone is refused; " save10 " becomes
    // "SAVE10".
    m_offer.code = m_offer.code.trimmed().toUpper();
    require(!m_offer.code.isEmpty(), "An offer needs a code.");
    require(std::isfinite(m_offer.value) && m_offer.value > 0, "An offer's value must be above 0.");
    require(m_offer.type != CouponType::percentage || m_offer.value <= 100, "A percentage offer is at most 100% off.");
    require(isAmount(m_offer.minOrderAmount) && isAmount(m_offer.maxDiscount),
            "An offer's minimum order and maximum discount cannot be negative.");
    require((!m_offer.maxUses || *m_offer.maxUses >= 1) && (!m_offer.maxUsesPerCustomer || *m_offer.maxUsesPerCustomer >= 1),
            "An offer's use limits must be at least 1.");
    require(isHour(m_offer.happyHourStart) && isHour(m_offer.happyHourEnd), "Happy hours run from 0 to 23.");
    m_document = m_offer.toFirestore();
    // An update must not carry the caller's values for these two; writes() puts fresh ones in for
    // a creation only.
    m_document.remove(QStringLiteral("createdAt"));
    m_document.remove(QStringLiteral("usedCount"));
}

QString OfferSaveRules::claimPath(const QString& code)
{
    // Normalised as in the constructor, so "save10" and "SAVE10" share one claim. The hex digest
    // also keeps a slash in a code from splitting the path.
    const QByteArray digest = QCryptographicHash::hash(code.trimmed().toUpper().toUtf8(), QCryptographicHash::Sha256);
    return QStringLiteral("couponCodes/") + QString::fromLatin1(digest.toHex());
}

QStringList OfferSaveRules::reads() const
{
    return {QStringLiteral("coupons/") + m_offer.id, claimPath(m_offer.code)};
}

StoreWrites OfferSaveRules::writes(const QList<std::optional<QVariantMap>>& documents, bool codeTakenElsewhere,
                                   FieldTransform::Form form) const
{
    StoreWrites writes(form);
    const auto documentAt = [&](qsizetype index) {
        return index < documents.size() ? documents.at(index) : std::optional<QVariantMap>();
    };
    const std::optional<QVariantMap> stored = documentAt(0);
    const std::optional<QVariantMap> claim = documentAt(1);
    const QString path = reads().first();
    // A claim held by this same offer passes, so an edit may keep its code. The code checks also
    // come before the retry check: a repeated creation is refused if another offer now holds the
    // code.
    if (claim && claim->value(QStringLiteral("offerId")).toString() != m_offer.id)
        throw RuleRefusal(duplicateCode);
    if (codeTakenElsewhere)
        throw RuleRefusal(duplicateCode);
    if (m_editing && !stored)
        throw RuleRefusal(offerGone);
    if (!m_editing && stored)
        return writes;   // created before: a retry books nothing more
    if (m_editing) {
        writes.update(path, m_document);
        const QString before = stored->value(QStringLiteral("code")).toString();
        // Comparing paths rather than texts treats a stored "save10" and a new "SAVE10" as the
        // same code, so its claim is not removed.
        if (claimPath(before) != claimPath(m_offer.code))
            writes.remove(claimPath(before));
    } else {
        QVariantMap created = m_document;
        created.insert(QStringLiteral("usedCount"), qint64(0));
        created.insert(QStringLiteral("createdAt"), writes.serverTime());
        writes.set(path, created);
    }
    // Written on an edit with an unchanged code too, which gives a claim to an offer saved without
    // one.
    writes.set(claimPath(m_offer.code), {{QStringLiteral("offerId"), m_offer.id}});
    return writes;
}
