#pragma once
#include "core/providers/provider.h"
#include "core/providers/record_list_model.h"
#include "core/widgets/screen_model.h"
#include "core/widgets/snack_bar_host.h"
#include "features/notifications/providers/notification_providers.h"

#include <QtQml/qqmlregistration.h>

class Clock;
class NotificationFirestoreService;
class ProviderScope;

// One tile of the list: the notification as the page shows it.
struct NotificationTile
{
    Q_GADGET
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString body MEMBER body)
    Q_PROPERTY(QString kind MEMBER kind)
    Q_PROPERTY(bool read MEMBER read)
    Q_PROPERTY(QString age MEMBER age)
    Q_PROPERTY(QString created MEMBER created)
public:
    QString id;
    QString title;
    QString body;
    QString kind;      // the NotificationType name, which picks the icon and colour
    bool read = false;
    QString age;       // "Just now", "5m ago", … "Dec 9"
    QString created;   // "09 Dec 2026, 03:50 PM"

    friend bool operator==(const NotificationTile&, const NotificationTile&) = default;
};

// "/notifications": the signed-in user's 50 newest, newest first, live. A tap marks an unread
// one read (not waited for) and opens its detail; a swipe removes the tile and deletes the
// notification without asking, and a failed delete puts the tile back with a message. A failed list shows "Error: " and the error.
class NotificationsScreenModel : public ScreenModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(RecordListModel* notifications READ notifications CONSTANT)
    Q_PROPERTY(SnackBarHost* snackBar READ snackBar CONSTANT)
public:
    explicit NotificationsScreenModel(QObject* parent = nullptr);
    explicit NotificationsScreenModel(const ServiceSet& services, QObject* parent = nullptr);
    ~NotificationsScreenModel() override;

    RecordListModel* notifications() { return &m_tiles; }
    SnackBarHost* snackBar() { return &m_snackBar; }
    const QList<NotificationTile>& tiles() const { return m_tiles.records(); }

    // The tile with the id, marked read when it was not (the notification is opened).
    Q_INVOKABLE QVariant open(const QString& id);
    Q_INVOKABLE void remove(const QString& id);

    static NotificationTile tileOf(const NotificationModel& notification, const Timestamp& now);

protected:
    void attach(const ServiceSet* services) override;

private:
    void showList();

    const NotificationFirestoreService* m_service = nullptr;
    const Clock* m_clock = nullptr;
    ProviderScope* m_scope = nullptr;
    ProviderHandle<NotificationsStreamProvider> m_list;
    RecordList<NotificationTile> m_tiles;
    SnackBarHost m_snackBar;
};

// The header's "Mark all read": shown while somebody is signed in, always enabled.
class MarkAllReadModel : public ScreenModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool signedIn READ signedIn NOTIFY signedInChanged)
public:
    explicit MarkAllReadModel(QObject* parent = nullptr);
    explicit MarkAllReadModel(const ServiceSet& services, QObject* parent = nullptr);

    bool signedIn() const;
    Q_INVOKABLE void markAllRead();

signals:
    void signedInChanged();

protected:
    void attach(const ServiceSet* services) override;

private:
    const NotificationFirestoreService* m_service = nullptr;
    ProviderScope* m_scope = nullptr;
};
