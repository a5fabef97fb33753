#pragma once
#include "core/data/db/timestamp.h"
#include "domain/records/read_result.h"

#include <QString>
#include <QVariantMap>
#include <optional>

// Where a check is in its one-photo life; stored by name.
enum class CleanlinessStatus { awaitingCapture, captureLocked, uploading, submitted };

namespace CleanlinessStatuses {
QString name(CleanlinessStatus status);
std::optional<CleanlinessStatus> fromName(const QString& name);
// What every list of checks shows.
QString label(CleanlinessStatus status);
}  // namespace CleanlinessStatuses

// One cleanliness check of "users/<store>/cleanliness_checks".
struct CleanlinessCheck
{
    QString id;
    QString staffId;
    QString staffName;
    std::optional<QString> authUid;
    QString contributorType = QStringLiteral("pin");
    QString area;
    CleanlinessStatus status = CleanlinessStatus::awaitingCapture;
    Timestamp startedAt;
    std::optional<Timestamp> capturedAt;
    std::optional<Timestamp> receivedAt;
    std::optional<Timestamp> locationAt;
    std::optional<double> latitude;
    std::optional<double> longitude;
    std::optional<double> accuracy;
    std::optional<QString> demoImageAsset;

    // Refuses a document whose required keys are missing or of another kind, or whose status
    // is none of the four names.
    static ReadResult<CleanlinessCheck> fromDocument(const QString& id, const QVariantMap& data);

    friend bool operator==(const CleanlinessCheck&, const CleanlinessCheck&) = default;
};
