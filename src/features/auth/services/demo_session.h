#pragma once
#include <QCoro/QCoroTask>
#include <QObject>

// What the demo's own controls ask of the sign-in state: whether a demo runs, and its exit and
// reset. The sign-in state implements it; the banner reaches it through the engine's services.
class DemoSession : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    virtual bool isDemoMode() const = 0;
    // Clears the demo's settings and data, forgets the store, signs out and raises the demo
    // generation.
    virtual QCoro::Task<> exitDemoMode() = 0;
    // Clears the demo, loads a fresh data set on a new demo database and raises the demo
    // generation; on failure the demo has ended and the error is passed on.
    virtual QCoro::Task<> resetDemoMode() = 0;

signals:
    void demoModeChanged();
};
