/*
 * Moves staff records between documents, session JSON and memory, and checks PINs. Documents carry
 * the PIN hash, while the session form has no PIN data and is tied to one store. A record read
 * with only an old plain PIN keeps it in memory for checking, and its next toFirestore writes a
 * hash and a null in place of the old value. The three permission maps share one writer and one
 * reader for both forms.
 */
#include "models/staff_model.h"

#include "core/utils/pin_hash.h"
#include "domain/permissions/stored_permission_map.h"
#include "domain/records/document_reader.h"
#include "domain/records/document_writer.h"

namespace {

// An absent map becomes an invalid QVariant, which QML sees as undefined, so it stays distinct
// from a map that is present but empty.
QVariant qmlPermissionMap(const std::optional<PermissionMap>& map)
{
    return map ? QVariant(permissionMapToVariant(*map)) : QVariant();
}

void setPermissionMaps(DocumentWriter& w, const StaffModel& s)
{
    // An absent map leaves its key out altogether instead of writing null, unlike the optional
    // text fields.
    if (s.permissions)
        w.set("permissions", permissionMapToVariant(*s.permissions));
    if (s.customPermissions)
        w.set("customPermissions", permissionMapToVariant(*s.customPermissions));
    if (s.revokedPermissions)
        w.set("revokedPermissions", permissionMapToVariant(*s.revokedPermissions));
}

// The three maps, each taken only when stored as a map; false (with the error) when one fails.
bool readPermissionMaps(StaffModel& s, const QVariantMap& data, QString* error)
{
    // All three maps are read even if the first one fails. Success is judged by the error text
    // alone, so the caller must pass in an empty string.
    s.permissions = readStoredPermissionMap(data, QStringLiteral("permissions"), error);
    s.customPermissions = readStoredPermissionMap(data, QStringLiteral("customPermissions"), error);
    s.revokedPermissions = readStoredPermissionMap(data, QStringLiteral("revokedPermissions"), error);
    return error->isEmpty();
}

}

QVariantMap StaffModel::toFirestore() const
{
    // The new hash goes only into the map. This method is const, so the record keeps its old PIN
    // and hashes it again on each call until it is reloaded or given a new PIN.
    std::optional<QString> storedHash = pinHash;
    if (!storedHash && m_legacyPin)
        storedHash = PinHash::hash(*m_legacyPin);

    DocumentWriter w;
    w.set("name", name)
        .set("email", email)
        .set("phone", phone)
        .set("role", enumName(role))
        .set("pinHash", storedHash);
    // The null overwrites the old PIN in the document. Records that never had one get no "pin"
    // key.
    if (m_legacyPinStored)
        w.set("pin", DocumentWriter::null());
    w.set("isActive", isActive)
        .set("createdAt", createdAt)
        .set("updatedAt", updatedAt)
        .set("permissionMode", permissionModeKey(permissionMode));
    setPermissionMaps(w, *this);
    return w.map();
}

ReadResult<StaffModel> StaffModel::fromFirestore(const QString& id, const QVariantMap& data, const Clock& clock)
{
    DocumentReader r(data, clock);
    StaffModel s;
    s.id = id;
    s.name = r.text("name");
    s.email = r.optionalText("email");
    s.phone = r.optionalText("phone");
    s.role = r.enumeration("role", StaffRole::waiter);
    s.pinHash = r.optionalText("pinHash");
    const std::optional<QString> legacyPin = r.optionalText("pin");
    // Remembered even when a hash exists and the old PIN itself is dropped below, since the
    // document still holds it and toFirestore has to blank it.
    s.m_legacyPinStored = legacyPin.has_value();
    if (!s.pinHash)
        s.m_legacyPin = legacyPin;
    s.isActive = r.boolean("isActive", true);
    s.createdAt = r.timestamp("createdAt");
    s.updatedAt = r.optionalTimestamp("updatedAt");
    s.permissionMode = permissionModeFromKey(r.optionalText("permissionMode"));
    // The permission maps are read outside the reader and report errors on their own, so both
    // checks are needed instead of a single finish call.
    if (!r.ok())
        return ReadResult<StaffModel>::failure(r.error());
    QString error;
    if (!readPermissionMaps(s, data, &error))
        return ReadResult<StaffModel>::failure(error);
    return s;
}

