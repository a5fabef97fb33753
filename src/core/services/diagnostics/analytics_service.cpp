#include "core/services/diagnostics/analytics_service.h"

#include <QDebug>

namespace AnalyticsService {

QCoro::Task<> initialize()
{
    qInfo().noquote() << "?? AnalyticsService: Skipped on desktop (not supported)";
    co_return;
}

}
