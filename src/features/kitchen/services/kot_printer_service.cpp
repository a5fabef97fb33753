/*
 * Builds the ESC/POS byte stream of a kitchen ticket, from printer initialisation to paper cut.
 * Both builders share header(), tableName() and items(), which append to one QByteArray in print
 * order. Styles are switches in the stream, so each helper turns off the bold or double height it
 * turned on before the next part is added.
 */
#include "features/kitchen/services/kot_printer_service.h"

#include "core/services/printing/esc_pos_builder.h"
#include "core/utils/clock.h"
#include "models/order_model.h"

namespace {
using B = EscPosBuilder;

const QString timePattern = QStringLiteral("hh:mm AP");

void line(QByteArray& out, const QString& text)
{
    out += B::text(text + QLatin1Char('\n'));
}

void header(QByteArray& out, const QString& title, const OrderModel& order, qint64 kotNumber,
            int width)
{
    out += KotPrinter::init();
    out += B::center() + B::bold(true) + B::doubleHeight(true);
    line(out, title);
    out += B::doubleHeight(false) + B::bold(false);
    out += B::text(B::rule(QLatin1Char('='), width));
    // This text has no line break, so the KOT number added by line() lands beside it: "Order #12"
    // in bold, then "  KOT #3" in normal print.
    out += B::left() + B::bold(true) + B::text(QStringLiteral("Order #") + QString::number(order.orderNumber))
        + B::bold(false);
    line(out, QStringLiteral("  KOT #") + QString::number(kotNumber));
}

void tableName(QByteArray& out, const OrderModel& order)
{
    out += B::bold(true) + B::doubleHeight(true);
    // Dereferenced without a check, so callers must first make sure that the order has a table
    // name.
    line(out, *order.tableName);
    out += B::doubleHeight(false) + B::bold(false);
}

// The lines in bold; their notes in normal print between them.
void items(QByteArray& out, const QList<OrderItem>& lines)
{
    out += B::bold(true);
    for (const OrderItem& item : lines) {
        // A quantity of 2 of an item named Tea prints as "2x Tea".
        line(out, QString::number(item.quantity) + QStringLiteral("x ") + item.name);
        if (item.itemNotes && !item.itemNotes->isEmpty()) {
            out += B::bold(false);
            line(out, QStringLiteral("   >> ") + *item.itemNotes);
            out += B::bold(true);
        }
    }
    out += B::bold(false);
}
}

int KotPrinter::widthFor(qint64 customWidth)
{
    // A stored 48 gives 48; 0, which stands for no saved width, and negative values give 32.
    return customWidth >= 1 ? int(customWidth) : 32;
}

QByteArray KotPrinter::init()
{
    // The length is given, so exactly five bytes are taken: ESC @ (1b 40), then ESC t with 6f,
    // which is 111.
    return QByteArray("\x1b\x40\x1b\x74\x6f", 5);
}

QByteArray KotPrinter::buildKOT(const OrderModel& order, qint64 customWidth, const Clock& clock)
{
    const int width = widthFor(customWidth);
    QByteArray out;
    header(out, QStringLiteral("** KOT **"), order, order.currentKotNumber, width);
    // An order without a table shows its type in this place, so the kitchen still sees where it
    // belongs.
    if (order.tableName)
        tableName(out, order);
    else
        line(out, enumLabel(order.orderType));
    line(out, QStringLiteral("Time: ") + order.createdAt.toDateTime().toString(timePattern));
    if (order.waiterName)
        line(out, QStringLiteral("Waiter: ") + *order.waiterName);
    out += B::text(B::rule(QLatin1Char('-'), width));

    items(out, order.items);
    out += B::text(B::rule(QLatin1Char('-'), width));

    if (order.notes && !order.notes->isEmpty()) {
        line(out, QStringLiteral("NOTE: ") + *order.notes);
        out += B::text(B::rule(QLatin1Char('-'), width));
    }

    out += B::center();
    // Counts the order's lines, not their quantities: "2x Tea" and "1x Cake" give 2.
    line(out, QStringLiteral("Total items: ") + QString::number(order.items.size()));
    // The time of printing; the "Time:" line above holds the time the order was created.
    line(out, clock.nowDateTime().toString(timePattern));
    out += B::feed() + B::cut();
    return out;
}

QByteArray KotPrinter::buildAmendmentKOT(const OrderModel& order, const QList<OrderItem>& added,
                                         qint64 kotNumber, qint64 customWidth,
                                         const Clock& clock)
{
    const int width = widthFor(customWidth);
    QByteArray out;
    header(out, QStringLiteral("** ADD KOT **"), order, kotNumber, width);
    if (order.tableName)
        tableName(out, order);
    // Added lines are stamped with the current time, since the order's own creation time would be
    // that of the first ticket.
    line(out, QStringLiteral("Time: ") + clock.nowDateTime().toString(timePattern));
    out += B::text(B::rule(QLatin1Char('-'), width));

    items(out, added);
    out += B::text(B::rule(QLatin1Char('-'), width));

    out += B::center();
    line(out, QStringLiteral("ADDITIONAL ITEMS"));
    out += B::feed() + B::cut();
    return out;
}
