/*
 * Listens for a user's newest unread notification and shows it as a desktop pop-up. init() must
 * succeed before startListening() does anything; after that each snapshot hands its document to
 * showOnce(), which checks the claims in memory, then the flag in the device store, and only then
 * shows it. These coroutines are not waited for and can outlive the service, so they hold a weak
 * reference to m_alive and test it after a wait before touching members. The demo state is checked
 * at several points because it can change while a listener runs.
 */
#include "features/notifications/services/windows_notification_service.h"

#include "core/async/unobserved.h"
#include "core/data/app_database.h"
#include "core/data/safe_snapshots.h"
#include "core/platform/desktop_notifications.h"
#include "core/platform/key_value_store.h"
#include "core/utils/error_text.h"
#include "core/utils/string_hash.h"

#include <QDebug>
#include <stdexcept>

WindowsNotificationService::WindowsNotificationService(const AppDatabase& database, KeyValueStore& device,
                                                       DesktopNotifications* notifications)
    : m_database(database), m_device(device), m_notifications(notifications)
{
}

WindowsNotificationService::~WindowsNotificationService()
{
    *m_alive = false;
    // Stops further snapshots. Pop-ups already under way are stopped differently: m_alive is
    // released with the members, and their weak references then expire.
    m_listener.cancel();
}

int WindowsNotificationService::toastId(const QString& notificationId)
{
    return int(stringHash30(notificationId));
}

QCoro::Task<> WindowsNotificationService::init()
{
    // Returns without setting m_initialized, so a later call outside the demo still does the real
    // start.
    if (m_database.isDemo()) {
        qDebug().noquote() << QStringLiteral("Windows notifications paused in the local demo");
        co_return;
    }
    if (m_initialized)
        co_return;
    if (!m_notifications)
        throw std::runtime_error("No desktop notifications on this system");
    DesktopNotifications::Settings settings{QString::fromLatin1(appName), QString::fromLatin1(desktopEntry)};
    co_await m_notifications->start(std::move(settings));
    // Set only once start() has finished. If it throws, the flag stays false, startListening()
    // declines and init() can be tried again.
    m_initialized = true;
    qDebug().noquote() << QStringLiteral("✅ Windows local notifications initialized");
}

void WindowsNotificationService::startListening(const QString& userId)
{
    if (m_database.isDemo()) {
        // A listener from before the demo is ended here, not merely left without a successor.
        stopListening();
        return;
    }
    if (!m_initialized) {
        qDebug().noquote() << QStringLiteral("⚠️ WindowsNotificationService not initialized");
        return;
    }
    // At most one listener is kept, so calling this for another user replaces the former one.
    m_listener.cancel();
    const Query query = m_database.database()
                            .collection(QStringLiteral("users/%1/notifications").arg(userId))
                            .where(FieldPath(QStringLiteral("read")), FilterOperator::IsEqualTo, false)
                            .orderBy(FieldPath(QStringLiteral("createdAt")), true)
                            .limit(1);
    m_listener = safeSnapshots(m_database, query)
                     .listen(
                         nullptr,
                         [this, userId, alive = std::weak_ptr<bool>(m_alive)](const QuerySnapshot& snapshot) {
                             // The weak reference must be tested first: reading m_database goes
                             // through this, which is no longer valid once the service is gone.
                             if (alive.expired() || m_database.isDemo())
                                 return;
                             for (const DocumentSnapshot& document : snapshot.docs()) {
                                 const std::optional<QVariantMap> data = document.data();
                                 if (!data)
                                     continue;
                                 const QString title = data->value(QStringLiteral("title")).toString();
                                 // Started without waiting, so the calls for successive snapshots
                                 // may overlap; showOnce() sorts out repeats itself.
                                 startUnobserved(showOnce(data->value(QStringLiteral("body")).toString(), document.id(),
                                                          title.isEmpty() ? QStringLiteral("Notification") : title,
                                                          userId));
                             }
                         },
                         [](const std::exception_ptr& error) {
                             qDebug().noquote() << QStringLiteral("❌ Windows notification listener error: ") +
                                                       errorText(error);
                         });
    qDebug().noquote() << QStringLiteral("🔔 Windows notification listener started for ") + userId;
}

void WindowsNotificationService::stopListening()
{
    m_listener.cancel();
    m_listener = {};
    qDebug().noquote() << QStringLiteral("🔕 Windows notification listener stopped");
}

QCoro::Task<> WindowsNotificationService::showOnce(QString body, QString notificationId, QString title, QString userId)
{
    // Both ids are part of the key, so two users of one device do not hide each other's pop-ups.
    // User "u1" and notification "n7" give "windows_notification_shown_u1_n7".
    const QString key = QStringLiteral("windows_notification_shown_%1_%2").arg(userId, notificationId);
    if (m_database.isDemo() || m_shownKeys.contains(key))
        co_return;
    // Claimed before the first wait: a poll that overlaps this one finds it taken.
    m_shownKeys.insert(key);
    const std::weak_ptr<bool> alive = m_alive;
    // Without a usable store, the claim in memory alone keeps it to once in this process.
    try {
        co_await m_device.open();
        // The service may have gone or a demo begun while the store was opening, so both are
        // checked again before m_device is used.
        if (alive.expired() || m_database.isDemo())
            co_return;
        // Shown in an earlier run. The claim in memory stays, so later snapshots with this
        // notification end at the first check without asking the store.
        if (m_device.boolean(key).value_or(false))
            co_return;
        // Recorded before the pop-up appears. This keeps it to at most once: one that then fails
        // to show is not tried again.
        co_await m_device.setBoolean(key, true);
    } catch (...) {
    }
    // Covers the wait for setBoolean() as well as an exception from the store, both of which lead
    // here.
    if (alive.expired())
        co_return;
    try {
        // m_notifications cannot be null here: showOnce() is started only by the listener, which
        // needs m_initialized, and init() throws on null before setting that.
        co_await m_notifications->show(toastId(notificationId), title, body);
        qDebug().noquote() << QStringLiteral("🔔 Windows toast shown: ") + title;
    } catch (...) {
        qDebug().noquote() << QStringLiteral("❌ Failed to show Windows notification: ") +
                                  errorText(std::current_exception());
    }
}
