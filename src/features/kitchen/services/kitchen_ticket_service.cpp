/*
 * Turns an order, or the lines added to one, into ticket bytes and hands them to the USB raw path
 * of the printing services. Both print methods build the bytes first, then ask queue() for the
 * destination and leave the result to send(). An empty queue name is the one signal that nothing
 * can go out, and send() answers it with notSent.
 */
#include "features/kitchen/services/kitchen_ticket_service.h"

#include "core/services/printing/printing_services.h"
#include "features/kitchen/services/kot_printer_service.h"

#include <QDebug>

KitchenTicketService::KitchenTicketService(PrintingServices* printing, Clock& clock)
    : m_printing(printing), m_clock(clock)
{
}

QString KitchenTicketService::queue() const
{
    if (!m_printing)
        return {};
    const PrinterStorage& storage = m_printing->storage();
    // The saved USB printer name serves both USB and system printers. The other types break out to
    // the empty name, even if such a name is still stored.
    switch (storage.getPrinterType()) {
    case PrinterTypeOption::usb:
    case PrinterTypeOption::system:
        return storage.getUsbPrinterName();
    case PrinterTypeOption::bluetooth:
    case PrinterTypeOption::wifi:
    case PrinterTypeOption::sunmi:
    case PrinterTypeOption::webBluetooth:
    case PrinterTypeOption::webSerial:
        break;
    }
    return {};
}

QCoro::Task<KitchenTickets::Outcome> KitchenTicketService::printOrderTicket(OrderModel order)
{
    // Built whatever the printer, so a ticket that cannot be made shows up at once.
    const qint64 width = m_printing ? m_printing->storage().getSavedCustomWidth() : 0;
    const QByteArray bytes = KotPrinter::buildKOT(order, width, m_clock);
    co_return co_await send(queue(), bytes);
}

QCoro::Task<KitchenTickets::Outcome> KitchenTicketService::printAmendmentTicket(OrderModel order,
                                                                                QList<OrderItem> added)
{
    const qint64 width = m_printing ? m_printing->storage().getSavedCustomWidth() : 0;
    const QByteArray bytes = KotPrinter::buildAmendmentKOT(order, added, order.currentKotNumber, width, m_clock);
    co_return co_await send(queue(), bytes);
}

QCoro::Task<KitchenTickets::Outcome> KitchenTicketService::send(QString queue, QByteArray bytes)
{
    // This check also guards m_printing: queue() gives an empty name when it is null, so the call
    // below is reached only with printing services.
    if (queue.isEmpty())
        co_return Outcome::notSent;
    const bool sent = co_await m_printing->usb().sendBytes(queue, bytes);
    if (!sent)
        qDebug().noquote() << "⚠️ Kitchen ticket did not print on " + queue;
    co_return sent ? Outcome::printed : Outcome::failed;
}
