#pragma once
#include "core/data/db/snapshot_stream.h"
#include "core/widgets/screen_model.h"
#include "core/widgets/snack_bar_host.h"
#include "features/staff/models/attendance_summary.h"

#include <QDateTime>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class AttendanceService;
class Clock;

// What the attendance pages share: one person's records over a period, live, and what is
// derived from them (today's shown record, the figures, the days newest first). A clock action
// that fails says so in a red snack bar.
class AttendancePageModel : public ScreenModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the base of the attendance pages")
    Q_PROPERTY(QString staffId READ staffId NOTIFY identityChanged)
    Q_PROPERTY(QString displayName READ displayName NOTIFY identityChanged)
    Q_PROPERTY(QString email READ email NOTIFY identityChanged)
    Q_PROPERTY(QDateTime periodStart READ periodStart NOTIFY recordsChanged)
    Q_PROPERTY(QDateTime periodEnd READ periodEnd NOTIFY recordsChanged)
    Q_PROPERTY(bool active READ active NOTIFY recordsChanged)
    Q_PROPERTY(QVariant shownRecord READ shownRecord NOTIFY recordsChanged)
    Q_PROPERTY(int dayCount READ dayCount NOTIFY recordsChanged)
    Q_PROPERTY(int recordCount READ recordCount NOTIFY recordsChanged)
    Q_PROPERTY(QVariantList days READ days NOTIFY recordsChanged)
    Q_PROPERTY(SnackBarHost* snackBar READ snackBar CONSTANT)
public:
    explicit AttendancePageModel(QObject* parent = nullptr);
    ~AttendancePageModel() override;

    QString staffId() const { return m_staffId; }
    QString displayName() const { return m_displayName; }
    QString email() const { return m_email; }
    QDateTime periodStart() const { return m_period.start.startOfDay(); }
    QDateTime periodEnd() const { return m_period.end.startOfDay(); }
    bool active() const { return m_summary.active; }
    QVariant shownRecord() const;
    int dayCount() const { return m_summary.days; }
    int recordCount() const { return m_summary.records; }
    // [{key, records}], newest day first.
    QVariantList days() const;
    SnackBarHost* snackBar() { return &m_snackBar; }
    const AttendanceSummary& summary() const { return m_summary; }
    const AttendancePeriod& period() const { return m_period; }

    // A chosen range (its days); the list follows it.
    Q_INVOKABLE void setPeriod(const QDateTime& start, const QDateTime& end);

signals:
    void identityChanged();
    void recordsChanged();

protected:
    // Called by the pages once they know whose records to show.
    void follow(const AttendanceService& attendance, Clock& clock, QString staffId, QString displayName, QString email,
                AttendancePeriod period);
    // Runs a clock action; its failure shows as "Error: " and the text.
    template <typename T>
    void clockAction(QCoro::Task<T> task, std::function<void(T)> done = {});
    // The stream failed; by default the page fails with it.
    virtual void streamFailed(const QString& error);
    Clock* clock() const { return m_clock; }
    const AttendanceService* attendance() const { return m_attendance; }

private:
    void listen();

    const AttendanceService* m_attendance = nullptr;
    Clock* m_clock = nullptr;
    SnackBarHost m_snackBar;
    QString m_staffId;
    QString m_displayName;
    QString m_email;
    AttendancePeriod m_period;
    AttendanceSummary m_summary;
    StreamSubscription m_records;
};

template <typename T>
void AttendancePageModel::clockAction(QCoro::Task<T> task, std::function<void(T)> done)
{
    run(
        std::move(task), [done](T value) { if (done) done(std::move(value)); },
        [this](const QString& error) { say(QStringLiteral("Error: ") + error, SnackBarTone::error); });
}
