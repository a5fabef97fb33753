#pragma once
#include "core/platform/connectivity.h"

#include "core/async/completion.h"

#include <QNetworkInformation>

// The device's connections as Qt's network information reports them (NetworkManager on
// Linux). Without a backend that answers, the device counts as connected: the writes then wait
// for the server as they would online, rather than never trying it.
class NetworkConnectivity final : public Connectivity
{
    Q_OBJECT
public:
    explicit NetworkConnectivity(QObject* parent = nullptr);

    // Loads the system's backend (which brings in glib) and follows its reports. The host calls
    // it once its window has shown its first frame, which thus does not wait for it; checks made
    // before it wait for it, or for this to go.
    void start();

    QCoro::Task<QList<ConnectivityResult>> checkConnectivity() override;

    // What a report means: no connection when the system says disconnected, otherwise the
    // connection of the medium in use ("other" when it cannot tell).
    static QList<ConnectivityResult> resultsOf(QNetworkInformation::Reachability reachability,
                                               QNetworkInformation::TransportMedium medium);

private:
    QList<ConnectivityResult> current() const;

    bool m_started = false;
    // Done once started, or as this goes.
    Completion m_start;
    QNetworkInformation* m_information = nullptr;
};
