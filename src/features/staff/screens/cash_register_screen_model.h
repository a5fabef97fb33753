#pragma once
#include "core/providers/record_list_model.h"
#include "features/permissions/widgets/rights_page_model.h"
#include "features/staff/models/register_rows.h"

#include <QDate>
#include <QDateTime>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>

class CurrentStoreOwnerProvider;
class LoggedInStaffProvider;
class RegistersForDateRangeProvider;
class StaffStreamProvider;
class StaffTodayRegisterProvider;
class CurrentHotelProvider;

// "/cash-register". Without a person: every register opened on a range of days (today at
// first), each named by its stored name or the staff list's. With one (the navigation's staff
// id and name): that person's register of today, preferring an open one, its figures and
// movements; opened and given movements under the create right, its movements corrected and
// closed under the update right, its balances corrected by the owner. Writes it does not wait
// for say their refusal or failure on a red snack bar.
class CashRegisterScreenModel : public RightsPageModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString staffId READ staffId WRITE setStaffId NOTIFY personChanged)
    Q_PROPERTY(QString staffName READ staffName WRITE setStaffName NOTIFY personChanged)
    Q_PROPERTY(bool personal READ personal NOTIFY personChanged)
    Q_PROPERTY(QDateTime rangeStart READ rangeStart NOTIFY rangeChanged)
    Q_PROPERTY(QDateTime rangeEnd READ rangeEnd NOTIFY rangeChanged)
    Q_PROPERTY(QString rangeLabel READ rangeLabel NOTIFY rangeChanged)
    Q_PROPERTY(bool todayOnly READ todayOnly NOTIFY rangeChanged)
    Q_PROPERTY(RecordListModel* registers READ registers CONSTANT)
    Q_PROPERTY(QString notice READ notice NOTIFY statusChanged)
    Q_PROPERTY(bool hasRegister READ hasRegister NOTIFY registerChanged)
    Q_PROPERTY(bool registerOpen READ registerOpen NOTIFY registerChanged)
    Q_PROPERTY(QString dateText READ dateText NOTIFY registerChanged)
    Q_PROPERTY(QVariantList summary READ summary NOTIFY registerChanged)
    Q_PROPERTY(RecordListModel* movements READ movements CONSTANT)
    Q_PROPERTY(QString expectedText READ expectedText NOTIFY registerChanged)
    Q_PROPERTY(QString noRegisterText READ noRegisterText NOTIFY personChanged)
    Q_PROPERTY(bool mayClose READ mayClose NOTIFY registerChanged)
    Q_PROPERTY(QString closeError READ closeError NOTIFY closeChanged)
    Q_PROPERTY(bool closing READ closing NOTIFY runningActionsChanged)
    Q_PROPERTY(QString personName READ personName NOTIFY registerChanged)
    Q_PROPERTY(bool isOwner READ isOwner NOTIFY registerChanged)
    Q_PROPERTY(bool showActions READ showActions NOTIFY registerChanged)
    Q_PROPERTY(bool movementsEditable READ movementsEditable NOTIFY registerChanged)
    Q_PROPERTY(QString openTitle READ openTitle NOTIFY personChanged)
    Q_PROPERTY(QStringList balanceStaffNames READ balanceStaffNames NOTIFY registerChanged)
