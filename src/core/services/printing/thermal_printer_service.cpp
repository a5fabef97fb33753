/*
 * Prints over Bluetooth in two stages: get a connection, by reusing a live one or reconnecting to
 * the saved printer, then send the bytes in parts. printTestPage runs both stages in that order.
 * writeChunked does not look at the connection itself, so it belongs after a successful
 * ensureConnected. The connect limit and both pauses run on the injected clock.
 */
#include "core/services/printing/thermal_printer_service.h"

#include "core/async/delay.h"
#include "core/async/with_timeout.h"
#include "core/platform/bluetooth_printing.h"

#include <QDebug>

QCoro::Task<bool> ThermalPrinterService::isConnected()
{
    co_return co_await m_transport.isConnected();
}

QCoro::Task<bool> ThermalPrinterService::ensureConnected(std::optional<PrinterDevice> saved)
{
    try {
        const bool already = co_await m_transport.isConnected();
        if (already)
            co_return true;
        if (!saved)
            co_return false;
        qDebug().noquote() << QStringLiteral("🔄 BT: Auto-reconnecting to %1...").arg(saved->name);
        bool connected = false;
        try {
            connected = co_await withTimeout(m_transport.connectTo(saved->address), connectLimit,
                                             m_clock);
        } catch (const TimeoutError&) {
            // A timeout ends in the same branch as a refused connection; other exceptions go to
            // the outer handler.
            connected = false;
        }
        if (!connected) {
            qDebug().noquote() << QStringLiteral("❌ BT: Auto-reconnect failed");
            co_return false;
        }
        qDebug().noquote() << QStringLiteral("✅ BT: Auto-reconnected — waiting for printer warm-up");
        // Only a fresh connection waits here; one that was already up has returned above.
        co_await delay(warmUp, m_clock);
        co_return true;
    } catch (const std::exception& error) {
        qDebug().noquote() << QStringLiteral("❌ BT: Auto-reconnect error: ")
                                  + QString::fromUtf8(error.what());
        co_return false;
    }
}

QCoro::Task<bool> ThermalPrinterService::writeChunked(QByteArray bytes)
{
    if (bytes.size() <= chunkSize)
        co_return co_await m_transport.write(bytes);
    // 1200 bytes go out as 512, 512 and 176, from offsets 0, 512 and 1024; mid() cuts the last
    // part short.
    for (qsizetype offset = 0; offset < bytes.size(); offset += chunkSize) {
        const bool written = co_await m_transport.write(bytes.mid(offset, chunkSize));
        // Parts sent before this one are not taken back, so false can mean a partly sent page.
        if (!written) {
            qDebug().noquote() << QStringLiteral("❌ BT: chunk write failed at offset %1").arg(offset);
            co_return false;
        }
        // No pause follows the last part: at offset 1024 of 1200 bytes, 1536 is not below 1200.
        if (offset + chunkSize < bytes.size())
            co_await delay(chunkPause, m_clock);
    }
    co_return true;
}

QCoro::Task<bool> ThermalPrinterService::printTestPage(std::optional<PrinterDevice> saved,
                                                       EscPosLayoutSettings settings)
{
    try {
        const bool connected = co_await ensureConnected(saved);
        if (!connected)
            co_return false;

        co_return co_await writeChunked(EscPosBuilder::buildTestPage(settings, m_clock));
    } catch (const std::exception& error) {
        qDebug().noquote() << QStringLiteral("BT print error: ") + QString::fromUtf8(error.what());
        co_return false;
    }
}
