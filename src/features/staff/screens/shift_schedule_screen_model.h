#pragma once
#include "core/providers/record_list_model.h"
#include "features/permissions/widgets/rights_page_model.h"
#include "features/staff/models/shift_plan.h"

#include <QDateTime>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

class ActiveMembersStreamProvider;
class ActiveStaffStreamProvider;
class StaffShiftsProvider;
class TodayShiftsProvider;

// One shift of the schedule.
struct ShiftRow
{
    Q_GADGET
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString symbol MEMBER symbol)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(QString subtitle MEMBER subtitle)
public:
    QString id;
    QString symbol;
    QString name;
    QString subtitle;   // "Morning • 6:00 AM – 2:00 PM"

    static ShiftRow of(const ShiftModel& shift);
    friend bool operator==(const ShiftRow&, const ShiftRow&) = default;
};
Q_DECLARE_METATYPE(ShiftRow)

// "/shifts" and "My Shift": today's shifts of the store, adding and deleting them under the
// rights on "/staff"; in the personal view only the person's of today, read-only. A person id
// without the personal view only preselects a new shift's assignee, who the sheet shows and
// lets change.
class ShiftScheduleScreenModel : public RightsPageModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString staffId READ staffId WRITE setStaffId NOTIFY sourceChanged)
    Q_PROPERTY(bool personalView READ personalView WRITE setPersonalView NOTIFY sourceChanged)
    Q_PROPERTY(QString title READ title NOTIFY sourceChanged)
    Q_PROPERTY(RecordListModel* shifts READ shifts CONSTANT)
    Q_PROPERTY(QString notice READ notice NOTIFY statusChanged)
    Q_PROPERTY(QStringList typeChoices READ typeChoices CONSTANT)
    Q_PROPERTY(int typeIndex READ typeIndex NOTIFY sheetChanged)
    Q_PROPERTY(QDateTime sheetDay READ sheetDay NOTIFY sheetChanged)
    Q_PROPERTY(QDateTime sheetStart READ sheetStart NOTIFY sheetChanged)
    Q_PROPERTY(QDateTime sheetEnd READ sheetEnd NOTIFY sheetChanged)
    Q_PROPERTY(QString dateText READ dateText NOTIFY sheetChanged)
    Q_PROPERTY(QString startText READ startText NOTIFY sheetChanged)
    Q_PROPERTY(QString endText READ endText NOTIFY sheetChanged)
    Q_PROPERTY(QStringList assigneeNames READ assigneeNames NOTIFY sheetChanged)
    Q_PROPERTY(int assigneeIndex READ assigneeIndex NOTIFY sheetChanged)
    Q_PROPERTY(QDateTime lastDay READ lastDay NOTIFY sheetChanged)
public:
    static inline const QString createAction = QStringLiteral("createShift");
    // A new shift's write waits this long, then counts as queued.
    static constexpr std::chrono::milliseconds createWait{8000};

    explicit ShiftScheduleScreenModel(QObject* parent = nullptr);
    ShiftScheduleScreenModel(const ServiceSet& services, const QString& staffId, bool personalView,
                             QObject* parent = nullptr);
    ~ShiftScheduleScreenModel() override;

    QString staffId() const { return m_staffId; }
    void setStaffId(const QString& id);
    bool personalView() const { return m_personal; }
    void setPersonalView(bool personal);
    QString title() const;
    RecordListModel* shifts() { return &m_rows; }
    const QList<ShiftRow>& shownShifts() const { return m_rows.records(); }
    QString notice() const;

    // "Add Shift": the denial, the lists' failure or the lack of candidates on the snack bar;
    // else, once the active lists are known, `sheetRequested` with the sheet set for today's
    // morning and the preselected assignee.
    Q_INVOKABLE void openSheet();
    QStringList typeChoices() const;
    int typeIndex() const { return int(m_type); }
    Q_INVOKABLE void chooseType(int index);
    QDateTime sheetDay() const { return QDateTime(m_day, QTime(0, 0)); }
    QDateTime sheetStart() const { return QDateTime(m_day, m_start); }
    QDateTime sheetEnd() const { return QDateTime(m_day, m_end); }
    QDateTime lastDay() const;
    // "Date: 5/3/2026", and the times in the device's form.
    QString dateText() const;
    QString startText() const;
    QString endText() const;
    Q_INVOKABLE void pickDay(const QDateTime& day);
    Q_INVOKABLE void pickStart(const QDateTime& time);
    Q_INVOKABLE void pickEnd(const QDateTime& time);
    QStringList assigneeNames() const;
    int assigneeIndex() const { return m_assignee; }
    Q_INVOKABLE void chooseAssignee(int index);
    const QList<ShiftAssignee>& candidates() const { return m_candidates; }
    // "Create Shift": `sheetDone` once written (or queued after createWait); a refusal or
    // failure on the snack bar with the sheet kept.
    Q_INVOKABLE void createShift();
    // The dustbin: not waited for; a refusal or failure on the red snack bar.
    Q_INVOKABLE void deleteShift(const QString& shiftId);

signals:
    void sourceChanged();
    void sheetChanged();
    void sheetRequested();
    void sheetDone();

private:
    void attach(const ServiceSet* services) override;
    void watch();
    void show();
    void continueSheet();
    QDate today() const;

    QString m_staffId;
    bool m_personal = false;
    ProviderHandle<TodayShiftsProvider> m_today;
    ProviderHandle<StaffShiftsProvider> m_person;
    ProviderHandle<ActiveStaffStreamProvider> m_activeStaff;
    ProviderHandle<ActiveMembersStreamProvider> m_activeMembers;
    RecordList<ShiftRow> m_rows;
    bool m_sheetWaiting = false;
    QList<ShiftAssignee> m_candidates;
    int m_assignee = -1;
    ShiftType m_type = ShiftType::morning;
    QDate m_day;
    QTime m_start;
    QTime m_end;
};