public:
    static inline const QString closeAction = QStringLiteral("closeRegister");
    static inline const QString balancesAction = QStringLiteral("saveBalances");

    explicit CashRegisterScreenModel(QObject* parent = nullptr);
    CashRegisterScreenModel(const ServiceSet& services, const QString& staffId, const QString& staffName,
                            QObject* parent = nullptr);
    ~CashRegisterScreenModel() override;

    QString staffId() const { return m_staffId; }
    void setStaffId(const QString& id);
    QString staffName() const { return m_staffName; }
    void setStaffName(const QString& name);
    bool personal() const { return !m_staffId.isEmpty(); }

    QDateTime rangeStart() const { return QDateTime(m_first, QTime(0, 0)); }
    QDateTime rangeEnd() const { return QDateTime(m_last, QTime(0, 0)); }
    // "05 Mar 2026", or "03 Mar 2026 - 05 Mar 2026".
    QString rangeLabel() const;
    bool todayOnly() const;
    Q_INVOKABLE void setRange(const QDateTime& first, const QDateTime& last);
    Q_INVOKABLE void chooseToday();
    RecordListModel* registers() { return &m_rows; }
    const QList<RegisterRow>& shownRegisters() const { return m_rows.records(); }
    // "Error: " and the error, or "No staff cash registers for the selected dates"; else empty.
    QString notice() const;
    // Where a row leads: a register opened today to its person's register page (the extra
    // {"staffId", "staffName"}), an older one to its record page ({"register"}, the register
    // as listed now). No path for a register no longer listed.
    Q_INVOKABLE QString rowPath(const QString& registerId) const;
    Q_INVOKABLE QVariantMap rowExtra(const QString& registerId) const;

    bool hasRegister() const { return m_today.has_value(); }
    bool registerOpen() const { return m_today && !m_today->closedAt; }
    QString dateText() const;
    QVariantList summary() const;
    RecordListModel* movements() { return &m_movements; }
    const QList<MovementRow>& shownMovements() const { return m_movements.records(); }
    // "Expected cash: Rs. 1180.00".
    QString expectedText() const;
    QString noRegisterText() const;
    bool mayClose() const { return registerOpen() && canUpdate(); }
    QString closeError() const { return m_closeError; }
    bool closing() const { return isRunning(closeAction); }
    // Who a close names: "Admin" for the store's owner, "Staff (Role): name" for the PIN staff
    // member signed in here, else "Staff".
    QString closedByName() const;
    // "Close": false for a count that is no number or below zero (the dialog stays); else the
    // close starts and the dialog may go. A refused or failed close shows as closeError.
    Q_INVOKABLE bool closeRegister(const QString& countedText);

    // The register's person as the page names it: its stored name, the page's, the staff
    // list's, else "Not assigned".
    QString personName() const;
    // The active store's entry says "owner", or the owner check does.
    bool isOwner() const;
    bool showActions() const { return canCreate() || canUpdate(); }
    bool movementsEditable() const { return registerOpen() && canUpdate(); }
    // "Open Meera Cash Register".
    QString openTitle() const;
    // Each button's width (cashIn, expense, close, reopen) for the body's width and text scale.
    Q_INVOKABLE QVariantMap actionWidths(double width, double textScale) const;

    // "Open": an empty or unreadable field opens with 0; a negative amount is refused (false,
    // the dialog stays). The write is not waited for.
    Q_INVOKABLE bool openRegister(const QString& openingText);
    // "Save" of a new movement: false while the amount is no number above 0.
    Q_INVOKABLE bool addMovement(bool inflow, const QString& amountText, const QString& reason);
    // "Save" of a corrected movement at that row, keeping its time; false as above.
    Q_INVOKABLE bool editMovement(int row, bool inflow, const QString& amountText, const QString& reason);
    // The movement at a row for its correction dialog: {inflow, amount ("250.00"), reason}.
    Q_INVOKABLE QVariantMap movementAt(int row) const;
    // The balance editor: "Not assigned", then the active staff by the staff list's order; the
    // one preselected; its four fields as they start.
    QStringList balanceStaffNames() const;
    Q_INVOKABLE int balanceStaffIndex() const;
    Q_INVOKABLE QVariantMap balanceFields() const;
    // "Save" of the balance editor: false for a field that is no number or below 0. Waited for:
    // `balancesSaved` on success, a red snack bar on a refusal or failure.
    Q_INVOKABLE bool saveBalances(int staffIndex, const QString& opening, const QString& closing,
                                  const QString& cashIn, const QString& expenses);

signals:
    void personChanged();
    void rangeChanged();
    void registerChanged();
    void closeChanged();
    void balancesSaved();

private:
    void attach(const ServiceSet* services) override;
    void watchRange();
    void show();
    void showOverview();
    void showPersonal();
    QDate today() const;
    std::optional<CashRegisterModel> listed(const QString& id) const;
    bool openedToday(const CashRegisterModel& reg) const;
    QList<StaffModel> staffList() const;
    QList<StaffModel> activeStaff() const;
    // Starts a write the page does not wait for; its refusal or failure goes to the snack bar.
    void startWrite(const QString& action, std::function<QCoro::Task<>()> write);

    QString m_staffId;
    QString m_staffName;
    QDate m_first;
    QDate m_last;
    ProviderHandle<RegistersForDateRangeProvider> m_range;
    ProviderHandle<StaffTodayRegisterProvider> m_personal;
    ProviderHandle<CurrentHotelProvider> m_hotel;
    ProviderHandle<StaffStreamProvider> m_staff;
    ProviderHandle<LoggedInStaffProvider> m_signedInStaff;
    ProviderHandle<CurrentStoreOwnerProvider> m_owner;
    RecordList<RegisterRow> m_rows;
    std::optional<CashRegisterModel> m_today;
    RecordList<MovementRow> m_movements;
    QString m_closeError;
};
