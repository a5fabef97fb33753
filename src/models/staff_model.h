#pragma once
#include "core/data/db/timestamp.h"
#include "core/utils/clock.h"
#include "domain/permissions/permission_map.h"
#include "domain/permissions/permission_mode.h"
#include "domain/records/read_result.h"
#include "domain/records/record_qml.h"
#include "domain/permissions/staff_role.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

// A staff member who signs in on a shared device with e-mail and PIN. The PIN itself is never
// kept: the document holds its salted argon2id hash under "pinHash", and the device session
// holds no PIN material at all. A member without a hash cannot sign in until a PIN is set.
struct StaffModel
{
    Q_GADGET
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(QVariant email READ qmlEmail)
    Q_PROPERTY(QVariant phone READ qmlPhone)
    Q_PROPERTY(QString role READ roleName)
    Q_PROPERTY(QString roleLabel READ roleLabel)
    Q_PROPERTY(QString roleEmoji READ roleEmoji)
    Q_PROPERTY(bool hasPin READ hasPin)
    Q_PROPERTY(bool isActive MEMBER isActive)
    Q_PROPERTY(Timestamp createdAt MEMBER createdAt)
    Q_PROPERTY(QVariant updatedAt READ qmlUpdatedAt)
    Q_PROPERTY(QVariant permissions READ qmlPermissions)
    Q_PROPERTY(QString permissionMode READ permissionModeText)
    Q_PROPERTY(QVariant customPermissions READ qmlCustomPermissions)
    Q_PROPERTY(QVariant revokedPermissions READ qmlRevokedPermissions)
public:
    QString id;
    QString name;
    std::optional<QString> email;
    std::optional<QString> phone;
    StaffRole role = StaffRole::waiter;
    // libsodium's argon2id text; none until a PIN is set.
    std::optional<QString> pinHash;
    bool isActive = true;
    Timestamp createdAt;
    std::optional<Timestamp> updatedAt;
    std::optional<PermissionMap> permissions;
    PermissionMode permissionMode = PermissionMode::customOnly;
    std::optional<PermissionMap> customPermissions;
    std::optional<PermissionMap> revokedPermissions;

    struct Changes
    {
        std::optional<bool> isActive;
        std::optional<PermissionMode> permissionMode;
        std::optional<PermissionMap> permissions;
        std::optional<PermissionMap> customPermissions;
        std::optional<PermissionMap> revokedPermissions;
    };

    // A legacy clear "pin" is hashed here and its key written as null, so the first save of
    // such a member leaves no PIN in the document.
    QVariantMap toFirestore() const;
    static ReadResult<StaffModel> fromFirestore(const QString& id, const QVariantMap& data,
                                                const Clock& clock = Clock::system());

    // The device session: no PIN material, and the store it belongs to, so that a session can
    // never apply to another store.
    QVariantMap toJson(const QString& storeId) const;
    static ReadResult<StaffModel> fromJson(const QVariantMap& json, const QString& storeId);

    // Keeps everything but the given fields; stamps updatedAt with the clock.
    StaffModel copyWith(const Changes& changes, const Clock& clock = Clock::system()) const;
    // Sets a new PIN (stored only as a fresh hash); stamps updatedAt with the clock.
    StaffModel withPin(const QString& pin, const Clock& clock = Clock::system()) const;

    // The same member with no PIN material at all, as a signed-in session holds it.
    StaffModel withoutPin() const;

    bool hasPin() const { return pinHash.has_value() || m_legacyPin.has_value(); }
    bool verifyPin(const QString& pin) const;
    // Read from a document that still holds a clear PIN: the next save replaces it by a hash.
    bool hasLegacyPin() const { return m_legacyPinStored; }

    QString roleName() const { return enumName(role); }
    QString roleLabel() const { return enumLabel(role); }
    QString roleEmoji() const { return enumEmoji(role); }
    QString permissionModeText() const { return permissionModeKey(permissionMode); }
    QVariant qmlEmail() const { return qmlOptional(email); }
    QVariant qmlPhone() const { return qmlOptional(phone); }
    QVariant qmlUpdatedAt() const { return qmlOptional(updatedAt); }
    QVariant qmlPermissions() const;
    QVariant qmlCustomPermissions() const;
    QVariant qmlRevokedPermissions() const;

    friend bool operator==(const StaffModel&, const StaffModel&) = default;

private:
    // The clear PIN of a legacy document, until a PIN is set or the member is saved.
    std::optional<QString> m_legacyPin;
    bool m_legacyPinStored = false;
};

Q_DECLARE_METATYPE(StaffModel)
