#pragma once
#include "core/data/db/snapshot_stream.h"
#include "core/providers/record_list_model.h"
#include "core/widgets/screen_model.h"
#include "core/widgets/snack_bar_host.h"
#include "models/payroll_payment_model.h"

#include <QDate>
#include <QDateTime>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>

class PayrollService;

// One payment as the payroll table shows it.
struct PayrollRow
{
    Q_GADGET
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QVariant payment MEMBER payment)
    Q_PROPERTY(QString amountText MEMBER amountText)
    Q_PROPERTY(QString netSalaryText MEMBER netSalaryText)
    Q_PROPERTY(QVariantList advances MEMBER advances)
public:
    QString id;
    QVariant payment;        // the PayrollPaymentModel
    QString amountText;      // "Rs. 20000.00"
    QString netSalaryText;   // a salary's: its month's salaries less its advances
    QVariantList advances;   // a salary's: the advances of its month, newest first

    friend bool operator==(const PayrollRow&, const PayrollRow&) = default;
};

Q_DECLARE_METATYPE(PayrollRow)

// "/staff/payroll" and, read-only, "/my-attendance/payroll": one person's salaries and
// advances with each month's net salary, filtered by payment date, added and edited in two
// dialogs when the page is allowed to. Sums are taken in paise.
class StaffPayrollScreenModel : public ScreenModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString staffId READ staffId WRITE setStaffId NOTIFY personChanged)
    Q_PROPERTY(QString staffName READ staffName WRITE setStaffName NOTIFY personChanged)
    Q_PROPERTY(bool canAdd READ canAdd WRITE setCanAdd NOTIFY personChanged)
    Q_PROPERTY(bool canEdit READ canEdit WRITE setCanEdit NOTIFY personChanged)
    Q_PROPERTY(QString title READ title NOTIFY personChanged)
    Q_PROPERTY(SnackBarHost* snackBar READ snackBar CONSTANT)
    Q_PROPERTY(RecordListModel* rows READ rows CONSTANT)
    Q_PROPERTY(QString notice READ notice NOTIFY statusChanged)
    Q_PROPERTY(bool hasFilter READ hasFilter NOTIFY filterChanged)
    Q_PROPERTY(QDateTime filterStart READ filterStart NOTIFY filterChanged)
    Q_PROPERTY(QDateTime filterEnd READ filterEnd NOTIFY filterChanged)
    Q_PROPERTY(QStringList channels READ channels CONSTANT)
    Q_PROPERTY(QDateTime dialogDate READ dialogDate NOTIFY dialogChanged)
    Q_PROPERTY(QString dialogDateText READ dialogDateText NOTIFY dialogChanged)
    Q_PROPERTY(QString dialogError READ dialogError NOTIFY dialogChanged)
    Q_PROPERTY(bool saving READ saving NOTIFY runningActionsChanged)
    Q_PROPERTY(QString editAmountText READ editAmountText NOTIFY dialogChanged)
    Q_PROPERTY(int editChannelIndex READ editChannelIndex NOTIFY dialogChanged)
    Q_PROPERTY(QString editTypeLabel READ editTypeLabel NOTIFY dialogChanged)
    Q_PROPERTY(bool editIsSalary READ editIsSalary NOTIFY dialogChanged)
public:
    static inline const QString saveAction = QStringLiteral("savePayment");

    explicit StaffPayrollScreenModel(QObject* parent = nullptr);
    StaffPayrollScreenModel(const ServiceSet& services, const QString& staffId, const QString& staffName, bool canAdd,
                            bool canEdit, QObject* parent = nullptr);
    ~StaffPayrollScreenModel() override;

    QString staffId() const { return m_staffId; }
    void setStaffId(const QString& id);
    QString staffName() const { return m_staffName; }
    void setStaffName(const QString& name);
    bool canAdd() const { return m_canAdd; }
    void setCanAdd(bool can);
    bool canEdit() const { return m_canEdit; }
    void setCanEdit(bool can);
    QString title() const { return m_staffName + QStringLiteral(" Payroll"); }
    SnackBarHost* snackBar() { return &m_snackBar; }
    RecordListModel* rows() { return &m_rows; }
    const QList<PayrollRow>& shownRows() const { return m_rows.records(); }
    // "Error: " and the failure, or "No payroll payments found"; else empty.
    QString notice() const;

    bool hasFilter() const { return m_filter.has_value(); }
    QDateTime filterStart() const { return m_filter ? QDateTime(m_filter->first, QTime(0, 0)) : QDateTime(); }
    QDateTime filterEnd() const { return m_filter ? QDateTime(m_filter->second, QTime(0, 0)) : QDateTime(); }
    // Payments paid on the days from `first` to `last`; there is no way back but leaving.
    Q_INVOKABLE void setFilter(const QDateTime& first, const QDateTime& last);

    QStringList channels() const;
    QDateTime dialogDate() const { return m_dialogDate.toDateTime(); }
    QString dialogDateText() const;
    QString dialogError() const { return m_dialogError; }
    bool saving() const { return isRunning(saveAction); }
    // Opens the add dialog's state: paid now, counting for this month, whatever day is picked.
    Q_INVOKABLE void beginAdd();
    // Opens the edit dialog's state for a listed payment; false for one no longer listed.
    Q_INVOKABLE bool beginEdit(const QString& paymentId);
    // The payment's amount with two decimals, its channel's place (-1 for a stored channel of
    // none of the three), its type's label and whether it is a salary.
    QString editAmountText() const;
    int editChannelIndex() const;
    QString editTypeLabel() const { return m_editing ? m_editing->typeLabel() : QString(); }
    bool editIsSalary() const { return m_editing && m_editing->type == PayrollPaymentType::salary; }
    // A picked day: the payment date becomes its 00:00; the salary month stays.
    Q_INVOKABLE void pickDate(const QDateTime& day);
    // "Save": false, and nothing written, when no amount reads as a number above zero; else the
    // write starts, `saved` closes the dialog and a failure sets dialogError, the dialog kept.
    Q_INVOKABLE bool saveAdd(const QString& salaryText, const QString& advanceText, int channelIndex);
    Q_INVOKABLE bool saveEdit(const QString& amountText, const QString& advanceText, int channelIndex);

signals:
    void personChanged();
    void filterChanged();
    void dialogChanged();
    void saved();

private:
    void attach(const ServiceSet* services) override;
    void listen();
    void show();
    void saveWith(std::function<QCoro::Task<>()> start, const QString& doneText);

    const ServiceSet* m_services = nullptr;
    const PayrollService* m_payroll = nullptr;
    QString m_staffId;
    QString m_staffName;
    bool m_canAdd = false;
    bool m_canEdit = false;
    SnackBarHost m_snackBar;
    StreamSubscription m_stream;
    std::optional<QList<PayrollPaymentModel>> m_payments;
    RecordList<PayrollRow> m_rows;
    std::optional<std::pair<QDate, QDate>> m_filter;
    Timestamp m_dialogDate;
    Timestamp m_dialogMonth;
    std::optional<PayrollPaymentModel> m_editing;
    QString m_dialogError;
};
