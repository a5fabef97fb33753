#pragma once
#include "core/modules/screen_descriptor.h"
#include "features/kitchen/services/kitchen_ticket_service.h"

class Clock;
class PrintingServices;

// The kitchen feature: the kitchen display and the kitchen tickets order taking prints.
class KitchenModule
{
public:
    struct CoreServices
    {
        // None without the platform's printers: no ticket goes out.
        PrintingServices* printing;
        Clock& clock;
    };

    explicit KitchenModule(CoreServices services);

    static QList<ScreenDescriptor> screens();

    KitchenTickets& tickets() { return m_tickets; }

private:
    KitchenTicketService m_tickets;
};
