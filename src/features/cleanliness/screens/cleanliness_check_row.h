#pragma once
#include "features/cleanliness/models/cleanliness_check.h"

#include <QMetaType>
#include <QString>
#include <QStringList>

// One check as a list of checks shows it.
struct CleanlinessCheckRow
{
    Q_GADGET
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString area MEMBER area)
    Q_PROPERTY(QString subtitle MEMBER subtitle)
    Q_PROPERTY(QString startedText MEMBER startedText)
    Q_PROPERTY(QStringList details MEMBER details)
    Q_PROPERTY(QString action MEMBER action)
    Q_PROPERTY(QString actionLabel MEMBER actionLabel)
    Q_PROPERTY(QString image MEMBER image)
public:
    QString id;
    QString area;
    QString subtitle;      // "Asha (Admin) - Submitted"
    QString startedText;
    QStringList details;   // the evidence lines
    QString action;        // "view", "resume", "retry" or empty
    QString actionLabel;
    QString image;         // the demo's photo or sample image; empty: none

    // The contributor, " (Admin)" for an admin's, " - " and the status label.
    static QString contributorLine(const CleanlinessCheck& check);
    // "Captured (device): …", "Received (server): …", "GPS: …", "Accuracy: …", "Location reading: …".
    static QStringList evidenceLines(const CleanlinessCheck& check);
    // Local time, "dd MMM yyyy, HH:mm:ss".
    static QString date(const Timestamp& time);

    friend bool operator==(const CleanlinessCheckRow&, const CleanlinessCheckRow&) = default;
};

Q_DECLARE_METATYPE(CleanlinessCheckRow)
