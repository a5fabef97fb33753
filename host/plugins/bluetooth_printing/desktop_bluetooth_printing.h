#pragma once
#include "core/platform/bluetooth_printing.h"

// The desktop has no Bluetooth printer transport: it never connects and every write fails.
class DesktopBluetoothPrinting final : public BluetoothPrinting
{
    Q_OBJECT
public:
    using BluetoothPrinting::BluetoothPrinting;

    QCoro::Task<bool> isConnected() override;
    QCoro::Task<bool> connectTo(QString address) override;
    QCoro::Task<bool> write(QByteArray bytes) override;
};
