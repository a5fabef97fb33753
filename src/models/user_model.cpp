/*
 * Maps the store profile to its document and back, and builds changed copies with a new updatedAt.
 * The settings are a map inside the document, written by UserSettings::toMap and read by
 * UserSettings::read through a reader of their own. Both readers have a say in the result: an
 * error in the settings fails the whole profile.
 */
#include "models/user_model.h"

#include "domain/records/document_reader.h"
#include "domain/records/document_writer.h"

QVariantMap UserModel::toFirestore() const
{
    DocumentWriter w;
    w.set("shopName", shopName)
        .set("ownerName", ownerName)
        .set("phone", phone)
        .set("email", email)
        .set("address", address)
        .set("gstNumber", gstNumber)
        .set("shopLogoPath", shopLogoPath)
        .set("menuHeroImagePath", menuHeroImagePath)
        .set("profileImagePath", profileImagePath)
        .set("photoUrl", photoUrl)
        .set("upiId", upiId)
        .set("currency", currency)
        .set("timezone", timezone)
        .set("settings", settings.toMap())
        .set("phoneVerified", phoneVerified)
        .set("emailVerified", emailVerified)
        .set("phoneVerifiedAt", phoneVerifiedAt)
        .set("consentVersion", consentVersion)
        .set("createdAt", createdAt)
        .set("updatedAt", updatedAt);
    return w.map();
}

ReadResult<UserModel> UserModel::fromFirestore(const QString& id, const QVariantMap& data, const Clock& clock)
{
    DocumentReader r(data, clock);
    UserModel u;
    u.id = id;
    u.shopName = r.text("shopName");
    u.ownerName = r.text("ownerName");
    u.phone = r.text("phone");
    u.email = r.optionalText("email");
    u.address = r.optionalText("address");
    u.gstNumber = r.optionalText("gstNumber");
    u.shopLogoPath = r.optionalText("shopLogoPath");
    u.menuHeroImagePath = r.optionalText("menuHeroImagePath");
    u.profileImagePath = r.optionalText("profileImagePath");
    u.photoUrl = r.optionalText("photoUrl");
    u.upiId = r.optionalText("upiId");
    // At this point u still holds its initial "INR", which is passed as the fallback, so the
    // default is written only in the header. The next line does the same with "Asia/Kolkata".
    u.currency = r.text("currency", u.currency);
    u.timezone = r.text("timezone", u.timezone);
    // Without a settings map, u.settings keeps the defaults of UserSettings.
    if (const std::optional<QVariantMap> settingsMap = r.optionalMap("settings")) {
        DocumentReader settingsReader(*settingsMap, clock, QStringLiteral("settings"));
        u.settings = UserSettings::read(settingsReader);
        // The outer reader does not see errors met by settingsReader, so they are checked here;
        // r.finish alone would let the profile through.
        if (!settingsReader.ok())
            return ReadResult<UserModel>::failure(settingsReader.error());
    }
    u.phoneVerified = r.boolean("phoneVerified", false);
    u.emailVerified = r.boolean("emailVerified", false);
    u.phoneVerifiedAt = r.optionalTimestamp("phoneVerifiedAt");
    u.consentVersion = r.optionalText("consentVersion");
    u.createdAt = r.timestamp("createdAt");
    u.updatedAt = r.optionalTimestamp("updatedAt");
    return r.finish(std::move(u));
}

UserModel UserModel::copyWith(const Changes& c, const Clock& clock) const
{
    UserModel u = *this;
    u.shopName = c.shopName.value_or(shopName);
    u.ownerName = c.ownerName.value_or(ownerName);
    u.phone = c.phone.value_or(phone);
    // The optional members are tested first, because value_or yields a plain QString and would
    // turn a missing email into a present one.
    if (c.email)
        u.email = c.email;
    if (c.address)
        u.address = c.address;
    if (c.gstNumber)
        u.gstNumber = c.gstNumber;
    if (c.shopLogoPath)
        u.shopLogoPath = c.shopLogoPath;
    if (c.menuHeroImagePath)
        u.menuHeroImagePath = c.menuHeroImagePath;
    if (c.profileImagePath)
        u.profileImagePath = c.profileImagePath;
    if (c.upiId)
        u.upiId = c.upiId;
    u.currency = c.currency.value_or(currency);
    u.timezone = c.timezone.value_or(timezone);
    // The settings are replaced as a whole, so a caller who wants to change one of them starts
    // from the present settings, for example with UserSettings::copyWith.
    u.settings = c.settings.value_or(settings);
    // Presence counts, not the value: if phoneVerified is true, a given false makes it false and
    // an empty optional leaves it true.
    u.phoneVerified = c.phoneVerified.value_or(phoneVerified);
    u.emailVerified = c.emailVerified.value_or(emailVerified);
    if (c.phoneVerifiedAt)
        u.phoneVerifiedAt = c.phoneVerifiedAt;
    u.updatedAt = clock.now();
    return u;
}
