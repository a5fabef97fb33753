/*
 * Plays the machine's cloud network in memory, writing each call down as text. Opening and closing
 * change the state that state() returns and emit changed(), while joining and leaving are only
 * recorded.
 */
#pragma once
#include "core/platform/cloud_network.h"

#include <QStringList>
#include <stdexcept>

// This machine's cloud as a script: what was opened, closed and joined.
class FakeCloudNetwork final : public CloudNetwork
{
public:
    State shown;
    QStringList calls;
    QString openFailure;

    State state() const override { return shown; }
    void open(const QString& address) override
    {
        // Recorded before the failure check, so a refused open is listed too, though the state
        // stays as it was and nothing is emitted.
        calls << "open " + address;
        if (!openFailure.isEmpty())
            throw std::runtime_error(openFailure.toStdString());
        shown.open = true;
        shown.address = address;
        shown.pairingCode = address + ":53117/K7QW-M3XD-PLAC-Z2TH-V8EN-4RTY";
        shown.guestAddress = "http://" + address + ":40001";
        emit changed();
    }
    void close() override
    {
        calls << "close";
        // The address and the guest address keep their last values after closing.
        shown.open = false;
        shown.pairingCode.clear();
        emit changed();
    }
    QCoro::Task<> join(QString code) override
    {
        calls << "join " + code;
        // The one code that is refused; the error reaches whoever awaits the task.
        if (code == QLatin1String("wrong"))
            throw std::runtime_error("Refused to connect: its certificate is not the one the pairing code names.");
        co_return;
    }
    void leave() override { calls << "leave"; }
};
