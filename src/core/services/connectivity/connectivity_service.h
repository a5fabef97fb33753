#pragma once
#include "core/async/broadcast.h"
#include "core/platform/connectivity.h"

#include <QMetaObject>
#include <QObject>

enum class ConnectivityStatus { online, offline };

// The last known network status, and its changes. Online until the platform first answers;
// any kind of connection counts as online, none as offline. Writes use it to decide whether to
// wait for the server, the write-retry queue flushes on it, the sync display shows it.
class ConnectivityService : public QObject
{
    Q_OBJECT
public:
    explicit ConnectivityService(QObject* parent = nullptr);

    // Asks the source once and follows its change reports from then on. Fails, leaving the
    // status as it was, when the source cannot be asked.
    QCoro::Task<> initialize(Connectivity& source);

    ConnectivityStatus currentStatus() const { return m_currentStatus; }
    bool isOnline() const { return m_currentStatus == ConnectivityStatus::online; }
    bool isOffline() const { return m_currentStatus == ConnectivityStatus::offline; }

    // Every status from now on, also a repeat of the same one (no replay to late listeners).
    SnapshotStream<ConnectivityStatus> statusStream() const { return m_statusController.stream(); }

private:
    void updateStatus(const QList<ConnectivityResult>& result);

    ConnectivityStatus m_currentStatus = ConnectivityStatus::online;
    Broadcast<ConnectivityStatus> m_statusController;
    QMetaObject::Connection m_changes;
};
