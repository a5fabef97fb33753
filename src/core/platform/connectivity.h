#pragma once
#include <QCoroTask>
#include <QList>
#include <QObject>

// A kind of connection the device has; none alone means no connection at all.
enum class ConnectivityResult { none, wifi, ethernet, mobile, vpn, bluetooth, other };

// The device's network connections and their changes ("connectivity"). It reports the links the
// system has, not whether the internet answers through them.
class Connectivity : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // The connections now; fails when the system cannot be asked.
    virtual QCoro::Task<QList<ConnectivityResult>> checkConnectivity() = 0;

signals:
    // Each change the system reports, with the connections after it.
    void connectivityChanged(const QList<ConnectivityResult>& results);
};
