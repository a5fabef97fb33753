#pragma once
#include "core/widgets/month_calendar_model.h"

#include <optional>

// The day picker's state: one day within the bounds. A day given outside them opens the
// nearest bound's month with nothing chosen, so nothing changes until the user picks. It
// finishes with the day's local midnight, or with nothing.
class DatePickerModel : public MonthCalendarModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool hasSelection READ hasSelection NOTIFY changed)
    Q_PROPERTY(QDateTime selected READ selected NOTIFY changed)
    Q_PROPERTY(QString selectedLabel READ selectedLabel NOTIFY changed)
public:
    static inline const QString selectDate = QStringLiteral("Select date");
    Q_PROPERTY(QString selectDateText MEMBER selectDate CONSTANT)

    explicit DatePickerModel(QObject* parent = nullptr);

    Q_INVOKABLE void open(const QDateTime& firstDate, const QDateTime& initialDate, const QDateTime& lastDate);

    bool hasSelection() const { return m_selected.has_value(); }
    QDateTime selected() const { return m_selected ? midnight(*m_selected) : QDateTime(); }
    // "Fri, Jan 5 2024", or "Select date".
    QString selectedLabel() const;

    // Chooses the day of the shown month; a disabled day is ignored.
    Q_INVOKABLE void tapDay(int day);
    // Finishes with the chosen day; does nothing without one.
    Q_INVOKABLE void accept();
    Q_INVOKABLE void cancel();

private:
    void describeDay(const QDate& day, QVariantMap& cell) const override;

    std::optional<QDate> m_selected;
};
