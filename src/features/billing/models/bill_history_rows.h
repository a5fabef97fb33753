#pragma once
#include "domain/records/bill_model.h"
#include "models/expense_model.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QVariantList>

// One record of the bill history's current page, as its table row and its card show it.
struct HistoryRecordRow
{
    Q_GADGET
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(bool bill MEMBER bill)
    Q_PROPERTY(bool pending MEMBER pending)
    Q_PROPERTY(QString reference MEMBER reference)
    Q_PROPERTY(QString cardTitle MEMBER cardTitle)
    Q_PROPERTY(QString dateText MEMBER dateText)
    Q_PROPERTY(QString timeText MEMBER timeText)
    Q_PROPERTY(QString cardDateText MEMBER cardDateText)
    Q_PROPERTY(QString details MEMBER details)
    Q_PROPERTY(QString initials MEMBER initials)
    Q_PROPERTY(int avatarColour MEMBER avatarColour)
    Q_PROPERTY(QString amountText MEMBER amountText)
    Q_PROPERTY(QString cardAmountText MEMBER cardAmountText)
    Q_PROPERTY(QString paymentName MEMBER paymentName)
    Q_PROPERTY(QString paymentLabel MEMBER paymentLabel)
    Q_PROPERTY(QString paymentEmoji MEMBER paymentEmoji)
public:
    QString id;
    bool bill = true;
    bool pending = false;     // a local write the cloud has not acknowledged yet
    QString reference;        // "#INV-2026-0007", or the category's symbol and label
    QString cardTitle;        // "#7", or the category's label
    QString dateText;         // "Mar 05, 2026"
    QString timeText;         // "02:30 PM"
    QString cardDateText;     // "05 Mar, 14:30"
    QString details;          // the guest or "Walk-in Guest"; the description or "-"
    QString initials;         // the avatar's letters
    int avatarColour = 0;     // 0 to 7: blue, green, orange, purple, teal, pink, indigo, red
    QString amountText;       // "+ ₹420" or "- ₹50"
    QString cardAmountText;   // "₹420" or "-₹50"
    QString paymentName;      // "cash", "upi", "udhar", "unknown"
    QString paymentLabel;
    QString paymentEmoji;

    static HistoryRecordRow of(const BillModel& bill, bool pending);
    static HistoryRecordRow of(const ExpenseModel& expense, bool pending);
    friend bool operator==(const HistoryRecordRow&, const HistoryRecordRow&) = default;
};

Q_DECLARE_METATYPE(HistoryRecordRow)

// One item line of the bill details dialog.
struct BillDetailLine
{
    Q_GADGET
    Q_PROPERTY(QString label MEMBER label)
    Q_PROPERTY(QString amount MEMBER amount)
public:
    QString label;    // "3 x Masala Chai"
    QString amount;   // "₹120"
};

// The bill details dialog of one bill.
struct BillDetails
{
    Q_GADGET
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString guest MEMBER guest)
    Q_PROPERTY(QString date MEMBER date)
    Q_PROPERTY(QString payment MEMBER payment)
    Q_PROPERTY(QVariantList lines MEMBER lines)
    Q_PROPERTY(QString total MEMBER total)
public:
    QString id;
    QString title;      // "Bill #7"
    QString guest;      // the guest or "Walk-in Guest"
    QString date;       // "05 Mar 2026, 14:30"
    QString payment;    // the method's label
    QVariantList lines; // BillDetailLine values
    QString total;

    static BillDetails of(const BillModel& bill);
};

Q_DECLARE_METATYPE(BillDetailLine)
Q_DECLARE_METATYPE(BillDetails)

namespace BillHistoryRows {

inline const QString walkInGuest = QStringLiteral("Walk-in Guest");

// The first letters of the name's first two words, split at single spaces, in capitals; "W"
// when they give none.
QString initials(const QString& name);
// The avatar's colour for a name: the same name always gets the same one of the eight.
int avatarColour(const QString& name);
// "#INV-", the bill's own year, "-" and its number with at least four digits.
QString reference(const BillModel& bill);

}  // namespace BillHistoryRows
