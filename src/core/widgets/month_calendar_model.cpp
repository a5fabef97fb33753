#include "core/widgets/month_calendar_model.h"

#include <algorithm>

namespace {
QDate firstOfMonth(const QDate& day)
{
    return QDate(day.year(), day.month(), 1);
}
}

MonthCalendarModel::MonthCalendarModel(QObject* parent) : ScreenModel(parent)
{
    setStatus(Status::Ready);
}

QString MonthCalendarModel::monthName(int month)
{
    static const QStringList names = {"January", "February", "March",     "April",   "May",      "June",
                                      "July",    "August",   "September", "October", "November", "December"};
    return month >= 1 && month <= 12 ? names[month - 1] : QString();
}

QString MonthCalendarModel::monthTitle() const
{
    return monthName(m_displayedMonth.month()) + ' ' + QString::number(m_displayedMonth.year());
}

QDate MonthCalendarModel::firstAllowedMonth() const
{
    return firstOfMonth(m_firstDate.date());
}

QDate MonthCalendarModel::lastAllowedMonth() const
{
    return firstOfMonth(m_lastDate.date());
}

bool MonthCalendarModel::canGoPrev() const
{
    return m_displayedMonth.addMonths(-1) >= firstAllowedMonth();
}

bool MonthCalendarModel::canGoNext() const
{
    return m_displayedMonth.addMonths(1) <= lastAllowedMonth();
}

int MonthCalendarModel::blanks() const
{
    return m_displayedMonth.dayOfWeek() % 7;
}

QVariantList MonthCalendarModel::cells() const
{
    QVariantList cells;
    const int count = rowCount() * 7;
    cells.reserve(count);
    for (int index = 0; index < count; ++index) {
        const int day = index - blanks() + 1;
        QVariantMap cell;
        if (day < 1 || day > dayCount()) {
            cell.insert("day", 0);
        } else {
            cell.insert("day", day);
            cell.insert("disabled", isDisabled(day));
            describeDay(dayOf(day), cell);
        }
        cells.append(cell);
    }
    return cells;
}

bool MonthCalendarModel::isDisabled(int day) const
{
    const QDateTime moment = midnight(dayOf(day));
    return moment < m_firstDate || moment > m_lastDate;
}

void MonthCalendarModel::nextMonth()
{
    if (canGoNext())
        showMonth(m_displayedMonth.addMonths(1));
}

void MonthCalendarModel::prevMonth()
{
    if (canGoPrev())
        showMonth(m_displayedMonth.addMonths(-1));
}

void MonthCalendarModel::setBounds(const QDateTime& firstDate, const QDateTime& lastDate, const QDate& shown)
{
    m_firstDate = firstDate;
    m_lastDate = lastDate;
    showMonth(firstOfMonth(shown.isValid() ? shown : firstDate.date()));
}

void MonthCalendarModel::showMonth(const QDate& month)
{
    // A later bound before an earlier one leaves the earlier one in charge.
    m_displayedMonth = std::max(std::min(month, lastAllowedMonth()), firstAllowedMonth());
    emit changed();
}
