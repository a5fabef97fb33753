/*
 * Builds the kitchen ticket service, offers it to other features and describes the kitchen
 * display's route and navigation entry. The module owns the service, so it has to live as long as
 * anyone uses the tickets.
 */
#include "features/kitchen/kitchen_module.h"

#include "core/modules/service_set.h"
#include "core/services/printing/printing_services.h"
#include "core/utils/clock.h"
#include "features/kitchen/kitchen_routes.h"
#include "features/kitchen/services/kitchen_ticket_service.h"

struct KitchenModule::Services
{
    explicit Services(const ServiceSet& set) : tickets(set.find<PrintingServices>(), set.get<Clock>()) {}

    KitchenTicketService tickets;
};

// Constructor and destructor are defined here because the unique_ptr needs the complete Services
// type, which the header only declares.
KitchenModule::KitchenModule() = default;
KitchenModule::~KitchenModule() = default;

void KitchenModule::provide(ServiceSet& services)
{
    m_services = std::make_unique<Services>(services);
    // The cast offers the service as KitchenTickets, so users depend on that interface and not on
    // the class behind it.
    services.add(static_cast<KitchenTickets&>(m_services->tickets));
}

QList<ScreenDescriptor> KitchenModule::screens() const
{
    return {
        {.screen = "KitchenDisplayScreen",
         .module = KitchenRoutes::module,
         .routes = {RouteEntry::quiet(KitchenRoutes::kitchen(), "KitchenDisplayScreen")},
         .shell = Shells::store,
         .order = 105,
         .panel = PanelLink{PanelLink::kitchen, PanelLink::Opens::Everyone},
         .nav = NavEntry{NavEntry::Group::Panels, "kitchen", "Kitchen", 5},
         .crumb = Crumb{"Kitchen"}},
    };
}
