/*
 * Feeds the store-account list: pages of accounts are read through AdminFirestoreService, kept in
 * one flat list, and grouped by e-mail each time the groups are asked for. attach supplies the
 * service, clock and search text and starts the first read; until then loads do nothing. A new
 * search, a reload and a status change go through load(true), which starts again at the first
 * page, while loadMore appends the page after the last cursor. The counter m_reloads ties an
 * answer to its reload, so a late one can't mix into a newer list.
 */
#include "features/super_admin/screens/users_list_screen_model.h"

#include "core/modules/service_set.h"
#include "core/providers/provider_scope.h"
#include "core/utils/clock.h"
#include "features/super_admin/providers/admin_providers.h"
#include "features/super_admin/services/admin_firestore_service.h"

UsersListScreenModel::UsersListScreenModel(QObject* parent) : ScreenModel(parent) {}

UsersListScreenModel::UsersListScreenModel(const ServiceSet& services, QObject* parent) : UsersListScreenModel(parent)
{
    attachTo(&services);
}

UsersListScreenModel::~UsersListScreenModel() = default;

void UsersListScreenModel::attach(const ServiceSet* services)
{
    if (!services)
        return;
    m_service = &services->get<const AdminFirestoreService>();
    m_clock = &services->get<Clock>();
    // The search text lives in the provider, not in this model, so the first load already filters
    // by whatever text it holds.
    m_search = services->get<ProviderScope>().watch<UsersSearchQueryProvider>();
    load(true);
}

QString UsersListScreenModel::searchText() const
{
    return m_search ? m_search->value() : QString();
}

void UsersListScreenModel::setSearchText(const QString& text)
{
    // Unchanged text stops here; otherwise setting the same value again would clear the list and
    // read it anew.
    if (!m_search || text == m_search->value())
        return;
    // Set before the load, which takes its query from the provider through searchText().
    m_search->set(text);
    load(true);
}

void UsersListScreenModel::reload()
{
    load(true);
}

void UsersListScreenModel::loadMore()
{
    if (m_hasMore)
        load(false);
}

void UsersListScreenModel::load(bool reset)
{
    // A further page is refused while another page or a reload runs, else the same cursor could be
    // sent twice and its accounts appended twice. A reload always goes ahead.
    if (!m_service || (!reset && (m_loadingMore || status() == Status::Loading)))
        return;
    // Only a reload raises the number; a further page carries the current one. A page started at 3
    // finds 4 after a reload and is ignored.
    const quint64 reloads = reset ? ++m_reloads : m_reloads;
    if (reset) {
        m_accounts.clear();
        m_cursor.clear();
        m_hasMore = true;
        // A dropped page returns before it clears this flag, so the reload clears it.
        m_loadingMore = false;
        setStatus(Status::Loading);
    } else {
        m_loadingMore = true;
    }
    m_lastQuery = searchText();
    emit changed();
    // A reload started after this one, or shown before it ends, decides: this one's answer is dropped.
    run(
        m_service->getAllUsers(pageSize, reset ? QString() : m_cursor, m_lastQuery),
        [this, reset, reloads](const UsersPage& page) {
            if (reloads != m_reloads)
                return;
            if (reset)
                m_accounts = page.users;
            else
                m_accounts.append(page.users);
            m_cursor = page.cursor;
            m_hasMore = page.hasMore;
            m_loadingMore = false;
            // Judged by the whole list, so an empty further page leaves earlier accounts showing.
            setStatus(m_accounts.isEmpty() ? Status::Empty : Status::Ready);
            emit changed();
        },
        [this, reloads](const QString& error) {
            if (reloads != m_reloads)
                return;
            // The cursor is untouched here, so loadMore after a failed further page asks for that
            // same page again.
            m_loadingMore = false;
            setStatus(Status::Failed, QStringLiteral("Error: ") + error);
            emit changed();
        });
}

bool UsersListScreenModel::toggleStatus(const QString& storeId)
{
    if (!m_service)
        return false;
    // An id that isn't among the loaded accounts is also sent as "active".
    QString status = QStringLiteral("active");
    for (const AdminUser& account : std::as_const(m_accounts)) {
        if (account.id == storeId && account.isStoreActive())
            status = QStringLiteral("suspended");
    }
    // setStoreStatus reports a failed write as false rather than by throwing, so the first
    // callback covers both results.
    return run(
        QStringLiteral("status:") + storeId, [this, storeId, status] { return m_service->setStoreStatus(storeId, status); },
        [this](bool) { load(true); }, [this](const QString&) { load(true); });
}

void UsersListScreenModel::toggleGroup(const QString& email)
{
    // remove() is true only if the e-mail was there, which makes this a toggle. load leaves the
    // set alone, so open groups stay open across reloads.
    if (!m_expanded.remove(email))
        m_expanded.insert(email);
    emit changed();
}

int UsersListScreenModel::groupCount() const
{
    // Counts distinct e-mails, not accounts: three accounts under two e-mails give 2.
    QSet<QString> emails;
    for (const AdminUser& account : m_accounts)
        emails.insert(account.email);
    return int(emails.size());
}

QVariantList UsersListScreenModel::groups() const
{
    // One moment serves all rows, so they can't disagree about today.
    const QDateTime now = m_clock ? m_clock->nowDateTime() : QDateTime::currentDateTime();
    // QHash keeps no order, so this list records first appearances: accounts of a, b, a give
    // groups a (two accounts) and b.
    QStringList order;
    QHash<QString, QVariantList> byEmail;
    for (const AdminUser& account : m_accounts) {
        if (!byEmail.contains(account.email))
            order.append(account.email);
        const bool active = account.isStoreActive();
        byEmail[account.email].append(QVariantMap{
            {"id", account.id},
            {"initial", AdminUser::initialOf(account.shopName)},
            {"shopName", account.shopName},
            {"ownerName", account.ownerName},
            {"lastActive", account.activity.lastActiveAgo(now)},
            {"activeToday", account.activity.isActiveToday(now)},
            {"active", active},
            {"chip", active ? QStringLiteral("Active") : QStringLiteral("Inactive")},
            {"tip", active ? QStringLiteral("Tap to deactivate") : QStringLiteral("Tap to activate")},
            {"tableTip", active ? QStringLiteral("Click to deactivate") : QStringLiteral("Click to activate")}});
    }
    QVariantList groups;
    for (const QString& email : order) {
        const QVariantList accounts = byEmail.value(email);
        groups.append(QVariantMap{{"email", email},
                                  {"initial", AdminUser::initialOf(email)},
                                  {"count", accounts.size()},
                                  {"subtitle", QStringLiteral("%1 restaurants").arg(accounts.size())},
                                  {"expanded", m_expanded.contains(email)},
                                  {"accounts", accounts}});
    }
    return groups;
}

QString UsersListScreenModel::title() const
{
    // With 12 groups and more pages to come this reads "All Users (12+)".
    return QStringLiteral("All Users (%1%2)").arg(groupCount()).arg(m_hasMore ? QStringLiteral("+") : QString());
}

QString UsersListScreenModel::emptyText() const
{
    return searchText().isEmpty() ? QStringLiteral("No users found") : QStringLiteral("No users match your filters");
}

QString UsersListScreenModel::footer() const
{
    if (m_loadingMore || status() != Status::Ready)
        return {};
    if (m_hasMore)
        return QStringLiteral("Load More (%1 loaded)").arg(groupCount());
    return QStringLiteral("All %1 users loaded").arg(groupCount());
}
