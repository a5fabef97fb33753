/*
 * Prepares feedback entries and average ratings as finished texts, so the pages need no arithmetic
 * or fallbacks of their own. FeedbackRows::of() maps a whole list through FeedbackRow::of() and
 * keeps its order. Number formats come from FeedbackFigures and the mean from FeedbackService, so
 * a change there reaches these rows too.
 */
#include "features/feedback/models/feedback_rows.h"

#include "features/feedback/models/feedback_figures.h"
#include "features/feedback/services/feedback_service.h"

FeedbackRow FeedbackRow::of(const FeedbackModel& entry)
{
    FeedbackRow row;
    row.id = entry.id;
    row.name = entry.customerName.value_or(QStringLiteral("Anonymous"));
    row.comments = entry.comments.value_or(QString());
    // The single ratings are not rounded to one decimal as the mean is: 3.25 stays "3.25" here.
    row.ratingsLine = QStringLiteral("Food: %1 · Service: %2 · Ambiance: %3")
                          .arg(FeedbackFigures::asStored(entry.foodRating), FeedbackFigures::asStored(entry.serviceRating),
                               FeedbackFigures::asStored(entry.ambianceRating));
    // A mean of 2.5 gives "2.5" and "3", yet the row is low rated, since that flag is not taken
    // from the rounded text.
    const double mean = FeedbackService::meanOf(entry);
    row.meanText = FeedbackFigures::oneDecimal(mean);
    row.meanWhole = FeedbackFigures::whole(mean);
    row.lowRated = FeedbackFigures::isLowRated(entry);
    row.foodStars = FeedbackFigures::stars(entry.foodRating);
    row.serviceStars = FeedbackFigures::stars(entry.serviceRating);
    // The source entry travels with the row because a guest's history is looked up by the whole
    // entry, not by its id.
    row.entry = entry;
    return row;
}

namespace FeedbackRows {

QList<FeedbackRow> of(const QList<FeedbackModel>& entries)
{
    QList<FeedbackRow> rows;
    rows.reserve(entries.size());
    for (const FeedbackModel& entry : entries)
        rows.append(FeedbackRow::of(entry));
    return rows;
}

QVariantMap averageTexts(const AverageRatings& averages)
{
    return {{"food", FeedbackFigures::oneDecimal(averages.food)},
            {"service", FeedbackFigures::oneDecimal(averages.service)},
            {"ambiance", FeedbackFigures::oneDecimal(averages.ambiance)},
            {"overall", FeedbackFigures::oneDecimal(averages.overall)}};
}

}
