#pragma once
#include "core/providers/provider_base.h"
#include "features/staff/screens/attendance_page_model.h"

#include <QVariantMap>

class ServiceSet;
class LoggedInStaffProvider;

// "/staff/attendance-detail": one staff member's records over a period for a manager, who may
// clock the member in or out on their behalf and correct a record's times. The correction
// records who made it: the PIN staff member acting on this device, else the account's name,
// else its e-mail, else "Admin".
class StaffAttendanceCorrectionViewModel : public AttendancePageModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantMap staff READ staff WRITE setStaff NOTIFY identityChanged)
    Q_PROPERTY(QString staffRole READ staffRole NOTIFY identityChanged)
    Q_PROPERTY(QString periodText READ periodText NOTIFY recordsChanged)
    Q_PROPERTY(QString hoursText READ hoursText NOTIFY recordsChanged)
    Q_PROPERTY(bool clockedIn READ clockedIn NOTIFY clockChanged)
    Q_PROPERTY(bool clockingIn READ clockingIn NOTIFY clockChanged)
    Q_PROPERTY(bool clockingOut READ clockingOut NOTIFY clockChanged)
    Q_PROPERTY(bool saving READ saving NOTIFY editChanged)
    Q_PROPERTY(QString editError READ editError NOTIFY editChanged)
public:
    static inline const QString outOfOrder = QStringLiteral("Clock-out must be after clock-in");

    explicit StaffAttendanceCorrectionViewModel(QObject* parent = nullptr);
    // "staffId", "staffName", "staffEmail" and "staffRole", as the route hands them over.
    StaffAttendanceCorrectionViewModel(const ServiceSet& services, const QVariantMap& staff, QObject* parent = nullptr);
    ~StaffAttendanceCorrectionViewModel() override;

    QVariantMap staff() const { return m_staff; }
    void setStaff(const QVariantMap& staff);
    QString staffRole() const { return m_staff.value(QStringLiteral("staffRole")).toString(); }
    QString periodText() const { return period().fullText(); }
    QString hoursText() const { return formatMinutes(summary().closedMinutes); }
    bool clockedIn() const { return m_openRecordId.has_value(); }
    bool clockingIn() const { return m_clockingIn; }
    bool clockingOut() const { return m_clockingOut; }
    bool saving() const { return m_saving; }
    QString editError() const { return m_editError; }
    // Who a correction names.
    QString editorName() const;

    Q_INVOKABLE void clockIn();
    Q_INVOKABLE void clockOut();
    // Starts an edit: no error, not saving.
    Q_INVOKABLE void beginEdit();
    // Saves the record's new times (an invalid clock-out: none); editSaved on success.
    Q_INVOKABLE void saveRecord(const QString& recordId, const QDateTime& clockIn, const QDateTime& clockOut);

signals:
    void clockChanged();
    void editChanged();
    void editSaved();

private:
    void attach(const ServiceSet* services) override;
    void start();
    void followOpenRecord();

    const ServiceSet* m_services = nullptr;
    ProviderHandle<LoggedInStaffProvider> m_actingStaff;
    QVariantMap m_staff;
    std::optional<QString> m_openRecordId;
    bool m_clockingIn = false;
    bool m_clockingOut = false;
    bool m_saving = false;
    QString m_editError;
};
