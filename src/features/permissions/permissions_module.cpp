#include "features/permissions/permissions_module.h"

PermissionsModule::PermissionsModule(CoreServices services)
    : m_guard(services.database, services.activeStore, services.storage)
{
}
