#pragma once
#include "models/cash_register_model.h"
#include "models/staff_model.h"

#include <QList>
#include <QString>
#include <QVariantList>

// One movement as the register pages list it.
struct MovementRow
{
    Q_GADGET
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString timeText MEMBER timeText)
    Q_PROPERTY(QString reason MEMBER reason)
    Q_PROPERTY(QString typeText MEMBER typeText)
    Q_PROPERTY(QString amountText MEMBER amountText)
    Q_PROPERTY(bool inflow MEMBER inflow)
public:
    QString id;           // its place in the list
    QString timeText;     // "05 Mar 2026, 09:05 AM"
    QString reason;
    QString typeText;     // "Cash in" or "Expense"
    QString amountText;   // "+Rs. 250.00", "-Rs. 120.00"
    bool inflow = true;

    static QList<MovementRow> of(const QList<CashMovement>& movements);
    friend bool operator==(const MovementRow&, const MovementRow&) = default;
};

// One register of the overview's list.
struct RegisterRow
{
    Q_GADGET
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString staffName MEMBER staffName)
    Q_PROPERTY(QString detailText MEMBER detailText)
    Q_PROPERTY(bool open MEMBER open)
public:
    QString id;
    QString staffName;
    QString detailText;   // "Date: 05 Mar 2026\nCounter: Rs. 1180.00"
    bool open = false;

    friend bool operator==(const RegisterRow&, const RegisterRow&) = default;
};

// One labelled figure of a register's summary card.
struct RegisterLine
{
    Q_GADGET
    Q_PROPERTY(QString label MEMBER label)
    Q_PROPERTY(QString value MEMBER value)
public:
    QString label;
    QString value;
    friend bool operator==(const RegisterLine&, const RegisterLine&) = default;
};

Q_DECLARE_METATYPE(MovementRow)
Q_DECLARE_METATYPE(RegisterRow)
Q_DECLARE_METATYPE(RegisterLine)

namespace RegisterText {

// "05 Mar 2026".
QString day(const Timestamp& moment);
// "05 Mar 2026, 09:05 AM".
QString dayAndTime(const Timestamp& moment);
// The stored name when it is not blank, else the page's person name trimmed when not blank,
// else the first listed staff member of its id with a name that is not blank, else
// "Not assigned".
QString staffName(const CashRegisterModel& reg, const QList<StaffModel>& staff, const QString& pageName = {});
RegisterRow row(const CashRegisterModel& reg, const QList<StaffModel>& staff);
// The record page's card: opening, cash in, expenses, expected, closing ("Open" while open),
// variance ("Not closed" while open), then "Closed by" and "Notes" when not blank, trimmed.
QList<RegisterLine> recordLines(const CashRegisterModel& reg);
// The register page's head: "Opening balance", "Closing balance", "Expenses", "Cash in",
// "Total counter balance" and "Variance"; without a register "Rs. 0.00" and "Not closed".
QList<RegisterLine> summaryLines(const std::optional<CashRegisterModel>& reg);
// The balance editor's preview of its four fields, each read trimmed, 0 when unreadable:
// "Cash in: Rs. …", "Expenses: Rs. …", "Expected: Rs. …", "Variance: Rs. …".
QStringList preview(const QString& opening, const QString& closing, const QString& cashIn, const QString& expenses);

}  // namespace RegisterText
