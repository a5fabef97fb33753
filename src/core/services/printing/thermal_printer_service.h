#pragma once
#include "core/services/printing/esc_pos_builder.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <chrono>
#include <optional>

class BluetoothPrinting;
class Clock;

// A saved Bluetooth printer: its name and device address.
struct PrinterDevice
{
    QString name;
    QString address;
};

// ESC/POS bytes to a thermal printer paired over Bluetooth. Writes go out in parts of at most
// 512 bytes with a pause between parts; a reconnected printer gets time to warm up.
class ThermalPrinterService
{
public:
    static constexpr qsizetype chunkSize = 512;
    static constexpr std::chrono::milliseconds chunkPause{20};
    static constexpr std::chrono::milliseconds connectLimit{10000};
    static constexpr std::chrono::milliseconds warmUp{600};

    ThermalPrinterService(BluetoothPrinting& transport, Clock& clock)
        : m_transport(transport), m_clock(clock) {}

    QCoro::Task<bool> isConnected();
    // Reconnects to the saved printer when none is connected.
    QCoro::Task<bool> ensureConnected(std::optional<PrinterDevice> saved);
    QCoro::Task<bool> writeChunked(QByteArray bytes);
    QCoro::Task<bool> printTestPage(std::optional<PrinterDevice> saved,
                                    EscPosLayoutSettings settings);

private:
    BluetoothPrinting& m_transport;
    Clock& m_clock;
};
