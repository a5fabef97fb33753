#pragma once
#include "domain/records/transaction_model.h"
#include "models/customer_model.h"

#include <QDateTime>
#include <QObject>
#include <QString>

// A card of the ledger list: the avatar, the name and phone, what is due and since when.
struct CustomerRow
{
    Q_GADGET
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(QString initials MEMBER initials)
    Q_PROPERTY(int avatarIndex MEMBER avatarIndex)
    Q_PROPERTY(QString phoneText MEMBER phoneText)
    Q_PROPERTY(bool owes MEMBER owes)
    Q_PROPERTY(QString dueText MEMBER dueText)
    Q_PROPERTY(QString lastText MEMBER lastText)
    Q_PROPERTY(bool overdue MEMBER overdue)
    Q_PROPERTY(bool unsent MEMBER unsent)
public:
    QString id;
    QString name;
    QString initials;
    int avatarIndex = 0;
    QString phoneText;     // "+91 98765 43210"
    bool owes = false;     // above zero
    QString dueText;       // LedgerTexts::balanceText
    QString lastText;      // "Last: 2 days ago" while owed, else "Settled"
    bool overdue = false;  // only while something is owed
    bool unsent = false;   // writes this device has not sent

    static CustomerRow of(const CustomerModel& customer, bool unsent, const Clock& clock);

    friend bool operator==(const CustomerRow&, const CustomerRow&) = default;
};
Q_DECLARE_METATYPE(CustomerRow)

// One ledger entry as the customer page and the panel show it.
struct EntryRow
{
    Q_GADGET
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(bool purchase MEMBER purchase)
    Q_PROPERTY(QString typeLabel MEMBER typeLabel)
    Q_PROPERTY(QString amountText MEMBER amountText)
    Q_PROPERTY(QString when MEMBER when)
    Q_PROPERTY(QString panelTitle MEMBER panelTitle)
    Q_PROPERTY(QString panelNote MEMBER panelNote)
    Q_PROPERTY(QString panelAmountText MEMBER panelAmountText)
    Q_PROPERTY(QString panelWhen MEMBER panelWhen)
public:
    QString id;
    bool purchase = false;
    QString typeLabel;        // "Purchase", "Payment", "Unknown"
    QString amountText;       // "+₹500" / "-₹500"
    QString when;             // "5 Mar 2026, 3:50 PM"
    QString panelTitle;       // "Purchase (Credit)" / "Payment Received"
    QString panelNote;        // the note, else "Credit given" or "cash"
    QString panelAmountText;  // "+ ₹500" / "- ₹500"
    QString panelWhen;        // "Mar 05, 03:50 PM"

    // `id`: unique within the list shown.
    static EntryRow of(const TransactionModel& entry, const QString& id);

    friend bool operator==(const EntryRow&, const EntryRow&) = default;
};
Q_DECLARE_METATYPE(EntryRow)
