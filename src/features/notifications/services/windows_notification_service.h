#pragma once
#include "core/data/db/snapshot_stream.h"

#include <QCoroTask>
#include <QSet>
#include <QString>
#include <memory>

class AppDatabase;
class DesktopNotifications;
class KeyValueStore;

// Shows each new unread notification of the signed-in user as a desktop pop-up, once per
// notification and device: the newest unread one is polled every 5 seconds, and a once-flag
// ("windows_notification_shown_<user>_<id>") in the device's key-value store keeps it from
// showing again after a restart or a new sign-in. A notification is claimed in memory before
// the first wait, so overlapping polls show it once. Nothing of this runs during a demo.
class WindowsNotificationService
{
public:
    static constexpr auto appName = "Quelmo Direvoridav";
    static constexpr auto desktopEntry = "quelmohotels";

    // `notifications` may be null (no desktop pop-ups on this platform): start() then fails.
    WindowsNotificationService(const AppDatabase& database, KeyValueStore& device, DesktopNotifications* notifications);
    ~WindowsNotificationService();

    // The start step "WindowsNotification": throws when the pop-ups cannot be started.
    QCoro::Task<> init();
    void startListening(const QString& userId);
    void stopListening();

    bool isInitialized() const { return m_initialized; }
    // The toast id of a notification: the same for the same id.
    static int toastId(const QString& notificationId);

private:
    QCoro::Task<> showOnce(QString body, QString notificationId, QString title, QString userId);

    const AppDatabase& m_database;
    KeyValueStore& m_device;
    DesktopNotifications* m_notifications;
    bool m_initialized = false;
    StreamSubscription m_listener;
    QSet<QString> m_shownKeys;
    // Gone with the service: a pop-up still on its way then does nothing more.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
