#pragma once
#include "features/khata/widgets/customer_sheet_model.h"
#include "domain/permissions/permission_action.h"

#include <QtQml/qqmlregistration.h>

// What the credit and payment sheets share besides the customer: the amount (kept to digits,
// one point and two decimals) and the note as typed, one write at a time, and after a write the
// customer, its entries and the list read again.
class LedgerSheetModel : public CustomerSheetModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the base of the credit and payment sheets")
    Q_PROPERTY(QString name READ name NOTIFY changed)
    Q_PROPERTY(QString letter READ letter NOTIFY changed)
    Q_PROPERTY(QString balanceText READ balanceText NOTIFY changed)
    Q_PROPERTY(bool owes READ owes NOTIFY changed)
    Q_PROPERTY(QString amountText READ amountText WRITE setAmountText NOTIFY changed)
    Q_PROPERTY(QString note READ note WRITE setNote NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY runningActionsChanged)
public:
    static inline const QString invalidAmount = QStringLiteral("Please enter a valid amount");

    QString name() const { return customer() ? customer()->name : QString(); }
    // The name's first character in upper case; empty without a name.
    QString letter() const { return name().left(1).toUpper(); }
    // The balance the sheet opened with.
    double openedBalance() const { return customer() ? customer()->balance : 0; }
    QString balanceText() const;
    bool owes() const { return openedBalance() > 0; }
    QString amountText() const { return m_amountText; }
    void setAmountText(const QString& text);
    QString note() const { return m_note; }
    void setNote(const QString& text);
    // The amount read as rupees; 0 when it does not read as one.
    double amount() const;
    bool busy() const { return !runningActions().isEmpty(); }

protected:
    explicit LedgerSheetModel(QObject* parent = nullptr);

    // Called once the services and the customer are both there.
    virtual void follow() {}
    // The customer, its entries and the customer list read again, as a write changed them.
    void reloadLedger();
    // Whether the right holds now; when not, says the permission centre's refusal.
    bool allowed(PermissionAction action);

private:
    void attached() override;
    void customerSet() override;

    QString m_amountText;
    QString m_note;
};
