/*
 * Builds the printing services in the order the members are declared, the print helper last
 * because it is handed earlier ones; all three platform pointers must be set, since they are
 * dereferenced here.
 */
#include "core/services/printing/printing_services.h"

PrintingServices::PrintingServices(const PrintingPlatform& platform, PrinterStorage& storage,
                                   AppDatabase& database, Clock& clock, const QDir& assetsRoot)
    : m_storage(storage),
      m_usb(*platform.system, clock),
      m_thermal(*platform.bluetooth, clock),
      m_sunmi(*platform.sunmi),
      m_receipts(*platform.system, m_storage, clock, assetsRoot),
      m_printHelper(database, m_storage, *platform.system, m_usb, m_receipts, m_sunmi)
{
}
