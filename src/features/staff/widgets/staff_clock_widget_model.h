#pragma once
#include "core/async/clock_timer.h"
#include "core/providers/provider_base.h"
#include "core/widgets/screen_model.h"
#include "core/widgets/snack_bar_host.h"
#include "features/staff/models/staff_clock_state.h"

#include <QtQml/qqmlregistration.h>
#include <memory>

class AttendanceService;
class LoggedInStaffProvider;
class ProviderScope;
class TodayAttendanceProvider;

// The clock card of the PIN staff member signed in on this device: clocked in or not, the
// minutes worked today, and the one button that clocks in or out. Redrawn every 60 seconds on
// the app's clock and on every new list of today's records.
class StaffClockWidgetModel : public ScreenModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool shown READ shown NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool clockedIn READ clockedIn NOTIFY changed)
    Q_PROPERTY(QString todayText READ todayText NOTIFY changed)
    Q_PROPERTY(QString sinceText READ sinceText NOTIFY changed)
    Q_PROPERTY(QString address READ address NOTIFY changed)
    Q_PROPERTY(QString sessionsText READ sessionsText NOTIFY changed)
    Q_PROPERTY(QString clockOutQuestion READ clockOutQuestion NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(SnackBarHost* snackBar READ snackBar CONSTANT)
public:
    static constexpr std::chrono::seconds redrawInterval{60};

    explicit StaffClockWidgetModel(QObject* parent = nullptr);
    explicit StaffClockWidgetModel(const ServiceSet& services, QObject* parent = nullptr);
    ~StaffClockWidgetModel() override;

    // Nothing while nobody is signed in or today's records failed to load.
    bool shown() const;
    bool loading() const;
    bool clockedIn() const { return m_state.clockedIn(); }
    // "Today: 10:05".
    QString todayText() const;
    QString sinceText() const;
    QString address() const;
    QString sessionsText() const { return m_state.sessionsText(); }
    // What the clock-out asks first.
    QString clockOutQuestion() const;
    bool busy() const { return m_busy; }
    SnackBarHost* snackBar() { return &m_snackBar; }
    const StaffClockState& state() const { return m_state; }

    // Clocks in, or out of the open record (the page has asked first); ignored while busy.
    Q_INVOKABLE void clockAction();

signals:
    void changed();

private:
    void attach(const ServiceSet* services) override;
    void recompute();

    Clock* m_clock = nullptr;
    ProviderScope* m_providers = nullptr;
    const AttendanceService* m_attendance = nullptr;
    ProviderHandle<LoggedInStaffProvider> m_staff;
    ProviderHandle<TodayAttendanceProvider> m_today;
    QString m_todayOf;   // the staff id m_today holds the records of
    std::unique_ptr<ClockTimer> m_redraw;
    SnackBarHost m_snackBar;
    StaffClockState m_state;
    bool m_busy = false;
};
