/*
 * Opens the project's cloud client on the first request that succeeds and hands that same client
 * to later requests.
 */
#include "embedded_cloud_database.h"

#include "cloud_database.h"

#include <QDir>
#include <QStandardPaths>

EmbeddedCloudDatabase::EmbeddedCloudDatabase(QString dataFolder, QString projectId, Link link, Clock& clock,
                                             QObject* parent)
    : CloudDatabaseSource(parent),
      m_dataFolder(std::move(dataFolder)),
      m_projectId(std::move(projectId)),
      m_link(std::move(link)),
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
    // Without a link the caller gets a null pointer, not an exception.
    if (m_client || !m_link)
        return m_client;
    // m_client is assigned only once open returns, so a throw from the folder, the link or the
    // cache leaves it null and the next call tries all steps again.
    try {
        // mkpath also succeeds when the folder already exists.
        if (!QDir().mkpath(m_dataFolder))
            throw DatabaseError(DatabaseError::Kind::Unavailable, QStringLiteral("Cannot make the folder ") + m_dataFolder);
        m_client = CloudDatabase::open(CloudDatabase::cacheFilePath(m_dataFolder, m_projectId), m_link(), m_clock);
    } catch (const DatabaseError& error) {
        // The start shows the failure with its retry, which asks again.
        qWarning("☁️ Cloud database unavailable: %s", qPrintable(error.message()));
        throw;
    }
    return m_client;
}
