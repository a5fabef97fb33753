#include "desktop_bluetooth_printing.h"

QCoro::Task<bool> DesktopBluetoothPrinting::isConnected()
{
    co_return false;
}

QCoro::Task<bool> DesktopBluetoothPrinting::connectTo(QString)
{
    co_return false;
}

QCoro::Task<bool> DesktopBluetoothPrinting::write(QByteArray)
{
    co_return false;
}
