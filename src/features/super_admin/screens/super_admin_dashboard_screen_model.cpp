/*
 * Feeds the dashboard from one of two sources: a provider of the users registered in the chosen
 * period, or two kept providers with the all-time figures and the newest accounts. attach() takes
 * the services and watches the super-admin gate. A gate change or a newly set period goes through
 * follow(), which rewires the provider connections; with the gate open it ends in show(), which
 * rebuilds the figures, the recent list and both statuses from what the providers hold.
 * Recalculating and loading notifications are separate runs against the service. The service
 * pointers are null until attach() has run, so the methods check them first.
 */
#include "features/super_admin/screens/super_admin_dashboard_screen_model.h"

#include "core/modules/service_set.h"
#include "core/providers/provider_scope.h"
#include "core/utils/clock.h"
#include "domain/permissions/permission_modules.h"
#include "features/super_admin/providers/admin_providers.h"
#include "features/super_admin/providers/monitoring_providers.h"
#include "features/super_admin/services/admin_firestore_service.h"

#include <QLocale>

SuperAdminDashboardScreenModel::SuperAdminDashboardScreenModel(QObject* parent) : ScreenModel(parent)
{
    // The other constructor delegates to this one, so the snack bar is connected before attachTo()
    // can start anything that raises a message.
    connect(this, &ScreenModel::message, &m_snackBar, &SnackBarHost::showMessage);
}

SuperAdminDashboardScreenModel::SuperAdminDashboardScreenModel(const ServiceSet& services, QObject* parent)
    : SuperAdminDashboardScreenModel(parent)
{
    attachTo(&services);
}

// Defaulted here because the handles' provider types are complete here, while the header only
// forward-declares them.
SuperAdminDashboardScreenModel::~SuperAdminDashboardScreenModel() = default;

void SuperAdminDashboardScreenModel::attach(const ServiceSet* services)
{
    if (!services)
        return;
    m_service = &services->get<const AdminFirestoreService>();
    m_clock = &services->get<Clock>();
    ProviderScope& scope = services->get<ProviderScope>();
    m_scope = &scope;
    m_range = &scope.kept<AdminDashboardDateRangeProvider>();
    m_gate = scope.watch<IsSuperAdminProvider>();
    connect(m_gate.get(), &ProviderBase::changed, this, [this] { follow(); });
    // The signal reports later changes only; a gate that already has its answer would otherwise
    // leave the page without data.
    follow();
}

void SuperAdminDashboardScreenModel::follow()
{
    // Old connections go first. Otherwise a provider left behind by a change of period would still
    // call show(), and each pass over the kept all-time providers would add another connection and
    // another rebuild per change.
    for (const QMetaObject::Connection& connection : std::as_const(m_followed))
        disconnect(connection);
    m_followed.clear();
    // show() chooses its branch by this handle: left empty, it takes the all-time one, so a handle
    // from an earlier period must not survive.
    m_inRange = {};
    // With the gate closed no data provider is followed; changed still goes out so that bindings
    // read isSuperAdmin again.
    if (!m_scope || !isSuperAdmin()) {
        emit changed();
        return;
    }
    const auto watched = [this](ProviderBase* provider) {
        // Each connection is recorded here, as the next follow() can cut only what is in the list.
        m_followed.append(connect(provider, &ProviderBase::changed, this, &SuperAdminDashboardScreenModel::show));
    };
    if (const std::optional<DayRange> range = period()) {
        m_inRange = m_scope->watch<AdminDashboardUsersProvider>(AdminDashboardUsersProvider::keyOf(*range));
        watched(m_inRange.get());
    } else {
        // Kept for the run: the next visit shows them at once.
        m_allStats = &m_scope->kept<AdminStatsProvider>();
        m_allRecent = &m_scope->kept<RecentUsersProvider>();
        watched(m_allStats);
        watched(m_allRecent);
    }
    // A provider may already hold its value and have nothing more to announce, so its present
    // state is shown at once.
    show();
}

