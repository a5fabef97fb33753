#include "embedded_cloud_database.h"

#include "cloud_database.h"

#include "store/document_store_thread.h"

#include <QDir>
#include <QStandardPaths>

EmbeddedCloudDatabase::EmbeddedCloudDatabase(QString dataFolder, QString projectId, bool useLocalCloud, Clock& clock,
                                             QObject* parent)
    : CloudDatabaseSource(parent),
      m_dataFolder(std::move(dataFolder)),
      m_projectId(std::move(projectId)),
      m_useLocalCloud(useLocalCloud),
      m_clock(clock)
{
}

EmbeddedCloudDatabase::~EmbeddedCloudDatabase() = default;

QString EmbeddedCloudDatabase::defaultDataFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

std::shared_ptr<DatabaseEngine> EmbeddedCloudDatabase::database()
{
    if (m_client || !m_useLocalCloud)
        return m_client;
    try {
        const QDir folder(m_dataFolder);
        if (!folder.mkpath(QStringLiteral("local_cloud")))
            throw DatabaseError(DatabaseError::Kind::Unavailable,
                                QStringLiteral("Cannot make the folder ") + folder.filePath(QStringLiteral("local_cloud")));
        m_store = m_link ? m_link()
                         : std::make_shared<DocumentStoreThread>(
                               folder.filePath(QStringLiteral("local_cloud/store.sqlite")), m_clock);
        m_client = CloudDatabase::open(CloudDatabase::cacheFilePath(m_dataFolder, m_projectId), m_store, m_clock);
    } catch (const DatabaseError& error) {
        // The start shows the failure with its retry, which asks again.
        m_store.reset();
        qWarning("☁️ Cloud database unavailable: %s", qPrintable(error.message()));
        throw;
    }
    return m_client;
}