QVariantMap StaffModel::toJson(const QString& storeId) const
{
    DocumentWriter w;
    w.set("id", id)
        .set("storeId", storeId)
        .set("name", name)
        .set("email", email)
        .set("phone", phone)
        .set("role", enumName(role))
        .set("isActive", isActive)
        .set("createdAt", createdAt.millisecondsSinceEpoch())
        .set("permissionMode", permissionModeKey(permissionMode));
    setPermissionMaps(w, *this);
    return w.map();
}

ReadResult<StaffModel> StaffModel::fromJson(const QVariantMap& json, const QString& storeId)
{
    DocumentReader r(json);
    const std::optional<QString> sessionStore = r.optionalText("storeId");
    // A missing store id is refused too, since an empty optional never equals a string, and so is
    // an empty storeId argument. If storeId itself could not be read, this check is skipped and
    // the reader's error is returned further down.
    if (r.ok() && (storeId.isEmpty() || sessionStore != storeId))
        return ReadResult<StaffModel>::failure(QStringLiteral("Staff session belongs to another store"));
    StaffModel s;
    s.id = r.text("id");
    s.name = r.text("name");
    s.email = r.optionalText("email");
    s.phone = r.optionalText("phone");
    s.role = r.enumeration("role", StaffRole::waiter);
    s.isActive = r.boolean("isActive", true);
    // Without a stored time the record gets the epoch, not the present, so the result does not
    // depend on when it is read.
    s.createdAt = r.optionalMilliseconds("createdAt").value_or(Timestamp::fromMilliseconds(0));
    s.permissionMode = permissionModeFromKey(r.optionalText("permissionMode"));
    if (!r.ok())
        return ReadResult<StaffModel>::failure(r.error());
    QString error;
    if (!readPermissionMaps(s, json, &error))
        return ReadResult<StaffModel>::failure(error);
    return s;
}

StaffModel StaffModel::copyWith(const Changes& c, const Clock& clock) const
{
    StaffModel s = *this;
    s.isActive = c.isActive.value_or(isActive);
    s.permissionMode = c.permissionMode.value_or(permissionMode);
    // A given map replaces the old one as a whole, with no merging of entries. An absent one means
    // "keep", so a map cannot be removed here, only replaced by an empty one.
    if (c.permissions)
        s.permissions = c.permissions;
    if (c.customPermissions)
        s.customPermissions = c.customPermissions;
    if (c.revokedPermissions)
        s.revokedPermissions = c.revokedPermissions;
    s.updatedAt = clock.now();
    return s;
}

StaffModel StaffModel::withPin(const QString& pin, const Clock& clock) const
{
    StaffModel s = *this;
    s.pinHash = PinHash::hash(pin);
    // Dropped because the new hash takes over. m_legacyPinStored stays as it was, so the next
    // toFirestore still blanks the old value in the document.
    s.m_legacyPin.reset();
    s.updatedAt = clock.now();
    return s;
}

StaffModel StaffModel::withoutPin() const
{
    StaffModel s = *this;
    s.pinHash.reset();
    s.m_legacyPin.reset();
    // With this flag cleared as well, toFirestore adds no "pin" key. updatedAt is not touched,
    // which is why no clock is needed.
    s.m_legacyPinStored = false;
    return s;
}

bool StaffModel::verifyPin(const QString& pin) const
{
    // The hash has priority, and a failed match does not fall through to the old PIN. With neither
    // present, no PIN is accepted, not even an empty one.
    if (pinHash)
        return PinHash::verify(*pinHash, pin);
    if (m_legacyPin)
        return PinHash::matchesLegacyPin(*m_legacyPin, pin);
    return false;
}

QVariant StaffModel::qmlPermissions() const
{
    return qmlPermissionMap(permissions);
}

QVariant StaffModel::qmlCustomPermissions() const
{
    return qmlPermissionMap(customPermissions);
}

QVariant StaffModel::qmlRevokedPermissions() const
{
    return qmlPermissionMap(revokedPermissions);
}
