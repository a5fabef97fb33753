/*
 * Turns ratings into texts and star rows, flags low means and separates a comment's topic from its
 * text. Rounded figures go through integer arithmetic, because formatting the double directly
 * would round some decimal halves down.
 */
#include "features/feedback/models/feedback_figures.h"

#include "features/feedback/services/feedback_service.h"

#include <QRegularExpression>
#include <cmath>

namespace {

// The value rounded to `places` decimals on its decimal form: the double is first read at
// nine decimals, so 4.35 stored as 4.34999… still counts as the half it stands for.
QString rounded(double value, int places)
{
    // Infinity and NaN become "0" or "0.0"; they must not reach llround(), whose result for them
    // is unspecified.
    if (!std::isfinite(value))
        return QString::number(0.0, 'f', places);
    const qint64 nanos = std::llround(value * 1e9);
    const qint64 step = places == 0 ? 1000000000 : 100000000;
    const qint64 half = step / 2;
    // Division truncates towards zero, so half a step is added first, or subtracted for negatives.
    // With one place, 4.35 is 4,350,000,000 nanos; plus 50,000,000, divided by 100,000,000, gives
    // 44, hence "4.4".
    const qint64 units = (nanos >= 0 ? nanos + half : nanos - half) / step;
    return places == 0 ? QString::number(units) : QString::number(double(units) / 10.0, 'f', 1);
}

}  // namespace

namespace FeedbackFigures {

QString oneDecimal(double value)
{
    return rounded(value, 1);
}

QString whole(double value)
{
    return rounded(value, 0);
}

QString asStored(double value)
{
    const QString text = QString::number(value);
    // QString::number() writes 4.0 as "4", which needs the ".0"; exponent forms such as "1e+06"
    // stay untouched.
    return text.contains(QLatin1Char('.')) || text.contains(QLatin1Char('e')) ? text : text + QStringLiteral(".0");
}

QStringList stars(double value)
{
    QStringList row;
    // For 3.5, stars 1 to 3 are full, star 4 is half because 3.5 reaches 4 − 0.5, and star 5 is
    // empty.
    for (int k = 1; k <= 5; ++k)
        row.append(value >= k ? QStringLiteral("full") : value >= k - 0.5 ? QStringLiteral("half") : QStringLiteral("empty"));
    return row;
}

bool isLowRated(const FeedbackModel& entry)
{
    // Compares the unrounded mean, so 2.96 is low although it is shown as "3.0".
    return FeedbackService::meanOf(entry) < 3.0;
}

Comment splitComment(const std::optional<QString>& comments)
{
    // "[Food] Great" gives the topic "Food" and the text "Great"; an unlisted tag or one further
    // in stays part of the text.
    static const QRegularExpression tag(
        QStringLiteral("^\\[(General feedback|Food|Service|Cleanliness|Staff|Other)\\]\\s*"));
    const QString text = comments.value_or(QString());
    const QRegularExpressionMatch match = tag.match(text);
    if (!match.hasMatch())
        return {std::nullopt, text};
    return {match.captured(1), text.mid(match.capturedLength())};
}

}
