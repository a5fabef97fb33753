/*
 * Converts licences to and from document maps and grades how near their expiry is. urgency builds
 * on isExpired and daysUntilExpiry and passes them the same clock.
 */
#include "models/license_model.h"

#include "domain/records/document_reader.h"
#include "domain/records/document_writer.h"

QVariantMap LicenseModel::toFirestore() const
{
    DocumentWriter w;
    w.set("type", enumName(type))
        .set("licenseNumber", licenseNumber)
        .set("issueDate", issueDate)
        .set("expiryDate", expiryDate)
        .set("issuingAuthority", issuingAuthority)
        .set("documentUrl", documentUrl)
        .set("isActive", isActive)
        .set("createdAt", createdAt);
    return w.map();
}

ReadResult<LicenseModel> LicenseModel::fromFirestore(const QString& id, const QVariantMap& data, const Clock& clock)
{
    DocumentReader r(data, clock);
    LicenseModel l;
    l.id = id;
    l.type = r.enumeration("type", LicenseType::other);
    l.licenseNumber = r.optionalText("licenseNumber");
    l.issueDate = r.timestamp("issueDate");
    l.expiryDate = r.timestamp("expiryDate");
    l.issuingAuthority = r.optionalText("issuingAuthority");
    l.documentUrl = r.optionalText("documentUrl");
    l.isActive = r.boolean("isActive", true);
    l.createdAt = r.timestamp("createdAt");
    return r.finish(std::move(l));
}

bool LicenseModel::isExpired(const Clock& clock) const
{
    // Strictly later, so a licence is not yet expired at the exact moment of expiryDate.
    return clock.now() > expiryDate;
}

qint64 LicenseModel::daysUntilExpiry(const Clock& clock) const
{
    // The LL suffix makes the product 64-bit; 86,400,000,000 does not fit in a 32-bit int.
    constexpr qint64 microsPerDay = 24LL * 60 * 60 * 1'000'000;
    return (expiryDate.microsecondsSinceEpoch() - clock.now().microsecondsSinceEpoch()) / microsPerDay;
}

QString LicenseModel::urgency(const Clock& clock) const
{
    // Comes first because the day count truncates: 12 hours past expiry gives 0 days, which would
    // otherwise grade as critical.
    if (isExpired(clock))
        return QStringLiteral("expired");
    const qint64 days = daysUntilExpiry(clock);
    // With 29 days and 23 hours left the count is 29, so this is critical; from 30 to 89 days the
    // result is warning.
    if (days < 30)
        return QStringLiteral("critical");
    if (days >= 90)
        return QStringLiteral("ok");
    return QStringLiteral("warning");
}
