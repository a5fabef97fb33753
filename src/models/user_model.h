/*
 * Describes the store profile as a copyable value that holds its settings inside it. A profile
 * comes in through fromFirestore, whose ReadResult can carry a failure instead. Later changes go
 * through copyWith, which leaves the original untouched. Values that may be missing are
 * std::optional members, and QML reads them through accessors that return a QVariant.
 */
#pragma once
#include "core/data/db/timestamp.h"
#include "core/utils/clock.h"
#include "domain/records/read_result.h"
#include "domain/records/record_qml.h"
#include "models/user_settings.h"

#include <QObject>
#include <QString>
#include <QVariantMap>

#include <optional>

// The store profile: the store's own document in "users", under which all of its
// collections lie. Its id is the store id.
struct UserModel
{
    // QML can read and write the properties declared with MEMBER, but only read those with READ
    // alone. The optional members need an accessor, since QML cannot use a std::optional directly.
    Q_GADGET
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString shopName MEMBER shopName)
    Q_PROPERTY(QString ownerName MEMBER ownerName)
    Q_PROPERTY(QString phone MEMBER phone)
    Q_PROPERTY(QVariant email READ qmlEmail)
    Q_PROPERTY(QVariant address READ qmlAddress)
    Q_PROPERTY(QVariant gstNumber READ qmlGstNumber)
    Q_PROPERTY(QVariant shopLogoPath READ qmlShopLogoPath)
    Q_PROPERTY(QVariant menuHeroImagePath READ qmlMenuHeroImagePath)
    Q_PROPERTY(QVariant profileImagePath READ qmlProfileImagePath)
    Q_PROPERTY(QVariant photoUrl READ qmlPhotoUrl)
    Q_PROPERTY(QVariant upiId READ qmlUpiId)
    Q_PROPERTY(QString currency MEMBER currency)
    Q_PROPERTY(QString timezone MEMBER timezone)
    Q_PROPERTY(UserSettings settings MEMBER settings)
    Q_PROPERTY(bool phoneVerified MEMBER phoneVerified)
    Q_PROPERTY(bool emailVerified MEMBER emailVerified)
    Q_PROPERTY(QVariant phoneVerifiedAt READ qmlPhoneVerifiedAt)
    Q_PROPERTY(QVariant consentVersion READ qmlConsentVersion)
    Q_PROPERTY(Timestamp createdAt MEMBER createdAt)
    Q_PROPERTY(QVariant updatedAt READ qmlUpdatedAt)
public:
    QString id;
    QString shopName;
    QString ownerName;
    QString phone;
    // An empty optional stands for a value the profile does not have. Test it before use, as
    // dereferencing an empty one is undefined behaviour.
    std::optional<QString> email;
    std::optional<QString> address;
    std::optional<QString> gstNumber;
    std::optional<QString> shopLogoPath;
    std::optional<QString> menuHeroImagePath;
    std::optional<QString> profileImagePath;
    std::optional<QString> photoUrl;
    std::optional<QString> upiId;
    // This initialiser and the next are also the fallbacks that fromFirestore passes to its
    // reader, so changing one also changes how profiles without that key are read.
    QString currency = QStringLiteral("INR");
    QString timezone = QStringLiteral("Asia/Kolkata");
    UserSettings settings;
    bool phoneVerified = false;
    bool emailVerified = false;
    std::optional<Timestamp> phoneVerifiedAt;
    std::optional<QString> consentVersion;
    Timestamp createdAt;
    std::optional<Timestamp> updatedAt;

    // What copyWith may change; a field left empty keeps its value.
    struct Changes
    {
        // The optional wrapper tells a given false or blank text from "not given". Since empty
        // means "keep", copyWith cannot take an email or address away once it is there.
        std::optional<QString> shopName;
        std::optional<QString> ownerName;
        std::optional<QString> phone;
        std::optional<QString> email;
        std::optional<QString> address;
        std::optional<QString> gstNumber;
        std::optional<QString> shopLogoPath;
        std::optional<QString> menuHeroImagePath;
        std::optional<QString> profileImagePath;
        std::optional<QString> upiId;
        std::optional<QString> currency;
        std::optional<QString> timezone;
        std::optional<UserSettings> settings;
        std::optional<bool> phoneVerified;
        std::optional<bool> emailVerified;
        std::optional<Timestamp> phoneVerifiedAt;
    };

    // Written whole only when the demo store is seeded; the settings screens update key by key.
    QVariantMap toFirestore() const;
    // The id is passed in because the map written by toFirestore does not hold it. The clock goes
    // to both the profile's reader and the one for the settings.
    static ReadResult<UserModel> fromFirestore(const QString& id, const QVariantMap& data,
                                               const Clock& clock = Clock::system());

    // Keeps id, photoUrl, consentVersion and createdAt; stamps updatedAt with the clock.
    UserModel copyWith(const Changes& changes, const Clock& clock = Clock::system()) const;

    // The accessors return by value, so whatever QML does with the result does not reach the
    // member.
    QVariant qmlEmail() const { return qmlOptional(email); }
    QVariant qmlAddress() const { return qmlOptional(address); }
    QVariant qmlGstNumber() const { return qmlOptional(gstNumber); }
    QVariant qmlShopLogoPath() const { return qmlOptional(shopLogoPath); }
    QVariant qmlMenuHeroImagePath() const { return qmlOptional(menuHeroImagePath); }
    QVariant qmlProfileImagePath() const { return qmlOptional(profileImagePath); }
    QVariant qmlPhotoUrl() const { return qmlOptional(photoUrl); }
    QVariant qmlUpiId() const { return qmlOptional(upiId); }
    QVariant qmlPhoneVerifiedAt() const { return qmlOptional(phoneVerifiedAt); }
    QVariant qmlConsentVersion() const { return qmlOptional(consentVersion); }
    QVariant qmlUpdatedAt() const { return qmlOptional(updatedAt); }

    // Compares member by member, the settings through their own operator==; a member added later
    // is included without a change here.
    friend bool operator==(const UserModel&, const UserModel&) = default;
};

// Stands after the struct because the macro needs the complete type; it lets a profile travel in a
// QVariant.
Q_DECLARE_METATYPE(UserModel)
