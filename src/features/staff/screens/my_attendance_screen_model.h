#pragma once
#include "core/providers/provider_base.h"
#include "features/staff/screens/attendance_page_model.h"

class LoggedInStaffProvider;
class MyAttendanceRangeProvider;

// "/my-attendance": a person's own attendance: the PIN staff member signed in here, else the
// signed-in owner or member, else during a demo the first demo staff member. The period stays
// chosen for the run. Clocking does nothing during a demo.
class MyAttendanceScreenModel : public AttendancePageModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool hasIdentity READ hasIdentity NOTIFY identityChanged)
    Q_PROPERTY(QString hoursText READ hoursText NOTIFY recordsChanged)
    Q_PROPERTY(QString periodText READ periodText NOTIFY recordsChanged)
public:
    static inline const QString demoStaffId = QStringLiteral("staff_0001");

    explicit MyAttendanceScreenModel(QObject* parent = nullptr);
    explicit MyAttendanceScreenModel(const ServiceSet& services, QObject* parent = nullptr);
    ~MyAttendanceScreenModel() override;

    bool hasIdentity() const { return !staffId().isEmpty(); }
    QString hoursText() const { return formatMinutes(summary().closedMinutes); }
    QString periodText() const { return period().dayMonthText(QStringLiteral(" - ")); }

    Q_INVOKABLE void clockIn();
    Q_INVOKABLE void clockOut();
    // Also keeps the period for the next visit.
    Q_INVOKABLE void choosePeriod(const QDateTime& start, const QDateTime& end);

private:
    void attach(const ServiceSet* services) override;
    // Whose page it is, once the device's staff session is known; again when it changes.
    void resolveIdentity();

    const ServiceSet* m_services = nullptr;
    ProviderHandle<LoggedInStaffProvider> m_signedIn;
    bool m_demo = false;
    MyAttendanceRangeProvider* m_range = nullptr;
};
