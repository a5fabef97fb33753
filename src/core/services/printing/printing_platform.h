#pragma once

class BluetoothPrinting;
class SunmiPrinting;
class SystemPrinting;

// The printers the platform offers: the system's spooler, a Bluetooth thermal printer and the
// built-in printer of Sunmi devices.
struct PrintingPlatform
{
    SystemPrinting* system = nullptr;
    BluetoothPrinting* bluetooth = nullptr;
    SunmiPrinting* sunmi = nullptr;

    bool isComplete() const { return system && bluetooth && sunmi; }
};
