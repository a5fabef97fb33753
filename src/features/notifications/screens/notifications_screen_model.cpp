/*
 * Turns the user's notification stream into the tiles a page shows, and handles opening, deleting
 * and marking all as read. The stream provider holds the truth and showList() rebuilds the whole
 * tile list from it on each change, so open() leaves its tile alone and lets the new read state
 * arrive that way. remove() is the exception: it edits the tiles ahead of the database and falls
 * back on showList() when the delete fails. Both models need attach() with a service set before
 * their service and scope pointers can be used.
 */
#include "features/notifications/screens/notifications_screen_model.h"

#include "core/async/unobserved.h"
#include "core/modules/service_set.h"
#include "core/providers/provider_scope.h"
#include "core/utils/clock.h"
#include "core/utils/formatters.h"
#include "features/notifications/services/notification_firestore_service.h"

NotificationsScreenModel::NotificationsScreenModel(QObject* parent) : ScreenModel(parent)
{
    connect(this, &ScreenModel::message, &m_snackBar, &SnackBarHost::showMessage);
}

NotificationsScreenModel::NotificationsScreenModel(const ServiceSet& services, QObject* parent)
    : NotificationsScreenModel(parent)
{
    attachTo(&services);
}

NotificationsScreenModel::~NotificationsScreenModel() = default;

NotificationTile NotificationsScreenModel::tileOf(const NotificationModel& notification, const Timestamp& now)
{
    return {notification.id,
            notification.title,
            notification.body,
            enumName(notification.type),
            notification.read,
            Formatters::relativeTime(notification.createdAt, now),
            Formatters::localPattern(notification.createdAt, QStringLiteral("dd MMM yyyy, hh:mm AP"))};
}

void NotificationsScreenModel::attach(const ServiceSet* services)
{
    if (!services)
        return;
    m_service = &services->get<const NotificationFirestoreService>();
    m_clock = &services->get<Clock>();
    m_scope = &services->get<ProviderScope>();
    m_list = m_scope->watch<NotificationsStreamProvider>();
    // The signal only reports later changes, so the direct call below shows whatever the provider
    // holds already.
    connect(m_list.get(), &ProviderBase::changed, this, &NotificationsScreenModel::showList);
    showList();
}

void NotificationsScreenModel::showList()
{
    // While this returns false the tiles keep their former records; only the status side is
    // handled by the call.
    if (!showProviderState(*m_list, QStringLiteral("Error: ") + m_list->errorText()))
        return;
    QList<NotificationTile> tiles;
    // Read once, so that the ages of all tiles are measured from the same moment.
    const Timestamp now = m_clock->now();
    for (const NotificationModel& notification : m_list->value())
        tiles.append(tileOf(notification, now));
    m_tiles.setRecords(tiles);
    setStatus(tiles.isEmpty() ? Status::Empty : Status::Ready);
}

QVariant NotificationsScreenModel::open(const QString& id)
{
    for (const NotificationTile& tile : m_tiles.records()) {
        if (tile.id != id)
            continue;
        // Skips the write for a tile already read. The result need not be watched because
        // markAsRead() catches its own failures. The returned tile still says read == false, since
        // it is the copy from before the write.
        if (!tile.read)
            startUnobserved(m_service->markAsRead(m_scope->userId(), id));
        return QVariant::fromValue(tile);
    }
    return {};
}

void NotificationsScreenModel::remove(const QString& id)
{
    // Edits a copy of the shown records, so the tile goes at once while the provider's list stays
    // as it was. That untouched list is what showList() restores from if the delete fails.
    QList<NotificationTile> kept = m_tiles.records();
    kept.removeIf([&id](const NotificationTile& tile) { return tile.id == id; });
    m_tiles.setRecords(kept);
    if (kept.isEmpty())
        setStatus(Status::Empty);
    run(m_service->deleteNotification(m_scope->userId(), id), [] {}, [this](const QString&) {
        showList();
        say(QStringLiteral("Failed to delete notification"), SnackBarTone::error);
    });
}

MarkAllReadModel::MarkAllReadModel(QObject* parent) : ScreenModel(parent) {}

MarkAllReadModel::MarkAllReadModel(const ServiceSet& services, QObject* parent) : MarkAllReadModel(parent)
{
    attachTo(&services);
}

void MarkAllReadModel::attach(const ServiceSet* services)
{
    if (!services)
        return;
    m_service = &services->get<const NotificationFirestoreService>();
    m_scope = &services->get<ProviderScope>();
    connect(m_scope, &ProviderScope::keysChanged, this, &MarkAllReadModel::signedInChanged);
    setStatus(Status::Ready);
    // Until m_scope is set signedIn() answers false, so bindings that read it earlier must be told
    // to read it again.
    emit signedInChanged();
}

bool MarkAllReadModel::signedIn() const
{
    return m_scope && !m_scope->userId().isEmpty();
}

void MarkAllReadModel::markAllRead()
{
    if (!signedIn())
        return;
    // markAllAsRead() prints and swallows its failures, which is why both handlers are empty.
    run(QStringLiteral("markAllRead"), [this] { return m_service->markAllAsRead(m_scope->userId()); }, [] {},
        [](const QString&) {});
}
