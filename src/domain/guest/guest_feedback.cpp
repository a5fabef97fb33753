/*
 * Checks a guest's feedback entry, builds the map that is stored from it, and makes a heading out
 * of link text. refusal() reports the first problem as text, and document() checks nothing itself,
 * so the limits hold only for input that refusal() has passed. Both trim the name and reason, so
 * what was measured is what gets stored.
 */
#include "domain/guest/guest_feedback.h"

#include <QRegularExpression>
#include <cmath>

namespace {
// 1.0 to 5.0 in steps of 0.5.
bool isRating(double value)
{
    // Doubling turns each half step into a whole number: 3.5 gives 7 and passes, 3.7 gives 7.4 and
    // fails.
    return std::isfinite(value) && value >= 1.0 && value <= 5.0 && std::floor(value * 2) == value * 2;
}
}

namespace GuestFeedback {

QString refusal(const GuestFeedbackInput& input)
{
    if (input.name.trimmed().isEmpty() || input.reason.trimmed().isEmpty())
        return requiredText;
    if (input.name.trimmed().size() > maxNameLength)
        return QStringLiteral("The name is at most %1 characters.").arg(maxNameLength);
    if (input.reason.trimmed().size() > maxReasonLength)
        return QStringLiteral("The reason is at most %1 characters.").arg(maxReasonLength);
    if (!isRating(input.food) || !isRating(input.service) || !isRating(input.ambiance))
        return QStringLiteral("Ratings are 1.0 to 5.0 in steps of 0.5.");
    return {};
}

QVariantMap document(const GuestFeedbackInput& input, const QVariant& createdAt)
{
    return {{"orderId", QVariant()},
            {"billId", QVariant()},
            {"customerName", input.name.trimmed()},
            {"customerPhone", QVariant()},
            {"foodRating", input.food},
            {"serviceRating", input.service},
            {"ambianceRating", input.ambiance},
            {"comments", input.reason.trimmed()},
            {"createdAt", createdAt}};
}

QString restaurantTitle(const QString& text)
{
    static const QRegularExpression separators(QStringLiteral("[-_\\s]+"));
    QStringList pieces = text.trimmed().split(separators, Qt::SkipEmptyParts);
    if (pieces.isEmpty())
        return QStringLiteral("Our Restaurant");
    // No piece is empty after the split, so index 0 exists; "blue-sea_cafe" becomes "Blue Sea
    // Cafe".
    for (QString& piece : pieces)
        piece[0] = piece[0].toUpper();
    return pieces.join(QLatin1Char(' '));
}

}