void SuperAdminDashboardScreenModel::show()
{
    // Takes the first five in the provider's order: of 12 users the first 5, of 3 users all 3, as
    // mid() stops at the end of the list. No users at all gives the list its Empty status.
    const auto recentOf = [this](const QList<AdminUser>& users) {
        m_recent = users.mid(0, 5);
        m_recentStatus = m_recent.isEmpty() ? Status::Empty : Status::Ready;
        m_recentError.clear();
    };
    const auto failed = [](const ProviderBase* provider) { return QStringLiteral("Error: ") + provider->errorText(); };
    // Everything is reset before the providers are read, so a source that is still loading or has
    // failed cannot leave figures of the previous selection on show.
    m_stats.reset();
    m_recent.clear();
    m_recentStatus = Status::Loading;
    m_recentError.clear();
    if (m_inRange) {
        const Status status = providerStatus(m_inRange.get());
        if (status == Status::Ready) {
            // The dereference needs a period. m_inRange is set only where follow() found one, so
            // each change of period must be followed by follow(), as setPeriod() does.
            const DayRange range = *period();
            m_stats = AdminStats::fromUsersInRange(m_inRange->value(), range.start, range.end);
            // In a period one user list gives both the figures and the recent accounts, so they
            // load and fail together. A period without registrations leaves the page Ready and
            // turns only the recent list Empty.
            recentOf(m_inRange->value());
            setStatus(Status::Ready);
        } else if (status == Status::Failed) {
            setStatus(Status::Failed, failed(m_inRange.get()));
            m_recentStatus = Status::Failed;
            m_recentError = failed(m_inRange.get());
        } else {
            setStatus(Status::Loading);
        }
    } else if (m_allStats && m_allRecent && isSuperAdmin()) {
        // The members are plain ProviderBase pointers; the casts hold because follow() is the one
        // place that fills them, with exactly these two types.
        const auto* stats = static_cast<AdminStatsProvider*>(m_allStats);
        const auto* recent = static_cast<RecentUsersProvider*>(m_allRecent);
        const Status statsStatus = providerStatus(stats);
        if (statsStatus == Status::Ready)
            m_stats = stats->value();
        if (statsStatus == Status::Failed)
            setStatus(Status::Failed, failed(stats));
        else
            setStatus(statsStatus);
        // Judged apart from the figures: if this read fails while they are ready, the page stays
        // up and just the list carries the error. A state neither ready nor failed keeps the
        // Loading set above.
        const Status recentStatus = providerStatus(recent);
        if (recentStatus == Status::Ready) {
            recentOf(recent->value());
        } else if (recentStatus == Status::Failed) {
            m_recentStatus = Status::Failed;
            m_recentError = failed(recent);
        }
    }
    emit changed();
}

QList<SuperAdminDashboardScreenModel::Preset> SuperAdminDashboardScreenModel::presets(const QDate& today)
{
    // dayOfWeek() runs from 1 for Monday to 7 for Sunday, so on a Wednesday 1 - 3 goes back two
    // days, on a Sunday 1 - 7 goes back six, and on a Monday the week starts today.
    return {{QStringLiteral("Today"), {today, today}},
            {QStringLiteral("Week"), {today.addDays(1 - today.dayOfWeek()), today}},
            {QStringLiteral("Month"), {QDate(today.year(), today.month(), 1), today}}};
}

QStringList SuperAdminDashboardScreenModel::cardLabels(bool hasPeriod)
{
    if (hasPeriod)
        return {QStringLiteral("Total Users"), QStringLiteral("Active in Range"), QStringLiteral("New in Range")};
    return {QStringLiteral("Total Users"), QStringLiteral("Active Today"), QStringLiteral("New This Week")};
}

QString SuperAdminDashboardScreenModel::storeSide()
{
    return PermissionModules::billing;
}

bool SuperAdminDashboardScreenModel::isSuperAdmin() const
{
    return m_gate && m_gate->value();
}

QDate SuperAdminDashboardScreenModel::today() const
{
    // The system clock serves only until attach() has supplied the shared one.
    return (m_clock ? m_clock->nowDateTime() : QDateTime::currentDateTime()).date();
}

std::optional<DayRange> SuperAdminDashboardScreenModel::period() const
{
    return m_range ? m_range->value() : std::nullopt;
}

QString SuperAdminDashboardScreenModel::selectedChip() const
{
    const std::optional<DayRange> range = period();
    if (!range)
        return QStringLiteral("All Time");
    // The chip is worked out from the dates, not remembered, and the first match wins: on a Monday
    // "Today" and "Week" are the same range, and "Today" is the one marked. A range that equals no
    // preset marks no chip.
    for (const Preset& preset : presets(today())) {
        if (preset.range == *range)
            return preset.label;
    }
    return {};
}

QString SuperAdminDashboardScreenModel::rangeText() const
{
    const std::optional<DayRange> range = period();
    if (!range)
        return {};
    // The default locale supplies the month names.
    const QLocale locale;
    const QString format = QStringLiteral("d MMM yyyy");
    return locale.toString(range->start, format) + QStringLiteral(" - ") + locale.toString(range->end, format);
}

void SuperAdminDashboardScreenModel::choose(const QString& chip)
{
    if (chip == QLatin1String("All Time")) {
        setPeriod(std::nullopt);
        return;
    }
    // The dates are fixed at the moment of choosing, and a label that matches no preset leaves the
    // period as it was.
    for (const Preset& preset : presets(today())) {
        if (preset.label == chip)
            setPeriod(preset.range);
    }
}

