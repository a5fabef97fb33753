/*
 * Turns a stored or received field map into a LoyaltyCustomer and tells how many points can be
 * used at a given moment. A document is reduced to its id and map, so both sources go through the
 * same reading. Bad time text is reported beside the reader's own errors and turns the finished
 * read into a failure.
 */
#include "domain/loyalty/loyalty_customer.h"

#include "core/data/db/snapshots.h"
#include "core/utils/clock.h"
#include "domain/records/document_reader.h"

#include <QDateTime>

namespace {

// A timestamp, ISO-8601 text, or absent; any other value fails the read.
std::optional<Timestamp> readMoment(const QVariantMap& map, const QString& key, DocumentReader& r, QString* problem)
{
    const QVariant value = map.value(key);
    // Only text is parsed here; absent values and timestamps are left to the reader, with its own
    // error handling.
    if (value.metaType() != QMetaType::fromType<QString>())
        return r.optionalTimestamp(key);
    const QDateTime moment = QDateTime::fromString(value.toString(), Qt::ISODateWithMs);
    if (!moment.isValid()) {
        *problem = key + QStringLiteral(": not an ISO-8601 time");
        return std::nullopt;
    }
    // Qt gives milliseconds and Timestamp takes microseconds: a fraction of .250 s becomes
    // 250,000.
    return Timestamp::fromMicroseconds(moment.toMSecsSinceEpoch() * 1000);
}

}  // namespace

ReadResult<LoyaltyCustomer> LoyaltyCustomer::fromMap(const QString& id, const QVariantMap& map)
{
    QString problem;
    auto result = DocumentReader::readMap(map, [&](DocumentReader& r) {
        LoyaltyCustomer c;
        c.id = id;
        c.name = r.optionalText(QStringLiteral("name"));
        c.phone = r.optionalText(QStringLiteral("phone"));
        c.points = r.truncatedInteger(QStringLiteral("points"), 0);
        c.lifetimeSpend = r.real(QStringLiteral("lifetimeSpend"), 0);
        c.visits = r.truncatedInteger(QStringLiteral("visits"), 0);
        const QVariant consent = map.value(QStringLiteral("marketingConsent"));
        // toBool() alone would accept the text "true" or the number 1, so consent counts only when
        // stored as a boolean.
        c.marketingConsent = consent.metaType() == QMetaType::fromType<bool>() && consent.toBool();
        c.birthdayMonth = r.truncatedInteger(QStringLiteral("birthdayMonth"), 0);
        c.birthdayDay = r.truncatedInteger(QStringLiteral("birthdayDay"), 0);
        c.referredBy = r.optionalText(QStringLiteral("referredBy"));
        c.lastVisitAt = readMoment(map, QStringLiteral("lastVisitAt"), r, &problem);
        c.expiresAt = readMoment(map, QStringLiteral("expiresAt"), r, &problem);
        return c;
    });
    // An error from the reader takes precedence. If both times are bad text, the message names
    // expiresAt, which is read last.
    if (result.ok() && !problem.isEmpty())
        return ReadResult<LoyaltyCustomer>::failure(problem);
    return result;
}

qint64 LoyaltyCustomer::availablePointsAt(const Timestamp& moment) const
{
    // The expiry moment itself already counts as lapsed. Without expiresAt the points do not
    // lapse.
    return expiresAt && !(moment < *expiresAt) ? 0 : points;
}

ReadResult<LoyaltyCustomer> LoyaltyCustomer::fromDoc(const DocumentSnapshot& document)
{
    // A snapshot without data is read as an empty map, which leaves points, spend and visits at 0.
    return fromMap(document.id(), document.data().value_or(QVariantMap()));
}

qint64 LoyaltyCustomer::availablePoints(const Clock& clock) const
{
    return availablePointsAt(clock.now());
}
