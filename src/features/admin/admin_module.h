#pragma once
#include "core/modules/screen_descriptor.h"
#include "core/providers/provider_base.h"
#include "features/admin/providers/member_providers.h"
#include "features/admin/services/member_service.h"

class ProviderScope;

// The members feature: the member list, the permissions overview and the member permission
// editor. It owns the member service and holds the list's filters for the life of the app.
class AdminModule
{
public:
    struct CoreServices
    {
        const AppDatabase& database;
        const ActiveStoreManager& activeStore;
        const ModuleMutationGuard& guard;
        const CloudFunctionHelper& functions;
        DemoStaffLinkService& demoLinks;
        ProviderScope& providers;
    };

    explicit AdminModule(CoreServices services);

    static QList<ScreenDescriptor> screens();

    const MemberService& members() const { return m_members; }

private:
    MemberService m_members;
    ProviderHandle<MemberRoleFilterProvider> m_roleFilter;
    ProviderHandle<MemberSearchQueryProvider> m_searchQuery;
};
