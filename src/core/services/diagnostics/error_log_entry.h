#pragma once
#include "core/data/db/timestamp.h"
#include "core/services/diagnostics/error_severity.h"
#include "core/utils/clock.h"
#include "domain/records/read_result.h"

#include <QString>
#include <QVariantMap>
#include <optional>

// One document of `error_logs`. Every key is written, absent values as nulls.
struct ErrorLogEntry
{
    QString message = QStringLiteral("Unknown error");
    std::optional<QString> stackTrace;
    QString platform = QStringLiteral("unknown");
    std::optional<QString> userId;
    QString appVersion = QStringLiteral("0.0.0");
    Timestamp timestamp;
    ErrorSeverity severity = ErrorSeverity::error;
    std::optional<QString> screenName;
    std::optional<QVariantMap> metadata;
    std::optional<QString> route;
    std::optional<QString> widgetContext;
    std::optional<QString> library;
    std::optional<QString> errorType;
    std::optional<QString> widgetInfo;
    std::optional<double> screenWidth;
    std::optional<double> screenHeight;
    std::optional<QString> connectivity;
    std::optional<QString> lifecycleState;
    std::optional<QString> buildMode;
    std::optional<QString> sessionId;
    std::optional<QString> userEmail;
    std::optional<QString> shopName;
    bool resolved = false;
    std::optional<QString> errorHash;

    QVariantMap toFirestore() const;
    // A missing timestamp reads as the moment of reading; a value of another kind fails.
    static ReadResult<ErrorLogEntry> fromFirestore(const QVariantMap& data, const Clock& clock = Clock::system());
    // The report the console copies: labelled lines, the optional ones only when set.
    QString toCopyText() const;

    friend bool operator==(const ErrorLogEntry&, const ErrorLogEntry&) = default;
};
