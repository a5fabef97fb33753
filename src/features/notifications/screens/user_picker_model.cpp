/*
 * Loads the accounts once, filters them by a delayed search and keeps the ids that are ticked.
 * Accounts flow from m_accounts through filter() into m_shown, and shown() builds the rows from
 * there, looking up each tick in m_selection. The selection is a plain list of ids independent of
 * the filter, so hidden accounts stay selected while the search changes. One signal,
 * selectionChanged, announces both the rows and the selection.
 */
#include "features/notifications/screens/user_picker_model.h"

#include "core/async/clock_timer.h"
#include "core/modules/service_set.h"
#include "core/utils/clock.h"
#include "features/notifications/services/notification_firestore_service.h"

namespace {

QString fieldOf(const QVariantMap& account, const char* key)
{
    // A missing key gives an invalid variant and so an empty string; callers treat absent and
    // empty fields alike.
    return account.value(QLatin1String(key)).toString();
}

}

UserPickerModel::UserPickerModel(QObject* parent) : ScreenModel(parent) {}

UserPickerModel::UserPickerModel(const ServiceSet& services, QObject* parent) : UserPickerModel(parent)
{
    attachTo(&services);
}

UserPickerModel::~UserPickerModel() = default;

void UserPickerModel::attach(const ServiceSet* services)
{
    if (!services)
        return;
    m_searchTimer = std::make_unique<ClockTimer>(services->get<Clock>(), std::chrono::milliseconds(searchDelayMs),
                                                 ClockTimer::Mode::SingleShot);
    connect(m_searchTimer.get(), &ClockTimer::timeout, this, &UserPickerModel::filter);
    setStatus(Status::Loading);
    // getAllUsers() turns a failure into an empty list, so a failed load also arrives here and
    // ends as Status::Empty.
    run(services->get<const NotificationFirestoreService>().getAllUsers(), [this](const QList<QVariantMap>& accounts) {
        m_accounts = accounts;
        filter();
    });
}

QString UserPickerModel::displayName(const QVariantMap& account)
{
    const QString owner = fieldOf(account, "ownerName");
    const QString shop = fieldOf(account, "shopName");
    if (!owner.isEmpty() && !shop.isEmpty())
        return owner + QStringLiteral(" (") + shop + QLatin1Char(')');
    if (!owner.isEmpty())
        return owner;
    if (!shop.isEmpty())
        return shop;
    const QString email = fieldOf(account, "email");
    return email.isEmpty() ? QStringLiteral("Unknown") : email;
}

void UserPickerModel::setInitialSelection(const QStringList& ids)
{
    // Replaces the whole selection. The ids are not compared with the accounts, so this may come
    // before they have loaded.
    m_selection = ids;
    emit selectionChanged();
}

void UserPickerModel::search(const QString& text)
{
    // The query is stored at once but the rows change only when the timer fires. Before attach()
    // there is no timer; the text is kept and applied by the first filter() after loading.
    m_query = text.toLower();
    if (m_searchTimer)
        m_searchTimer->start();
}

void UserPickerModel::filter()
{
    m_shown.clear();
    for (const QVariantMap& account : std::as_const(m_accounts)) {
        // m_query is already lower case, so only the fields are converted here. With the query
        // "ann", an owner "Joanna" matches; an empty query matches every account.
        const bool matches = m_query.isEmpty() || fieldOf(account, "ownerName").toLower().contains(m_query)
                             || fieldOf(account, "email").toLower().contains(m_query)
                             || fieldOf(account, "shopName").toLower().contains(m_query);
        if (matches)
            m_shown.append(account);
    }
    setStatus(m_shown.isEmpty() ? Status::Empty : Status::Ready);
    // The selection has not changed, but the shown property is notified by this signal too, and
    // without it the page would keep the old rows.
    emit selectionChanged();
}

QVariantList UserPickerModel::shown() const
{
    QVariantList rows;
    for (const QVariantMap& account : m_shown) {
        const QString id = fieldOf(account, "id");
        const QString owner = fieldOf(account, "ownerName");
        // The initial comes from the owner alone: owner "maria" gives "M", while an account with
        // just a shop name shows that name beside "?".
        rows.append(QVariantMap{{"id", id},
                                {"name", displayName(account)},
                                {"email", fieldOf(account, "email")},
                                {"initial", owner.isEmpty() ? QStringLiteral("?") : owner.left(1).toUpper()},
                                {"selected", m_selection.contains(id)}});
    }
    return rows;
}

QVariantMap UserPickerModel::selectedNames() const
{
    QVariantMap names;
    // An id without a loaded account gets no entry, so the map can be smaller than the selection.
    for (const QString& id : m_selection) {
        for (const QVariantMap& account : m_accounts) {
            if (fieldOf(account, "id") == id) {
                names.insert(id, displayName(account));
                break;
            }
        }
    }
    return names;
}

void UserPickerModel::toggle(const QString& id)
{
    // removeOne() reports whether the id was there, so one call both unticks a selected id and
    // tells when to add it.
    if (!m_selection.removeOne(id))
        m_selection.append(id);
    emit selectionChanged();
}

void UserPickerModel::selectAll()
{
    for (const QVariantMap& account : std::as_const(m_shown)) {
        const QString id = fieldOf(account, "id");
        // Keeps ids unique: with "a" selected and "a" and "b" shown, the result is "a", "b". A
        // duplicate would inflate selectionCount and survive one toggle().
        if (!m_selection.contains(id))
            m_selection.append(id);
    }
    emit selectionChanged();
}

void UserPickerModel::clearAll()
{
    m_selection.clear();
    emit selectionChanged();
}
