#pragma once
#include "core/providers/provider_base.h"
#include "core/widgets/screen_model.h"
#include "core/widgets/snack_bar_host.h"
#include "features/super_admin/models/admin_user.h"

#include <QVariantList>

class AdminDashboardDateRangeProvider;
class AdminDashboardUsersProvider;
class AdminFirestoreService;
class Clock;
class IsSuperAdminProvider;

// "/super-admin": three figures for all time or a period of registration, the five newest
// store accounts, and below 600 px the newest notifications sent. The period is kept for the
// run, and so are the figures and accounts read for all time (shown at once on the next visit);
// the figures' status is the page's, the newest accounts' their own.
class SuperAdminDashboardScreenModel : public ScreenModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(SnackBarHost* snackBar READ snackBar CONSTANT)
    Q_PROPERTY(bool isSuperAdmin READ isSuperAdmin NOTIFY changed)
    Q_PROPERTY(QString storeSide READ storeSide CONSTANT)
    Q_PROPERTY(QString selectedChip READ selectedChip NOTIFY changed)
    Q_PROPERTY(bool hasPeriod READ hasPeriod NOTIFY changed)
    Q_PROPERTY(QString rangeText READ rangeText NOTIFY changed)
    Q_PROPERTY(QDate periodStart READ periodStart NOTIFY changed)
    Q_PROPERTY(QDate periodEnd READ periodEnd NOTIFY changed)
    Q_PROPERTY(QDate today READ today NOTIFY changed)
    Q_PROPERTY(QVariantList cards READ cards NOTIFY changed)
    Q_PROPERTY(ScreenModel::Status recentStatus READ recentStatus NOTIFY changed)
    Q_PROPERTY(QString recentError READ recentError NOTIFY changed)
    Q_PROPERTY(QVariantList recentUsers READ recentUsers NOTIFY changed)
    Q_PROPERTY(bool notificationsLoading READ notificationsLoading NOTIFY changed)
    Q_PROPERTY(QVariantList notifications READ notifications NOTIFY changed)
    Q_PROPERTY(bool recalculating READ recalculating NOTIFY changed)
public:
    explicit SuperAdminDashboardScreenModel(QObject* parent = nullptr);
    explicit SuperAdminDashboardScreenModel(const ServiceSet& services, QObject* parent = nullptr);
    ~SuperAdminDashboardScreenModel() override;

    struct Preset
    {
        QString label;
        DayRange range;
    };
    // "Today", "Week" (from this week's Monday) and "Month", each to today.
    static QList<Preset> presets(const QDate& today);
    // The three cards' labels.
    static QStringList cardLabels(bool hasPeriod);
    Q_INVOKABLE static int gridColumns(qreal width) { return width >= 900 ? 6 : width >= 600 ? 3 : 2; }
    Q_INVOKABLE static qreal gridRatio(qreal width) { return width >= 900 ? 1.3 : width >= 600 ? 1.6 : 2.0; }

    bool isSuperAdmin() const;
    // Where the refusal leads: the store side, where the route table decides the landing.
    static QString storeSide();
    QString selectedChip() const;
    bool hasPeriod() const { return period().has_value(); }
    QString rangeText() const;
    QDate periodStart() const { return period() ? period()->start : QDate(); }
    QDate periodEnd() const { return period() ? period()->end : QDate(); }
    QDate today() const;
    // Each "value", "label", "icon" and "colour"; empty until the figures are in.
    QVariantList cards() const;
    Status recentStatus() const { return m_recentStatus; }
    QString recentError() const { return m_recentError; }
    // Each "id", "initial", "shopName", "email" and "lastActive".
    QVariantList recentUsers() const;
    bool notificationsLoading() const { return m_notificationsLoading; }
    // Each "title", "type" (upper case), "icon" and "colour".
    QVariantList notifications() const { return m_notifications; }
    bool recalculating() const { return m_recalculating; }

    // "All Time", "Today", "Week" or "Month".
    Q_INVOKABLE void choose(const QString& chip);
    Q_INVOKABLE void chooseRange(const QDate& start, const QDate& end);
    Q_INVOKABLE void refresh();
    Q_INVOKABLE bool recalculate();
    Q_INVOKABLE void loadNotifications();

    SnackBarHost* snackBar() { return &m_snackBar; }

signals:
    void changed();

protected:
    void attach(const ServiceSet* services) override;

private:
    SnackBarHost m_snackBar;
    std::optional<DayRange> period() const;
    void setPeriod(std::optional<DayRange> range);
    // Watches the providers of the period chosen, and shows what they hold.
    void follow();
    void show();

    const AdminFirestoreService* m_service = nullptr;
    const Clock* m_clock = nullptr;
    AdminDashboardDateRangeProvider* m_range = nullptr;
    ProviderHandle<IsSuperAdminProvider> m_gate;
    ProviderScope* m_scope = nullptr;
    ProviderBase* m_allStats = nullptr;
    ProviderBase* m_allRecent = nullptr;
    ProviderHandle<AdminDashboardUsersProvider> m_inRange;
    QList<QMetaObject::Connection> m_followed;
    std::optional<AdminStats> m_stats;
    QList<AdminUser> m_recent;
    Status m_recentStatus = Status::Loading;
    QString m_recentError;
    bool m_notificationsLoading = false;
    QVariantList m_notifications;
    bool m_recalculating = false;
};
