#pragma once
#include "core/platform/cloud_database_source.h"

#include <QString>
#include <functional>
#include <memory>

class CloudDatabase;
class DocumentStoreThread;
class Clock;

// The database plugin with the local cloud: the embedded store of record in the data folder, on a
// thread of its own, and the client of the deployment's project, its cache one file per project
// beside it. A deployment without the local cloud has no client here: the hosted store of record
// is not reachable from this host.
class EmbeddedCloudDatabase : public CloudDatabaseSource
{
    Q_OBJECT
public:
    EmbeddedCloudDatabase(QString dataFolder, QString projectId, bool useLocalCloud, Clock& clock,
                          QObject* parent = nullptr);
    ~EmbeddedCloudDatabase() override;

    std::shared_ptr<DatabaseEngine> database() override;
    // The store of record to open the client over, instead of one of its own.
    void useStore(std::function<std::shared_ptr<DocumentStoreThread>()> store) { m_sharedStore = std::move(store); }

    // The application's data folder.
    static QString defaultDataFolder();

private:
    QString m_dataFolder;
    QString m_projectId;
    bool m_useLocalCloud;
    Clock& m_clock;
    std::function<std::shared_ptr<DocumentStoreThread>()> m_sharedStore;
    std::shared_ptr<DocumentStoreThread> m_store;
    std::shared_ptr<CloudDatabase> m_client;
};
