/*
 * Loads one account by its id and turns it into rows for display. attach() and setAccountId() both
 * lead to load(), which does nothing until the service and an id are both there, so the two may
 * come in either order. The answer sets m_account and the status together; notice() words the
 * status, and the row methods return nothing while no account is held.
 */
#include "features/super_admin/screens/user_detail_screen_model.h"

#include "core/modules/service_set.h"
#include "core/utils/clock.h"
#include "features/super_admin/services/admin_firestore_service.h"

UserDetailScreenModel::UserDetailScreenModel(QObject* parent) : ScreenModel(parent) {}

UserDetailScreenModel::UserDetailScreenModel(const ServiceSet& services, const QString& accountId, QObject* parent)
    : UserDetailScreenModel(parent)
{
    // Set directly and before attachTo(), so the load started on attaching already has its id and
    // one request is enough.
    m_accountId = accountId;
    attachTo(&services);
}

UserDetailScreenModel::~UserDetailScreenModel() = default;

void UserDetailScreenModel::attach(const ServiceSet* services)
{
    if (!services)
        return;
    m_service = &services->get<const AdminFirestoreService>();
    m_clock = &services->get<Clock>();
    load();
}

void UserDetailScreenModel::setAccountId(const QString& id)
{
    if (id == m_accountId)
        return;
    m_accountId = id;
    load();
}

void UserDetailScreenModel::load()
{
    if (!m_service || m_accountId.isEmpty())
        return;
    resetRuns();
    // Cleared before the request, so the previous account's rows do not stand under the new id
    // while it loads.
    m_account.reset();
    setStatus(Status::Loading);
    emit changed();
    run(m_service->getUser(m_accountId),
        [this](const std::optional<AdminUser>& account) {
            m_account = account;
            // An answer without an account is no failure: it becomes Empty, which notice() words
            // as "User not found".
            setStatus(account ? Status::Ready : Status::Empty);
            emit changed();
        },
        [this](const QString& error) {
            setStatus(Status::Failed, QStringLiteral("Error: ") + error);
            emit changed();
        });
}

QString UserDetailScreenModel::notice() const
{
    if (status() == Status::Empty)
        return QStringLiteral("User not found");
    return status() == Status::Failed ? errorText() : QString();
}

QVariantList UserDetailScreenModel::infoRows() const
{
    if (!m_account)
        return {};
    const auto row = [](const char* icon, const QString& text) { return QVariantMap{{"icon", icon}, {"text", text}}; };
    // A profile keeps an unfilled field as an empty text: that is no phone, address or number.
    const auto given = [](const std::optional<QString>& text) { return text && !text->isEmpty(); };
    // Email and joining date have a row in every case; the rows between them depend on what the
    // profile holds.
    QVariantList rows{row("mail", m_account->email)};
    if (given(m_account->phone))
        rows.append(row("phone", *m_account->phone));
    if (given(m_account->address))
        rows.append(row("location_on", *m_account->address));
    if (given(m_account->gstNumber))
        rows.append(row("receipt", QStringLiteral("GST: ") + *m_account->gstNumber));
    const QDateTime now = m_clock ? m_clock->nowDateTime() : QDateTime::currentDateTime();
    rows.append(row("calendar_today", QStringLiteral("Joined %1 days ago").arg(m_account->daysSinceRegistration(now))));
    return rows;
}

QVariantList UserDetailScreenModel::activityRows() const
{
    if (!m_account)
        return {};
    // One instant serves both the text and the dot, so they cannot disagree around midnight.
    const QDateTime now = m_clock ? m_clock->nowDateTime() : QDateTime::currentDateTime();
    const UserActivity& activity = m_account->activity;
    QVariantList rows{QVariantMap{{"label", "Last Active"},
                                  {"value", activity.lastActiveAgo(now)},
                                  {"dot", activity.isActiveToday(now) ? "#16A34A" : "#9E9E9E"}}};
    // Only presence is tested here, unlike the contact fields in infoRows(), so a platform or
    // version stored as an empty text still gets its row.
    if (activity.platform)
        rows.append(QVariantMap{{"label", "Platform"}, {"value", *activity.platform}, {"dot", "#2563EB"}});
    if (activity.appVersion)
        rows.append(QVariantMap{{"label", "App Version"}, {"value", *activity.appVersion}, {"dot", "#7C3AED"}});
    return rows;
}
