#pragma once
#include "domain/records/read_result.h"

#include <QMetaType>
#include <QString>
#include <QVariantMap>
#include <optional>

// One user's usage document in `user_usage` (id = the user's id) and its cost estimate.
struct UserUsage
{
    QString userId;
    std::optional<QString> email;
    bool isAdmin = false;
    qint64 firestoreReads = 0;
    qint64 firestoreWrites = 0;
    qint64 firestoreDeletes = 0;
    qint64 storageBytes = 0;
    qint64 functionCalls = 0;
    qint64 networkEgressBytes = 0;
    qint64 storageUploadBytes = 0;
    qint64 storageDownloadBytes = 0;

    static ReadResult<UserUsage> fromFirestore(const QString& id, const QVariantMap& data);
    // "reads", "writes", "deletes", "storage", "functions", "bandwidth", "fileStorage", "downloads".
    QVariantMap costBreakdown() const;
    double estimatedCost() const;

    friend bool operator==(const UserUsage&, const UserUsage&) = default;
};

Q_DECLARE_METATYPE(UserUsage)
