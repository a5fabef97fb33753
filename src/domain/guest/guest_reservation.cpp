/*
 * Checks a guest's table booking and builds the map that is stored for it. Both refusal() and
 * document() get the date and time through moment(), so the time checked is the time stored.
 * document() uses that result without testing it, so it must be called only with input that
 * refusal() has accepted.
 */
#include "domain/guest/guest_reservation.h"

namespace GuestReservation {

std::optional<QDateTime> moment(const GuestReservationInput& input)
{
    // Impossible values such as "2025-02-30" or "24:00" parse as invalid and give no moment.
    const QDate day = QDate::fromString(input.date, QStringLiteral("yyyy-MM-dd"));
    const QTime time = QTime::fromString(input.time, QStringLiteral("HH:mm"));
    if (!day.isValid() || !time.isValid())
        return std::nullopt;
    return QDateTime(day, time);
}

QString refusal(const GuestReservationInput& input, const QDateTime& now)
{
    if (input.name.trimmed().isEmpty() || input.phone.trimmed().isEmpty())
        return requiredText;
    if (input.name.trimmed().size() > maxNameLength || input.phone.trimmed().size() > maxPhoneLength)
        return QStringLiteral("The name or phone number is too long");
    if (input.notes.trimmed().size() > maxNotesLength)
        return QStringLiteral("Special requests are at most %1 characters").arg(maxNotesLength);
    if (input.guests < minGuests || input.guests > maxGuests)
        return QStringLiteral("Guests are %1 to %2").arg(minGuests).arg(maxGuests);
    // The chosen time carries no seconds, so at 10:00:30 a booking for 10:00 is already past and
    // refused.
    const std::optional<QDateTime> chosen = moment(input);
    if (!chosen)
        return QStringLiteral("Choose a date and time");
    // Any time of the last day the page offers.
    if (*chosen < now || chosen->date() > now.addDays(daysAhead).date())
        return QStringLiteral("Choose a time from now to %1 days ahead").arg(daysAhead);
    return {};
}

QVariantMap document(const GuestReservationInput& input, const QVariant& createdAt)
{
    // Blank notes are stored as a null value, not as an empty text.
    const QString notes = input.notes.trimmed();
    return {{"customerName", input.name.trimmed()},
            {"customerPhone", input.phone.trimmed()},
            {"dateTime", QVariant::fromValue(Timestamp::fromDateTime(*moment(input)))},
            {"guestCount", input.guests},
            {"notes", notes.isEmpty() ? QVariant() : QVariant(notes)},
            {"status", QStringLiteral("pending")},
            {"isCustomerBooking", true},
            {"createdAt", createdAt}};
}

}
