/*
 * Records desktop notifications on a session bus: start() runs a dbus-daemon and keeps the address
 * it prints, and the server stores each Notify() call it receives.
 */
#include "support/private_session_bus.h"

bool RecordingNotificationServer::serveOn(QDBusConnection bus)
{
    // The object is exported before the name is claimed, so whoever finds the name also finds the
    // object.
    return bus.registerObject(objectPath, this, QDBusConnection::ExportAllSlots) && bus.registerService(serviceName);
}

uint RecordingNotificationServer::Notify(const QString& app, uint, const QString&, const QString& summary,
                                         const QString& body, const QStringList&, const QVariantMap& hints, int)
{
    popups.append({app, summary, body, hints});
    // The count after appending serves as the id, so ids start at 1.
    return uint(popups.size());
}

QString RecordingNotificationServer::GetServerInformation(QString& vendor, QString& version, QString& specVersion)
{
    vendor = QStringLiteral("test");
    version = QStringLiteral("1");
    specVersion = QStringLiteral("1.2");
    return QStringLiteral("recording");
}

PrivateSessionBus::~PrivateSessionBus()
{
    m_daemon.terminate();
    m_daemon.waitForFinished();
}

bool PrivateSessionBus::start()
{
    // --nofork keeps the daemon as this child process, so the destructor's terminate() reaches it.
    m_daemon.start(QStringLiteral("dbus-daemon"), {"--session", "--nofork", "--print-address"});
    if (!m_daemon.waitForStarted() || !m_daemon.waitForReadyRead())
        return false;
    m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
    return !m_address.isEmpty();
}
