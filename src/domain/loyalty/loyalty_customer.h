#pragma once
#include "core/data/db/timestamp.h"
#include "domain/records/read_result.h"

#include <QString>
#include <QVariantMap>
#include <optional>

class Clock;
class DocumentSnapshot;

// One customer enrolled in the loyalty programme; the id is the credit customer's.
struct LoyaltyCustomer
{
    QString id;
    std::optional<QString> name;
    std::optional<QString> phone;
    qint64 points = 0;
    double lifetimeSpend = 0;
    qint64 visits = 0;
    bool marketingConsent = false;
    qint64 birthdayMonth = 0;
    qint64 birthdayDay = 0;
    std::optional<QString> referredBy;
    std::optional<Timestamp> lastVisitAt;
    std::optional<Timestamp> expiresAt;

    // Times are a database timestamp or ISO-8601 text (the cloud functions' replies).
    static ReadResult<LoyaltyCustomer> fromMap(const QString& id, const QVariantMap& map);
    // A stored customer document, which exists.
    static ReadResult<LoyaltyCustomer> fromDoc(const DocumentSnapshot& document);

    // Lapsed points stay in `points` but are not available once `expiresAt` has come.
    qint64 availablePointsAt(const Timestamp& moment) const;
    // The same at the device's time now.
    qint64 availablePoints(const Clock& clock) const;

    friend bool operator==(const LoyaltyCustomer&, const LoyaltyCustomer&) = default;
};
