#pragma once
#include "core/data/db/timestamp.h"

#include <QByteArray>
#include <QString>

// A prepared evidence photo with its times and location, as the camera hands it over. Its
// device form is one compact JSON object, keys in a fixed order, so the same capture always
// encodes to the same text and a second hand-over of it is recognised.
struct PendingCapture
{
    QByteArray bytes;
    Timestamp capturedAt;
    Timestamp locationAt;
    double latitude = 0;
    double longitude = 0;
    double accuracy = 0;

    // SHA-256 of the bytes, 64 lower-case hexadecimal digits.
    QString imageHash() const;

    QString encode() const;
    // Fails with a state error for text that is not the device form.
    static PendingCapture decode(const QString& text);

    // UTC, milliseconds, three more digits only when the microseconds are not zero, "Z".
    static QString isoTime(const Timestamp& time);

    friend bool operator==(const PendingCapture&, const PendingCapture&) = default;
};
