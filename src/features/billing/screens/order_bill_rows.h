#pragma once
#include <QObject>
#include <QString>

// One line of the order as the billing page's items card shows it; `id` is its position.
struct OrderBillLine
{
    Q_GADGET
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(QString notes MEMBER notes)
    Q_PROPERTY(QString amountText MEMBER amountText)
public:
    QString id;
    QString name;
    QString notes;
    // "2 × ₹120 = ₹240".
    QString amountText;

    friend bool operator==(const OrderBillLine&, const OrderBillLine&) = default;
};

// One entry of the billing page's coupon or customer drop-down; the first one, with an empty
// id, chooses none.
struct OrderBillChoice
{
    Q_GADGET
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString text MEMBER text)
public:
    QString id;
    QString text;

    friend bool operator==(const OrderBillChoice&, const OrderBillChoice&) = default;
};

// One line of the summary card.
struct OrderBillSummaryRow
{
    Q_GADGET
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString label MEMBER label)
    Q_PROPERTY(QString amountText MEMBER amountText)
    Q_PROPERTY(bool emphasised MEMBER emphasised)
public:
    QString id;
    QString label;
    QString amountText;
    bool emphasised = false;

    friend bool operator==(const OrderBillSummaryRow&, const OrderBillSummaryRow&) = default;
};

Q_DECLARE_METATYPE(OrderBillLine)
Q_DECLARE_METATYPE(OrderBillChoice)
Q_DECLARE_METATYPE(OrderBillSummaryRow)
