#pragma once
#include "core/data/db/timestamp.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

// One image of the upload queue: a draft until its product is saved, then pending until it is
// uploaded, failed after five tries.
struct PendingProductImageUpload
{
    static constexpr int maxAttempts = 5;

    QString id;  // the device time in microseconds when the draft was made
    QString storeId;
    std::optional<QString> productId;
    QString imageBase64;
    int attempts = 0;
    std::optional<QString> lastError;
    Timestamp lastAttemptAt;
    Timestamp createdAt;

    bool isDraft() const { return !productId || productId->isEmpty(); }
    bool isFailed() const { return !isDraft() && attempts >= maxAttempts; }
    bool isRetryable() const { return !isDraft() && attempts < maxAttempts; }

    // The stored object: its keys in a fixed order, times as local ISO text with milliseconds
    // (and microseconds when not zero), compact.
    QString toJson() const;
    // Absent or null "attempts" is 0; a missing or unreadable time is `now`. Throws
    // std::invalid_argument when a text field holds something else.
    static PendingProductImageUpload fromJson(const QJsonObject& json, const Timestamp& now);

    // The stored list, and back; reading throws std::invalid_argument for anything but a JSON
    // array of entries.
    static QString encodeList(const QList<PendingProductImageUpload>& entries);
    static QList<PendingProductImageUpload> decodeList(const QString& text, const Timestamp& now);

    // "2026-03-01T09:05:00.250" or "2026-03-01T09:05:00.250125" in the device's local time.
    static QString localTimeText(const Timestamp& moment);
};
