#pragma once
#include "models/feedback_model.h"

#include <QString>
#include <QStringList>
#include <optional>

// How the feedback pages write ratings and split comments.
namespace FeedbackFigures {
// Rounded to one decimal, halves away from zero on the decimal value: 87 / 20 gives "4.4".
QString oneDecimal(double value);
// Rounded to a whole number the same way: 2.5 gives "3".
QString whole(double value);
// With at least one decimal, as stored: "4.0", "3.5".
QString asStored(double value);
// Five stars, "full", "half" or "empty": star k is full from k, half from k − 0.5.
QStringList stars(double value);
// A mean below 3.0.
bool isLowRated(const FeedbackModel& entry);

// The topic of a comment that begins with "[General feedback]", "[Food]", "[Service]",
// "[Cleanliness]", "[Staff]" or "[Other]" (case as written), and the text after it.
struct Comment
{
    std::optional<QString> topic;
    QString text;
};
Comment splitComment(const std::optional<QString>& comments);
}
