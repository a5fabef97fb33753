#pragma once
#include "app/shell/shell_session.h"

#include <QCoroTask>
#include <QObject>

// What the shells read of the sign-in state, the store list, the PIN staff session, the member
// record and the notifications, and the few things they ask of those services. The services
// that own each part fill it in; `sessionChanged` makes the shells read again.
class ShellSources : public QObject
{
    Q_OBJECT
public:
    explicit ShellSources(QObject* parent = nullptr) : QObject(parent) {}

    virtual ShellSession session() const = 0;
    // Ends the PIN staff session on the device; the owner's or member's sign-in stays.
    virtual void staffLogout() = 0;
    // Signs the user out (during a demo: ends the demo); never fails.
    virtual QCoro::Task<> signOut() = 0;
    // Writes waiting in the write-retry queue.
    virtual int retryQueueCount() const = 0;
    // Stamps the store's activity; returns at once.
    virtual void trackActivity() = 0;

signals:
    void sessionChanged();
};
