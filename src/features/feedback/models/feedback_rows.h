#pragma once
#include "models/feedback_model.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

struct AverageRatings;

// One entry as the feedback lists show it.
struct FeedbackRow
{
    Q_GADGET
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(QString comments MEMBER comments)
    Q_PROPERTY(QString ratingsLine MEMBER ratingsLine)
    Q_PROPERTY(QString meanText MEMBER meanText)
    Q_PROPERTY(QString meanWhole MEMBER meanWhole)
    Q_PROPERTY(bool lowRated MEMBER lowRated)
    Q_PROPERTY(QStringList foodStars MEMBER foodStars)
    Q_PROPERTY(QStringList serviceStars MEMBER serviceStars)
    Q_PROPERTY(FeedbackModel entry MEMBER entry)
public:
    QString id;
    QString name;          // "Anonymous" without one
    QString comments;      // empty without any
    QString ratingsLine;   // "Food: 4.0 · Service: 3.5 · Ambiance: 5.0"
    QString meanText;      // one decimal
    QString meanWhole;
    bool lowRated = false;
    QStringList foodStars;
    QStringList serviceStars;
    FeedbackModel entry;

    static FeedbackRow of(const FeedbackModel& entry);
    friend bool operator==(const FeedbackRow&, const FeedbackRow&) = default;
};

namespace FeedbackRows {
QList<FeedbackRow> of(const QList<FeedbackModel>& entries);
// "food", "service", "ambiance" and "overall", each with one decimal.
QVariantMap averageTexts(const AverageRatings& averages);
}
Q_DECLARE_METATYPE(FeedbackRow)
