/*
 * Turns a stored document into a typed check and converts statuses to and from their stored names.
 * Reading first tests the required keys, the status and the photo hash, and returns a failure
 * naming the first key that does not fit. Only then is the check filled, so a failure never
 * carries a half-read one. Optional keys are lenient: a missing value or one of another type is
 * left out without refusing the document.
 */
#include "features/cleanliness/models/cleanliness_check.h"

#include <QMetaType>

namespace CleanlinessStatuses {

// These texts are the stored form, so changing one makes the documents already saved under it
// unreadable.
QString name(CleanlinessStatus status)
{
    switch (status) {
    case CleanlinessStatus::awaitingCapture: return QStringLiteral("awaitingCapture");
    case CleanlinessStatus::captureLocked: return QStringLiteral("captureLocked");
    case CleanlinessStatus::uploading: return QStringLiteral("uploading");
    case CleanlinessStatus::submitted: return QStringLiteral("submitted");
    }
    // Reached only by a value outside the enum, such as a number cast to it.
    return {};
}

// Compares with what `name` returns, so both directions agree; the match is exact, and "Submitted"
// with a capital gives none. A new status must be added to this list as well as to both switches.
std::optional<CleanlinessStatus> fromName(const QString& text)
{
    for (CleanlinessStatus status : {CleanlinessStatus::awaitingCapture, CleanlinessStatus::captureLocked,
                                     CleanlinessStatus::uploading, CleanlinessStatus::submitted}) {
        if (name(status) == text)
            return status;
    }
    return std::nullopt;
}

QString label(CleanlinessStatus status)
{
    switch (status) {
    case CleanlinessStatus::awaitingCapture: return QStringLiteral("Awaiting capture");
    case CleanlinessStatus::captureLocked: return QStringLiteral("Capture locked - awaiting saved photo");
    case CleanlinessStatus::uploading: return QStringLiteral("Awaiting upload / server confirmation");
    case CleanlinessStatus::submitted: return QStringLiteral("Submitted");
    }
    return {};
}

}  // namespace CleanlinessStatuses

namespace {

bool isText(const QVariant& value)
{
    return value.typeId() == QMetaType::QString;
}

bool isTime(const QVariant& value)
{
    return value.metaType() == QMetaType::fromType<Timestamp>();
}

// Whole numbers may arrive as integers: a latitude of 12 is accepted and read as 12.0. Text such
// as "12.5" is not a number here, although QVariant could convert it.
bool isNumber(const QVariant& value)
{
    const int type = value.typeId();
    return type == QMetaType::Double || type == QMetaType::LongLong || type == QMetaType::Int;
}

std::optional<Timestamp> timeOrNone(const QVariantMap& data, const QString& key)
{
    const QVariant value = data.value(key);
    return isTime(value) ? std::optional<Timestamp>(value.value<Timestamp>()) : std::nullopt;
}

std::optional<double> realOrNone(const QVariantMap& data, const QString& key)
{
    const QVariant value = data.value(key);
    return isNumber(value) ? std::optional<double>(value.toDouble()) : std::nullopt;
}

std::optional<QString> textOrNone(const QVariantMap& data, const QString& key)
{
    const QVariant value = data.value(key);
    return isText(value) ? std::optional<QString>(value.toString()) : std::nullopt;
}

}  // namespace

ReadResult<CleanlinessCheck> CleanlinessCheck::fromDocument(const QString& id, const QVariantMap& data)
{
    const auto refused = [&id](const QString& key) {
        return ReadResult<CleanlinessCheck>::failure(
            QStringLiteral("Type error: cleanliness check %1 has no readable \"%2\"").arg(id, key));
    };
    // A missing key gives an invalid QVariant, which is not text and so is refused; an empty
    // string passes.
    for (const char* key : {"staffId", "staffName", "area"}) {
        if (!isText(data.value(QLatin1String(key))))
            return refused(QLatin1String(key));
    }
    if (!isTime(data.value(QStringLiteral("startedAt"))))
        return refused(QStringLiteral("startedAt"));
    const std::optional<CleanlinessStatus> status =
        isText(data.value(QStringLiteral("status"))) ? CleanlinessStatuses::fromName(data.value(QStringLiteral("status")).toString())
                                                     : std::nullopt;
    if (!status)
        return refused(QStringLiteral("status"));
    // The hash may be missing or null, but one of another type refuses the whole document. Its
    // value is not copied into the check.
    const QVariant hash = data.value(QStringLiteral("imageHash"));
    if (hash.isValid() && !hash.isNull() && !isText(hash))
        return refused(QStringLiteral("imageHash"));
    CleanlinessCheck check;
    check.id = id;
    check.staffId = data.value(QStringLiteral("staffId")).toString();
    check.staffName = data.value(QStringLiteral("staffName")).toString();
    check.authUid = textOrNone(data, QStringLiteral("authUid"));
    // A check without a readable contributor type counts as "pin", the same default as the field's
    // own.
    check.contributorType = textOrNone(data, QStringLiteral("contributorType")).value_or(QStringLiteral("pin"));
    check.area = data.value(QStringLiteral("area")).toString();
    check.status = *status;
    check.startedAt = data.value(QStringLiteral("startedAt")).value<Timestamp>();
    check.capturedAt = timeOrNone(data, QStringLiteral("capturedAt"));
    check.receivedAt = timeOrNone(data, QStringLiteral("receivedAt"));
    check.locationAt = timeOrNone(data, QStringLiteral("locationAt"));
    check.latitude = realOrNone(data, QStringLiteral("latitude"));
    check.longitude = realOrNone(data, QStringLiteral("longitude"));
    check.accuracy = realOrNone(data, QStringLiteral("accuracy"));
    check.demoImageAsset = textOrNone(data, QStringLiteral("demoImageAsset"));
    return check;
}
