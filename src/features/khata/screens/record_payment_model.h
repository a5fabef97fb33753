#pragma once
#include "features/khata/providers/loyalty_providers.h"
#include "features/khata/screens/ledger_sheet_model.h"

#include <QStringList>

// The sheet that records money a customer pays back, in cash or by UPI, with an optional note;
// outside a demo it may be allocated to one of the customer's open credit bills, so the bill's
// points are earned once it is collected in full. The collection id is made once per sheet, so
// a second try of the same allocated payment books it once.
class RecordPaymentModel : public LedgerSheetModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString mode READ mode WRITE setMode NOTIFY changed)
    Q_PROPERTY(BillsState billsState READ billsState NOTIFY changed)
    Q_PROPERTY(QString billsError READ billsError NOTIFY changed)
    Q_PROPERTY(QStringList billLabels READ billLabels NOTIFY changed)
    Q_PROPERTY(int billIndex READ billIndex WRITE chooseBill NOTIFY changed)
    Q_PROPERTY(bool showsNewBalance READ showsNewBalance NOTIFY changed)
    Q_PROPERTY(QString newBalanceText READ newBalanceText NOTIFY changed)
    Q_PROPERTY(bool newBalanceOwed READ newBalanceOwed NOTIFY changed)
    Q_PROPERTY(bool canRecord READ canRecord NOTIFY changed)
public:
    // Absent during a demo, where no bill takes a collection.
    enum class BillsState { Absent, Loading, Failed, Ready };
    Q_ENUM(BillsState)

    static inline const QString paymentAction = QStringLiteral("recordPayment");
    static inline const QString overBalance = QStringLiteral("Amount exceeds guest balance");
    static inline const QString generalPayment = QStringLiteral("General Khata payment (no loyalty allocation)");

    explicit RecordPaymentModel(QObject* parent = nullptr);
    RecordPaymentModel(const ServiceSet& services, const CustomerModel& customer, QObject* parent = nullptr);
    ~RecordPaymentModel() override;

    QString mode() const { return m_mode; }
    // "cash" or "upi".
    void setMode(const QString& mode);
    BillsState billsState() const;
    QString billsError() const;
    // The general payment first, then "Bill #12 - ₹350 remaining" for each open bill.
    QStringList billLabels() const;
    int billIndex() const { return m_billIndex; }
    // 0: no bill. A bill fills an empty amount with what remains of it, with two decimals.
    void chooseBill(int index);
    QString collectionId() const { return m_collectionId; }

    bool showsNewBalance() const { return amount() > 0; }
    QString newBalanceText() const;
    bool newBalanceOwed() const { return openedBalance() - amount() > 0; }
    bool canRecord() const { return rights().canUpdate && amount() > 0 && !busy(); }

    Q_INVOKABLE void chooseQuick(int rupees);
    // The exact balance the sheet opened with, two decimals.
    Q_INVOKABLE void fullAmount();
    // Checks the right, the amount and the current balance, then books the payment once.
    Q_INVOKABLE void record();

private:
    void follow() override;
    const QList<LoyaltyCreditBill>& bills() const;

    QString m_mode = QStringLiteral("cash");
    int m_billIndex = 0;
    QString m_collectionId;
    bool m_demo = false;
    ProviderHandle<LoyaltyCreditBillsProvider> m_bills;
    ProviderHandle<CustomerProvider> m_current;
};
