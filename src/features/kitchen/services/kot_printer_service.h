#pragma once
#include <QByteArray>
#include <QList>

struct OrderItem;
struct OrderModel;
class Clock;

// Kitchen order tickets in ESC/POS: the ticket of a new order and the ticket of lines added
// to it. Only bytes: the order-taking page decides whether and where they go.
class KotPrinter
{
public:
    // 32 characters unless a custom width of 1 or more is stored; the paper size does not count.
    static int widthFor(qint64 customWidth);
    // Initialise, then character code table 111.
    static QByteArray init();

    static QByteArray buildKOT(const OrderModel& order, qint64 customWidth, const Clock& clock);
    static QByteArray buildAmendmentKOT(const OrderModel& order, const QList<OrderItem>& added,
                                        qint64 kotNumber, qint64 customWidth, const Clock& clock);
};
