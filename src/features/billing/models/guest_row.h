#pragma once
#include "models/customer_model.h"

#include <QObject>
#include <QString>

// A credit customer as the till's guest pickers show one: the round initial, the name and
// phone, the label of the payment sheet's selector and what the guest owes, as the sheet and as
// the desktop panel write it. The id is what picking the row chooses.
struct GuestRow
{
    Q_GADGET
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(QString phone MEMBER phone)
    Q_PROPERTY(QString badge MEMBER badge)
    Q_PROPERTY(QString label MEMBER label)
    Q_PROPERTY(double balance MEMBER balance)
    Q_PROPERTY(QString balanceText MEMBER balanceText)
    Q_PROPERTY(QString due MEMBER due)
public:
    QString id;
    QString name;
    QString phone;
    QString badge;
    QString label;
    double balance = 0;
    QString balanceText;
    QString due;

    // The first letter of the trimmed name in capitals, "?" without one; "Ravi • 98…" as the
    // label; "₹250" (whole rupees) as due while the guest owes something.
    static GuestRow of(const CustomerModel& customer);
    // The selector's first row, which chooses no guest.
    static GuestRow noGuest();

    friend bool operator==(const GuestRow&, const GuestRow&) = default;
};
Q_DECLARE_METATYPE(GuestRow)
