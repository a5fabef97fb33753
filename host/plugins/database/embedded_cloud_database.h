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
// local cloud's, which judges every call by the caller's rules). The client never opens a store
// of record's file itself. A deployment without the local cloud has no link and so no client
// here: the hosted store of record is not reachable from this host.
class EmbeddedCloudDatabase : public CloudDatabaseSource
{
    Q_OBJECT
public:
    // Made at each attempt to open the client until one gives a link; throws a DatabaseError
    // naming why the store of record cannot be reached (the start shows it with its retry).
    using Link = std::function<std::shared_ptr<RemoteStore>()>;

    EmbeddedCloudDatabase(QString dataFolder, QString projectId, Link link, Clock& clock, QObject* parent = nullptr);
    ~EmbeddedCloudDatabase() override;

    std::shared_ptr<DatabaseEngine> database() override;

    // The application's data folder.
    static QString defaultDataFolder();

private:
    QString m_dataFolder;
    QString m_projectId;
    Link m_link;
    Clock& m_clock;
    std::shared_ptr<CloudDatabase> m_client;
};
