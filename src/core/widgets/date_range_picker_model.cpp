#include "core/widgets/date_range_picker_model.h"

#include <QLocale>

DateRangePickerModel::DateRangePickerModel(QObject* parent) : MonthCalendarModel(parent) {}

void DateRangePickerModel::open(const QDateTime& firstDate, const QDateTime& initialStart, const QDateTime& initialEnd,
                                const QDateTime& lastDate)
{
    m_start = initialStart.isValid() ? std::optional(initialStart) : std::nullopt;
    m_end = initialEnd.isValid() ? std::optional(initialEnd) : std::nullopt;
    m_typing = false;
    m_typedStart.clear();
    m_typedEnd.clear();
    m_startError.clear();
    m_endError.clear();
    setBounds(firstDate, lastDate, initialStart.date());
}

QString DateRangePickerModel::formatDate(const QDateTime& moment)
{
    return QLocale::c().toString(moment.date(), "MMM d");
}

QString DateRangePickerModel::rangeLabel() const
{
    if (!m_start)
        return selectRange;
    if (!m_end)
        return formatDate(*m_start);
    return formatDate(*m_start) + QStringLiteral(" – ") + formatDate(*m_end);
}

bool DateRangePickerModel::isStart(int day) const
{
    return isStartDay(dayOf(day));
}

bool DateRangePickerModel::isEnd(int day) const
{
    return isEndDay(dayOf(day));
}

bool DateRangePickerModel::isInRange(int day) const
{
    return isInRangeDay(dayOf(day));
}

bool DateRangePickerModel::isInRangeDay(const QDate& day) const
{
    if (!m_start || !m_end)
        return false;
    const QDateTime moment = midnight(day);
    return moment > midnight(m_start->date()) && moment < midnight(m_end->date());
}

void DateRangePickerModel::describeDay(const QDate& day, QVariantMap& cell) const
{
    const bool isStartCell = isStartDay(day);
    const bool isEndCell = isEndDay(day);
    cell.insert("isStart", isStartCell);
    cell.insert("isEnd", isEndCell);
    cell.insert("inRange", isInRangeDay(day));
    // The band runs on into the start cell's right half and the end cell's left half.
    cell.insert("bandRight", isStartCell && m_end.has_value() && !isEndCell);
    cell.insert("bandLeft", isEndCell && m_start.has_value() && !isStartCell);
}

void DateRangePickerModel::tapDay(int day)
{
    if (day < 1 || day > dayCount() || isDisabled(day))
        return;
    const QDateTime moment = midnight(dayOf(day));
    if (!m_start || m_end) {
        m_start = moment;
        m_end.reset();
    } else if (moment < *m_start) {
        m_end = m_start;
        m_start = moment;
    } else {
        m_end = moment;
    }
    emit changed();
}

void DateRangePickerModel::save()
{
    if (!canSave())
        return;
    emit finished(QVariant::fromValue(DateRange{*m_start, *m_end}));
}

void DateRangePickerModel::cancel()
{
    emit finished(QVariant());
}

void DateRangePickerModel::startTyping()
{
    m_typing = true;
    const QLocale english = QLocale::c();
    m_typedStart = canSave() ? english.toString(m_start->date(), typedFormat) : QString();
    m_typedEnd = canSave() ? english.toString(m_end->date(), typedFormat) : QString();
    m_startError.clear();
    m_endError.clear();
    emit changed();
}

std::optional<QDate> DateRangePickerModel::readTyped(const QString& text, QString& error) const
{
    const QDate day = QLocale::c().toDate(text.trimmed(), typedFormat);
    if (!day.isValid()) {
        error = invalidFormat;
        return std::nullopt;
    }
    const QDateTime moment = midnight(day);
    if (moment < firstDate() || moment > lastDate()) {
        error = outOfRange;
        return std::nullopt;
    }
    error.clear();
    return day;
}

bool DateRangePickerModel::saveTyped(const QString& startText, const QString& endText)
{
    m_typedStart = startText;
    m_typedEnd = endText;
    const auto startDay = readTyped(startText, m_startError);
    const auto endDay = readTyped(endText, m_endError);
    if (startDay && endDay && *startDay > *endDay)
        m_endError = invalidRange;
    emit changed();
    if (!startDay || !endDay || !m_endError.isEmpty())
        return false;
    emit finished(QVariant::fromValue(DateRange{midnight(*startDay), midnight(*endDay)}));
    return true;
}
