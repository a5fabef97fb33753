#pragma once
#include "features/orders/services/kitchen_tickets.h"

class Clock;
class PrintingServices;

// Kitchen tickets on the device's printer: KotPrinter makes the bytes and the raw path sends
// them to the saved queue when the printer type is USB or system (no PDF fallback for a
// ticket). Other types, a device without printers and an empty queue send nothing.
class KitchenTicketService final : public KitchenTickets
{
public:
    // `printing`: none on a device without printers.
    KitchenTicketService(PrintingServices* printing, Clock& clock);

    QCoro::Task<Outcome> printOrderTicket(OrderModel order) override;
    QCoro::Task<Outcome> printAmendmentTicket(OrderModel order, QList<OrderItem> added) override;

private:
    // The saved queue the ticket goes to; empty when none goes out.
    QString queue() const;
    QCoro::Task<Outcome> send(QString queue, QByteArray bytes);

    PrintingServices* m_printing;
    Clock& m_clock;
};
