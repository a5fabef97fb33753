#pragma once
#include "core/platform/desktop_notifications.h"

#include <QDBusConnection>

// Desktop pop-ups through the freedesktop notification server (org.freedesktop.Notifications
// on the session bus). start() asks the server who it is, so a desktop without one fails the
// start. Bodies go out HTML-escaped: servers that read markup show the text as it was written.
class FreedesktopNotifications : public DesktopNotifications
{
    Q_OBJECT
public:
    explicit FreedesktopNotifications(QDBusConnection bus = QDBusConnection::sessionBus(), QObject* parent = nullptr);

    QCoro::Task<> start(Settings settings) override;
    QCoro::Task<> show(int id, QString title, QString body) override;

private:
    QDBusConnection m_bus;
    Settings m_settings;
};
