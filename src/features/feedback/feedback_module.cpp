#include "features/feedback/feedback_module.h"

#include "core/data/active_store_manager.h"
#include "core/data/app_database.h"
#include "core/modules/service_set.h"
#include "core/utils/clock.h"
#include "features/feedback/services/feedback_service.h"

FeedbackModule::FeedbackModule() = default;
FeedbackModule::~FeedbackModule() = default;

void FeedbackModule::provide(ServiceSet& services)
{
    m_service = std::make_unique<FeedbackService>(services.get<AppDatabase>(), services.get<ActiveStoreManager>(),
                                                  services.get<Clock>());
    services.add(std::as_const(*m_service));
}
