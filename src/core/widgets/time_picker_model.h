#pragma once
#include "core/widgets/screen_model.h"

#include <QTime>

// The time picker's state: an hour and a minute set on the 12-hour clock. It finishes with the
// time of day, or with nothing.
class TimePickerModel : public ScreenModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int hour12 READ hour12 WRITE setHour12 NOTIFY changed)
    Q_PROPERTY(int minute READ minute WRITE setMinute NOTIFY changed)
    Q_PROPERTY(bool pm READ pm WRITE setPm NOTIFY changed)
    Q_PROPERTY(QTime time READ time NOTIFY changed)
    Q_PROPERTY(QString label READ label NOTIFY changed)
public:
    explicit TimePickerModel(QObject* parent = nullptr);

    Q_INVOKABLE void open(const QTime& initial);

    // 12 for midnight and noon, 1 to 11 otherwise.
    int hour12() const;
    void setHour12(int hour);
    int minute() const { return m_time.minute(); }
    void setMinute(int minute);
    bool pm() const { return m_time.hour() >= 12; }
    void setPm(bool pm);
    QTime time() const { return m_time; }
    // "12:05 AM".
    QString label() const;

    Q_INVOKABLE void accept();
    Q_INVOKABLE void cancel();

signals:
    void changed();
    void finished(const QVariant& result);

private:
    void attach(const ServiceSet*) override {}
    void setTime(int hour, int minute);

    QTime m_time = QTime(0, 0);
};
