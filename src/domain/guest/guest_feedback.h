#pragma once
#include <QString>
#include <QVariant>
#include <QVariantMap>

// What a guest sends from the feedback page.
struct GuestFeedbackInput
{
    QString name;
    QString reason;
    double food = 4.0;
    double service = 4.0;
    double ambiance = 4.0;
};

namespace GuestFeedback {
// The page's own message for a blank name or reason; every other refusal follows
// "Failed to submit: ".
inline const QString requiredText = QStringLiteral("Please enter your name and reason.");
inline constexpr int maxNameLength = 100;
inline constexpr int maxReasonLength = 1000;

// The first reason the entry is refused (name and reason judged trimmed), empty when none.
QString refusal(const GuestFeedbackInput& input);
// The stored entry, every key written; `createdAt` is the given time value.
QVariantMap document(const GuestFeedbackInput& input, const QVariant& createdAt);
// The page's heading from the link's restaurant text: pieces split at runs of hyphens,
// underscores and blanks, each with its first character in upper case; "Our Restaurant" when blank.
QString restaurantTitle(const QString& text);
}
