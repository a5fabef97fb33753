#pragma once
#include <QColor>
#include <QObject>
#include <QString>

// One line of the order detail page as its card shows it; `id` is the line's position, which
// the line-state chooser writes back.
struct OrderLineRow
{
    Q_GADGET
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(int index MEMBER index)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString amountText MEMBER amountText)
    Q_PROPERTY(QString notes MEMBER notes)
    Q_PROPERTY(QString status MEMBER status)
    Q_PROPERTY(int statusIndex MEMBER statusIndex)
    Q_PROPERTY(QString statusLabel MEMBER statusLabel)
    Q_PROPERTY(QColor statusColor MEMBER statusColor)
public:
    QString id;
    int index = 0;
    // "2× Dal Makhani".
    QString title;
    // "₹360 • KOT #1".
    QString amountText;
    QString notes;
    QString status;
    // The state's place in the chooser: pending, preparing, ready, served.
    int statusIndex = 0;
    QString statusLabel;
    QColor statusColor;

    friend bool operator==(const OrderLineRow&, const OrderLineRow&) = default;
};

Q_DECLARE_METATYPE(OrderLineRow)
