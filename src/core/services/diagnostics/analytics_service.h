#pragma once
#include <QCoroTask>

// Analytics events: the desktop has no analytics, so nothing is sent.
namespace AnalyticsService {

QCoro::Task<> initialize();

}
