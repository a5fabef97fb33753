#pragma once
#include "core/platform/cloud_database_source.h"

#include <QString>
#include <functional>
#include <memory>

class CloudDatabase;
class Clock;
class RemoteStore;

// The database plugin with the local cloud: the client of the deployment's project, its cache one
// file per project in the data folder, over the link to the store of record it is given (the
// running local cloud's, which judges every call by the caller's rules) or, with none, over the
// embedded store in the data folder on a thread of its own. A deployment without the local cloud
// has no client here: the hosted store of record is not reachable from this host.
class EmbeddedCloudDatabase : public CloudDatabaseSource
{
    Q_OBJECT
public:
    EmbeddedCloudDatabase(QString dataFolder, QString projectId, bool useLocalCloud, Clock& clock,
                          QObject* parent = nullptr);
    ~EmbeddedCloudDatabase() override;

    std::shared_ptr<DatabaseEngine> database() override;
    // The link to the store of record to open the client over, instead of a store of its own.
    void useLink(std::function<std::shared_ptr<RemoteStore>()> link) { m_link = std::move(link); }

    // The application's data folder.
    static QString defaultDataFolder();

private:
    QString m_dataFolder;
    QString m_projectId;
    bool m_useLocalCloud;
    Clock& m_clock;
    std::function<std::shared_ptr<RemoteStore>()> m_link;
    std::shared_ptr<RemoteStore> m_store;
    std::shared_ptr<CloudDatabase> m_client;
};
