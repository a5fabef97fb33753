#pragma once
#include "core/utils/report_period.h"
#include "core/widgets/month_calendar_model.h"

#include <optional>

// The range picker's state: a start and an end picked on the month grid, or typed as two dates
// ("d MMM yyyy") in its entry mode. It finishes with the range (a DateRange) or with nothing.
class DateRangePickerModel : public MonthCalendarModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool hasStart READ hasStart NOTIFY changed)
    Q_PROPERTY(bool hasEnd READ hasEnd NOTIFY changed)
    Q_PROPERTY(QDateTime start READ start NOTIFY changed)
    Q_PROPERTY(QDateTime end READ end NOTIFY changed)
    Q_PROPERTY(QString rangeLabel READ rangeLabel NOTIFY changed)
    Q_PROPERTY(bool canSave READ canSave NOTIFY changed)
    Q_PROPERTY(bool typing READ typing NOTIFY changed)
    Q_PROPERTY(QString typedStart READ typedStart NOTIFY changed)
    Q_PROPERTY(QString typedEnd READ typedEnd NOTIFY changed)
    Q_PROPERTY(QString startError READ startError NOTIFY changed)
    Q_PROPERTY(QString endError READ endError NOTIFY changed)
public:
    static inline const QString selectRange = QStringLiteral("Select range");
    static inline const QString typedFormat = QStringLiteral("d MMM yyyy");
    static inline const QString invalidFormat = QStringLiteral("Invalid format.");
    static inline const QString outOfRange = QStringLiteral("Out of range.");
    static inline const QString invalidRange = QStringLiteral("Invalid range.");
    Q_PROPERTY(QString selectRangeText MEMBER selectRange CONSTANT)
    Q_PROPERTY(QString typedFormatText MEMBER typedFormat CONSTANT)

    explicit DateRangePickerModel(QObject* parent = nullptr);

    // Shows `initialStart`–`initialEnd` as the selection, on the month of the start.
    Q_INVOKABLE void open(const QDateTime& firstDate, const QDateTime& initialStart, const QDateTime& initialEnd,
                          const QDateTime& lastDate);

    bool hasStart() const { return m_start.has_value(); }
    bool hasEnd() const { return m_end.has_value(); }
    QDateTime start() const { return m_start.value_or(QDateTime()); }
    QDateTime end() const { return m_end.value_or(QDateTime()); }
    // "Select range", "Jan 5" or "Jan 5 – Feb 3".
    QString rangeLabel() const;
    bool canSave() const { return hasStart() && hasEnd(); }

    Q_INVOKABLE bool isStart(int day) const;
    Q_INVOKABLE bool isEnd(int day) const;
    Q_INVOKABLE bool isInRange(int day) const;
    // A day outside the bounds is ignored; a start without an end takes an end, else the day
    // starts a new selection; a day before the start swaps the two.
    Q_INVOKABLE void tapDay(int day);

    // Finishes with the chosen range as stored; does nothing without both ends.
    Q_INVOKABLE void save();
    // Finishes with nothing, whatever is selected.
    Q_INVOKABLE void cancel();

    // Typed entry: the fields start from the selection when both ends are chosen.
    bool typing() const { return m_typing; }
    QString typedStart() const { return m_typedStart; }
    QString typedEnd() const { return m_typedEnd; }
    QString startError() const { return m_startError; }
    QString endError() const { return m_endError; }
    Q_INVOKABLE void startTyping();
    // Finishes with the typed days' midnights when both are dates within the bounds and the
    // start is not after the end; otherwise says what is wrong under each field.
    Q_INVOKABLE bool saveTyped(const QString& startText, const QString& endText);

    static QString formatDate(const QDateTime& moment);

private:
    void describeDay(const QDate& day, QVariantMap& cell) const override;
    bool isStartDay(const QDate& day) const { return m_start && m_start->date() == day; }
    bool isEndDay(const QDate& day) const { return m_end && m_end->date() == day; }
    bool isInRangeDay(const QDate& day) const;
    // The typed day, or nothing with `error` set.
    std::optional<QDate> readTyped(const QString& text, QString& error) const;

    std::optional<QDateTime> m_start;
    std::optional<QDateTime> m_end;
    bool m_typing = false;
    QString m_typedStart;
    QString m_typedEnd;
    QString m_startError;
    QString m_endError;
};
