#include "core/widgets/time_picker_model.h"

#include <QLocale>

TimePickerModel::TimePickerModel(QObject* parent) : ScreenModel(parent)
{
    setStatus(Status::Ready);
}

void TimePickerModel::open(const QTime& initial)
{
    const QTime time = initial.isValid() ? initial : QTime(0, 0);
    setTime(time.hour(), time.minute());
}

int TimePickerModel::hour12() const
{
    const int hour = m_time.hour() % 12;
    return hour == 0 ? 12 : hour;
}

void TimePickerModel::setHour12(int hour)
{
    if (hour < 1 || hour > 12)
        return;
    setTime(hour % 12 + (pm() ? 12 : 0), minute());
}

void TimePickerModel::setMinute(int minute)
{
    if (minute < 0 || minute > 59)
        return;
    setTime(m_time.hour(), minute);
}

void TimePickerModel::setPm(bool pm)
{
    setTime(m_time.hour() % 12 + (pm ? 12 : 0), minute());
}

void TimePickerModel::setTime(int hour, int minute)
{
    const QTime time(hour, minute);
    if (time == m_time)
        return;
    m_time = time;
    emit changed();
}

QString TimePickerModel::label() const
{
    return QLocale::c().toString(m_time, "h:mm AP");
}

void TimePickerModel::accept()
{
    emit finished(m_time);
}

void TimePickerModel::cancel()
{
    emit finished(QVariant());
}
