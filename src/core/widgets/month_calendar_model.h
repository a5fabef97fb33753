#pragma once
#include "core/widgets/screen_model.h"

#include <QDate>
#include <QDateTime>
#include <QVariantList>
#include <QVariantMap>

// The month grid the day and range pickers share: the shown month kept between the months of
// the earliest and latest selectable moments, Sunday-first weeks, and one cell per day that
// stands for the day's local midnight, disabled outside the bounds.
class MonthCalendarModel : public ScreenModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the base of the pickers' models")
    Q_PROPERTY(QDateTime firstDate READ firstDate NOTIFY changed)
    Q_PROPERTY(QDateTime lastDate READ lastDate NOTIFY changed)
    Q_PROPERTY(QDate displayedMonth READ displayedMonth NOTIFY changed)
    Q_PROPERTY(QString monthTitle READ monthTitle NOTIFY changed)
    Q_PROPERTY(bool canGoPrev READ canGoPrev NOTIFY changed)
    Q_PROPERTY(bool canGoNext READ canGoNext NOTIFY changed)
    Q_PROPERTY(int blanks READ blanks NOTIFY changed)
    Q_PROPERTY(int dayCount READ dayCount NOTIFY changed)
    Q_PROPERTY(int rowCount READ rowCount NOTIFY changed)
    Q_PROPERTY(QVariantList cells READ cells NOTIFY changed)
public:
    static inline const QStringList weekdayLetters = {"S", "M", "T", "W", "T", "F", "S"};
    Q_PROPERTY(QStringList weekdays MEMBER weekdayLetters CONSTANT)

    explicit MonthCalendarModel(QObject* parent = nullptr);

    QDateTime firstDate() const { return m_firstDate; }
    QDateTime lastDate() const { return m_lastDate; }
    QDate displayedMonth() const { return m_displayedMonth; }
    // "January 2024".
    QString monthTitle() const;
    bool canGoPrev() const;
    bool canGoNext() const;
    // Empty cells before the 1st: its weekday counted from Sunday = 0.
    int blanks() const;
    int dayCount() const { return m_displayedMonth.daysInMonth(); }
    int rowCount() const { return (blanks() + dayCount() + 6) / 7; }
    // rowCount × 7 maps: "day" (0 for an empty cell), "disabled", and what the picker adds.
    QVariantList cells() const;

    Q_INVOKABLE void nextMonth();
    Q_INVOKABLE void prevMonth();
    // The day of the shown month is before firstDate or after lastDate.
    Q_INVOKABLE bool isDisabled(int day) const;

    static QString monthName(int month);
    static QDateTime midnight(const QDate& day) { return QDateTime(day, QTime(0, 0)); }

signals:
    void changed();
    // The picker closed: its result, or a null value when it gave none.
    void finished(const QVariant& result);

protected:
    void attach(const ServiceSet*) override {}
    // Sets the bounds and shows the month of `shown`, kept within them.
    void setBounds(const QDateTime& firstDate, const QDateTime& lastDate, const QDate& shown);
    QDate dayOf(int day) const { return m_displayedMonth.addDays(day - 1); }
    // What a day cell shows besides its number and whether it is disabled.
    virtual void describeDay(const QDate& day, QVariantMap& cell) const = 0;

private:
    QDate firstAllowedMonth() const;
    QDate lastAllowedMonth() const;
    void showMonth(const QDate& month);

    QDateTime m_firstDate;
    QDateTime m_lastDate;
    QDate m_displayedMonth = QDate(2000, 1, 1);
};
