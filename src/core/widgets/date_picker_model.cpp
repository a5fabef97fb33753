#include "core/widgets/date_picker_model.h"

#include <QLocale>

DatePickerModel::DatePickerModel(QObject* parent) : MonthCalendarModel(parent) {}

void DatePickerModel::open(const QDateTime& firstDate, const QDateTime& initialDate, const QDateTime& lastDate)
{
    const QDate day = initialDate.date();
    const QDateTime moment = midnight(day);
    m_selected = day.isValid() && moment >= firstDate && moment <= lastDate ? std::optional(day) : std::nullopt;
    // setBounds keeps the shown month within the bounds' months.
    setBounds(firstDate, lastDate, day.isValid() ? day : firstDate.date());
}

QString DatePickerModel::selectedLabel() const
{
    return m_selected ? QLocale::c().toString(*m_selected, "ddd, MMM d yyyy") : selectDate;
}

void DatePickerModel::tapDay(int day)
{
    if (day < 1 || day > dayCount() || isDisabled(day))
        return;
    m_selected = dayOf(day);
    emit changed();
}

void DatePickerModel::accept()
{
    if (m_selected)
        emit finished(midnight(*m_selected));
}

void DatePickerModel::cancel()
{
    emit finished(QVariant());
}

void DatePickerModel::describeDay(const QDate& day, QVariantMap& cell) const
{
    const bool chosen = m_selected == day;
    cell.insert("isStart", chosen);
    cell.insert("isEnd", chosen);
    cell.insert("inRange", false);
    cell.insert("bandRight", false);
    cell.insert("bandLeft", false);
}
