#pragma once
#include <QByteArray>
#include <QCoroTask>
#include <QObject>
#include <QString>

// A thermal printer paired over Bluetooth ("bluetooth_printing"): one connection at a time,
// raw bytes written as they are.
class BluetoothPrinting : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    virtual QCoro::Task<bool> isConnected() = 0;
    // True when a printer at `address` is connected afterwards.
    virtual QCoro::Task<bool> connectTo(QString address) = 0;
    // True when every byte was written; a failed write drops the connection.
    virtual QCoro::Task<bool> write(QByteArray bytes) = 0;
};
