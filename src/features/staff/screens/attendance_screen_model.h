#pragma once
#include "core/providers/provider_base.h"
#include "features/staff/screens/attendance_page_model.h"

#include <QStringList>

class ActiveStaffStreamProvider;
class TodayAttendanceProvider;

// "/attendance": the signed-in owner's or member's own attendance (in a demo the demo owner's)
// over a period, the current month at first, clocked from its card as the admin. Without a
// signed-in identity it lists the names of today's records and of the active staff instead.
class AttendanceScreenModel : public AttendancePageModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool hasIdentity READ hasIdentity NOTIFY identityChanged)
    Q_PROPERTY(bool demo READ demo NOTIFY identityChanged)
    Q_PROPERTY(QString hoursText READ hoursText NOTIFY recordsChanged)
    Q_PROPERTY(QString periodText READ periodText NOTIFY recordsChanged)
    Q_PROPERTY(bool namesLoading READ namesLoading NOTIFY namesChanged)
    Q_PROPERTY(QStringList names READ names NOTIFY namesChanged)
public:
    explicit AttendanceScreenModel(QObject* parent = nullptr);
    explicit AttendanceScreenModel(const ServiceSet& services, QObject* parent = nullptr);
    ~AttendanceScreenModel() override;

    bool hasIdentity() const { return !staffId().isEmpty(); }
    bool demo() const { return m_demo; }
    QString hoursText() const { return AttendanceSummary::decimalHours(summary().closedMinutes); }
    QString periodText() const { return period().dayMonthText(QStringLiteral(" – ")); }
    bool namesLoading() const;
    QStringList names() const;

    Q_INVOKABLE void clockIn();
    Q_INVOKABLE void clockOut();

signals:
    void namesChanged();

private:
    void attach(const ServiceSet* services) override;
    void streamFailed(const QString& error) override;

    bool m_demo = false;
    ProviderHandle<TodayAttendanceProvider> m_today;
    ProviderHandle<ActiveStaffStreamProvider> m_staff;
};