void SuperAdminDashboardScreenModel::chooseRange(const QDate& start, const QDate& end)
{
    // The dates may come in either order, 9 March and 3 March giving 3 to 9 March; if one is
    // invalid the call changes nothing.
    if (start.isValid() && end.isValid())
        setPeriod(DayRange{std::min(start, end), std::max(start, end)});
}

void SuperAdminDashboardScreenModel::setPeriod(std::optional<DayRange> range)
{
    if (!m_range)
        return;
    // Must come before follow(), which reads the period back to decide which providers to watch.
    m_range->set(range);
    follow();
}

void SuperAdminDashboardScreenModel::refresh()
{
    if (!isSuperAdmin())
        return;
    // Refreshes the source on show only; while a period is chosen, the all-time providers are left
    // as they are.
    if (m_inRange) {
        m_inRange->refresh();
    } else if (m_allStats && m_allRecent) {
        m_allStats->refresh();
        m_allRecent->refresh();
    }
}

bool SuperAdminDashboardScreenModel::recalculate()
{
    if (!m_service)
        return false;
    const bool started = run(
        QStringLiteral("recalculate"), [this] { return m_service->recalculateStats(); },
        [this](const AdminStats& stats) {
            m_recalculating = false;
            say(QStringLiteral("Recalculated stats — %1 users").arg(stats.totalUsers), SnackBarTone::success);
            refresh();
        },
        [this](const QString& error) {
            m_recalculating = false;
            say(QStringLiteral("Failed to recalculate stats: ") + error, SnackBarTone::error);
            refresh();
        });
    // The flag is raised only for a run that was accepted, and it counts on the callbacks coming
    // after this point, since they are what lowers it.
    if (started) {
        m_recalculating = true;
        emit changed();
    }
    return started;
}

void SuperAdminDashboardScreenModel::loadNotifications()
{
    if (!m_service || !isSuperAdmin() || m_notificationsLoading)
        return;
    m_notificationsLoading = true;
    emit changed();
    run(m_service->getNotificationHistory(), [this](const QList<QVariantMap>& records) {
        // The old list is emptied only when the new records are in, so it stays readable during
        // the load.
        m_notifications.clear();
        for (const QVariantMap& record : records) {
            // A missing type converts to an empty text, so it counts as "system" just as an empty
            // one does. That and unknown types keep the grey info look set below.
            const QString type = record.value(QStringLiteral("type")).toString().isEmpty()
                                     ? QStringLiteral("system")
                                     : record.value(QStringLiteral("type")).toString();
            const QString title = record.value(QStringLiteral("title")).toString();
            QString icon = QStringLiteral("info");
            QString colour = QStringLiteral("#9E9E9E");
            if (type == QLatin1String("announcement")) {
                icon = QStringLiteral("campaign");
                colour = QStringLiteral("#2563EB");
            } else if (type == QLatin1String("alert")) {
                icon = QStringLiteral("warning");
                colour = QStringLiteral("#EA580C");
            } else if (type == QLatin1String("reminder")) {
                icon = QStringLiteral("alarm");
                colour = QStringLiteral("#16A34A");
            }
            m_notifications.append(QVariantMap{{"title", title.isEmpty() ? QStringLiteral("Untitled") : title},
                                               {"type", type.toUpper()},
                                               {"icon", icon},
                                               {"colour", colour}});
        }
        m_notificationsLoading = false;
        emit changed();
    });
}

QVariantList SuperAdminDashboardScreenModel::cards() const
{
    if (!m_stats)
        return {};
    // One flag picks both the labels and the values, so a caption cannot end up above the figure
    // of the other mode.
    const bool ranged = hasPeriod();
    const QStringList labels = cardLabels(ranged);
    const AdminStats& stats = *m_stats;
    return {QVariantMap{{"value", QString::number(stats.totalUsers)}, {"label", labels.at(0)}, {"icon", "people"}, {"colour", "#2563EB"}},
            QVariantMap{{"value", QString::number(ranged ? stats.activeInRange : stats.activeToday)},
                        {"label", labels.at(1)}, {"icon", "trending_up"}, {"colour", "#16A34A"}},
            QVariantMap{{"value", QString::number(ranged ? stats.newInRange : stats.newThisWeek)},
                        {"label", labels.at(2)}, {"icon", "person_add"}, {"colour", "#0D9488"}}};
}

QVariantList SuperAdminDashboardScreenModel::recentUsers() const
{
    // Read once, so that all rows measure their last activity from the same instant.
    const QDateTime now = m_clock ? m_clock->nowDateTime() : QDateTime::currentDateTime();
    QVariantList rows;
    for (const AdminUser& user : m_recent)
        rows.append(QVariantMap{{"id", user.id},
                                {"initial", AdminUser::initialOf(user.shopName)},
                                {"shopName", user.shopName},
                                {"email", user.email},
                                {"lastActive", user.activity.lastActiveAgo(now)}});
    return rows;
}
