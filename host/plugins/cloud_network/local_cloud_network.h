#pragma once
#include "core/platform/cloud_network.h"
#include "joined_cloud.h"

#include <optional>

class LocalCloud;

// The host's CloudNetwork: opens and closes the local cloud this program runs, and joins
// another machine's cloud through its pairing code (kept in the data folder, used from the next
// start). A joined program runs no cloud of its own, so it can only leave.
class LocalCloudNetwork final : public CloudNetwork
{
    Q_OBJECT
public:
    LocalCloudNetwork(LocalCloud* cloud, std::optional<JoinedCloud> joined, QString dataFolder,
                      QObject* parent = nullptr);

    State state() const override;
    void open(const QString& address) override;
    void close() override;
    QCoro::Task<> join(QString code) override;
    void leave() override;

    // This machine's addresses another machine can reach: IPv4 first, no loopback or
    // link-local ones.
    static QStringList networkAddresses();

private:
    LocalCloud* m_cloud;
    std::optional<JoinedCloud> m_joined;
    QString m_dataFolder;
};
