/*
 * Reduces the platform's list of connections to online or offline, stores it and broadcasts it.
 * The first answer and each later report take the same path through updateStatus().
 */
#include "core/services/connectivity/connectivity_service.h"

#include <QPointer>
#include <algorithm>

ConnectivityService::ConnectivityService(QObject* parent) : QObject(parent) {}

QCoro::Task<> ConnectivityService::initialize(Connectivity& source)
{
    QPointer<ConnectivityService> self(this);
    QPointer<Connectivity> guardedSource(&source);
    const QList<ConnectivityResult> result = co_await source.checkConnectivity();
    // Either object may have been destroyed during the wait.
    if (!self || !guardedSource)
        co_return;
    updateStatus(result);
    // Dropping the earlier connection keeps a repeated initialize() from handling each report
    // twice.
    disconnect(m_changes);
    m_changes = connect(guardedSource.data(), &Connectivity::connectivityChanged, this, &ConnectivityService::updateStatus);
}

void ConnectivityService::updateStatus(const QList<ConnectivityResult>& result)
{
    // An empty list counts as offline.
    const bool connected = std::any_of(result.begin(), result.end(),
                                       [](ConnectivityResult kind) { return kind != ConnectivityResult::none; });
    m_currentStatus = connected ? ConnectivityStatus::online : ConnectivityStatus::offline;
    m_statusController.add(m_currentStatus);
}
