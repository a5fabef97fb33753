#pragma once
#include "core/data/db/timestamp.h"

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <QVariantMap>

// What a guest sends from the reservation page: the day and time as the browser's inputs give
// them ("yyyy-MM-dd", "HH:mm"), read in the store's local time.
struct GuestReservationInput
{
    QString name;
    QString phone;
    QString date;
    QString time;
    qint64 guests = 2;
    QString notes;
};

namespace GuestReservation {
// The page's own message for a blank name or phone number; every other refusal follows
// "Failed to submit reservation: ".
inline const QString requiredText = QStringLiteral("Name and phone number are required");
inline constexpr qint64 minGuests = 1;
inline constexpr qint64 maxGuests = 20;
inline constexpr int daysAhead = 30;
inline constexpr int maxNameLength = 100;
inline constexpr int maxPhoneLength = 30;
inline constexpr int maxNotesLength = 500;

// The chosen moment, none when the day or the time is not one.
std::optional<QDateTime> moment(const GuestReservationInput& input);
// The first reason the request is refused at `now`, empty when none: the moment must lie
// between now and the end of the day 30 days ahead, the last the page offers.
QString refusal(const GuestReservationInput& input, const QDateTime& now);
// The stored request; `createdAt` is the given time value.
QVariantMap document(const GuestReservationInput& input, const QVariant& createdAt);
}
