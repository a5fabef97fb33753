/*
 * Turns loosely typed values from QML into the texts of the attendance and payroll pieces. The
 * public methods first unwrap their QVariant into a Timestamp or a model, then leave most of the
 * wording to AttendanceFormats and RegisterText. A value of the wrong type is not an error: it
 * yields a dash, an empty text or an empty list, so a binding that isn't filled yet still shows
 * something. The class keeps no state.
 */
#include "features/staff/widgets/attendance_text.h"

#include "features/staff/models/attendance_formats.h"
#include "features/staff/models/register_rows.h"

#include <QLocale>

namespace {

// Accepts a Timestamp or a valid QDateTime by exact type and converts nothing else: the text
// "2025-03-05" gives no moment, although QVariant could turn it into a date.
std::optional<Timestamp> momentOf(const QVariant& value)
{
    if (value.canConvert<Timestamp>() && value.metaType() == QMetaType::fromType<Timestamp>())
        return value.value<Timestamp>();
    // The validity check keeps a default-constructed QDateTime from being formatted as a real
    // time; clockTime then shows "-".
    if (value.metaType() == QMetaType::fromType<QDateTime>() && value.toDateTime().isValid())
        return Timestamp::fromDateTime(value.toDateTime());
    return std::nullopt;
}

// Entries that aren't attendance records are skipped, so a total covers the remaining ones instead
// of failing as a whole.
QList<AttendanceModel> recordsOfList(const QVariantList& records)
{
    QList<AttendanceModel> list;
    for (const QVariant& record : records)
        if (record.canConvert<AttendanceModel>())
            list.append(record.value<AttendanceModel>());
    return list;
}

// The locale is fixed to English so that the month reads "Mar" whatever language the device uses.
QString englishDate(const Timestamp& moment)
{
    return QLocale(QLocale::English).toString(moment.toDateTime().date(), QStringLiteral("dd MMM yyyy"));
}

}  // namespace

QString AttendanceText::clockTime(const QVariant& moment)
{
    const std::optional<Timestamp> time = momentOf(moment);
    return time ? AttendanceFormats::clockTime(*time) : QStringLiteral("-");
}

QString AttendanceText::dayKeyOf(const QVariant& date)
{
    const std::optional<Timestamp> day = momentOf(date);
    return day ? AttendanceFormats::dayKey(*day) : QString();
}

QString AttendanceText::dayHeading(const QString& dayKey)
{
    return AttendanceFormats::dayHeading(dayKey);
}

QString AttendanceText::dayGroupHeading(const QString& dayKey)
{
    return AttendanceFormats::dayGroupHeading(dayKey);
}

QString AttendanceText::longDate(const QDateTime& day)
{
    // Converted to local time before the date is taken, because the day can differ: 20:00 UTC on 4
    // March is already 5 March at UTC+5.
    return AttendanceFormats::longDate(day.toLocalTime().date());
}

QString AttendanceText::workedLabel(const QVariant& record)
{
    return record.canConvert<AttendanceModel>() ? record.value<AttendanceModel>().workedDurationLabel() : QString();
}

QString AttendanceText::duration(const QVariant& record)
{
    return record.canConvert<AttendanceModel>() ? AttendanceFormats::closedDuration(record.value<AttendanceModel>())
                                                : QStringLiteral("-");
}

QString AttendanceText::dayTotal(const QVariantList& records)
{
    return formatMinutes(AttendanceFormats::closedMinutes(recordsOfList(records)));
}

QString AttendanceText::locationOf(const QVariant& record, bool clockIn)
{
    if (!record.canConvert<AttendanceModel>())
        return QStringLiteral("-");
    const AttendanceModel r = record.value<AttendanceModel>();
    // Both branches use the same formatter; clockIn only picks which latitude, longitude and
    // inside flag go in.
    return clockIn ? AttendanceFormats::locationText(r.clockInLat, r.clockInLng, r.clockInInside)
                   : AttendanceFormats::locationText(r.clockOutLat, r.clockOutLng, r.clockOutInside);
}

QString AttendanceText::timeRow(const QVariant& moment)
{
    const std::optional<Timestamp> time = momentOf(moment);
    // A missing time is passed on as an empty optional, leaving its text to AttendanceFormats.
    return AttendanceFormats::timeRowText(time ? std::optional<QDateTime>(time->toDateTime()) : std::nullopt);
}

QString AttendanceText::paymentDate(const QVariant& moment)
{
    const std::optional<Timestamp> time = momentOf(moment);
    return time ? englishDate(*time) : QString();
}

// The entry for QML: unwraps the payment and the advances, dropping entries of another type, and
// hands them to the typed overload below.
QStringList AttendanceText::advanceLines(const QVariant& payment, const QVariantList& advances)
{
    if (!payment.canConvert<PayrollPaymentModel>())
        return {};
    QList<PayrollPaymentModel> list;
    for (const QVariant& advance : advances)
        if (advance.canConvert<PayrollPaymentModel>())
            list.append(advance.value<PayrollPaymentModel>());
    return advanceLines(payment.value<PayrollPaymentModel>(), list);
}

QStringList AttendanceText::advanceLines(const PayrollPaymentModel& payment, const QList<PayrollPaymentModel>& advances)
{
    QStringList lines;
    if (payment.type != PayrollPaymentType::salary)
        return lines;
    // Lists every advance it is given, in the given order, so choosing those that belong to this
    // salary is up to the caller. Two decimals and no digit grouping: 12500 becomes "Rs.
    // 12500.00".
    for (const PayrollPaymentModel& advance : advances)
        lines.append(QStringLiteral("- Rs. ") + QString::number(advance.amount, 'f', 2) + QStringLiteral(" advance on ")
                     + englishDate(advance.paidOn));
    return lines;
}

QStringList AttendanceText::registerPreview(const QString& opening, const QString& closing, const QString& cashIn,
                                            const QString& expenses)
{
    return RegisterText::preview(opening, closing, cashIn, expenses);
}
