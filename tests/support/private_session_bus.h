#pragma once
#include <QDBusConnection>
#include <QObject>
#include <QProcess>
#include <QVariantMap>

// A notification server that keeps every pop-up it is asked for.
class RecordingNotificationServer : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    static constexpr auto serviceName = "org.freedesktop.Notifications";
    static constexpr auto objectPath = "/org/freedesktop/Notifications";

    struct Popup
    {
        QString app;
        QString summary;
        QString body;
        QVariantMap hints;
    };
    QList<Popup> popups;

    // Serves on `bus` under the freedesktop name; false when the bus refuses it.
    bool serveOn(QDBusConnection bus);

public slots:
    uint Notify(const QString& app, uint replaces, const QString& icon, const QString& summary, const QString& body,
                const QStringList& actions, const QVariantMap& hints, int timeout);
    QString GetServerInformation(QString& vendor, QString& version, QString& specVersion);
};

// A session bus of the test's own (dbus-daemon), so that no desktop's server answers on it.
class PrivateSessionBus
{
public:
    ~PrivateSessionBus();

    bool start();
    // A connection of that name to the bus (the same one again for the same name).
    QDBusConnection connection(const QString& name) const { return QDBusConnection::connectToBus(m_address, name); }

private:
    QProcess m_daemon;
    QString m_address;
};
