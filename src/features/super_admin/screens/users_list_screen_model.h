#pragma once
#include "core/providers/provider_base.h"
#include "core/widgets/screen_model.h"
#include "features/super_admin/models/admin_user.h"

#include <QSet>
#include <QVariantList>

class AdminFirestoreService;
class Clock;
class UsersSearchQueryProvider;

// "/super-admin/users": every store account, newest registration first, 25 matches a page,
// grouped by the owner's e-mail; a search reads on until a page is full or the accounts end,
// and a reload older than the one shown is dropped. A table from 1024 px, cards below.
class UsersListScreenModel : public ScreenModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList groups READ groups NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString searchText READ searchText NOTIFY changed)
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY changed)
    Q_PROPERTY(QString footer READ footer NOTIFY changed)
    Q_PROPERTY(bool loadingMore READ loadingMore NOTIFY changed)
    Q_PROPERTY(bool hasMore READ hasMore NOTIFY changed)
public:
    static constexpr int pageSize = 25;

    explicit UsersListScreenModel(QObject* parent = nullptr);
    explicit UsersListScreenModel(const ServiceSet& services, QObject* parent = nullptr);
    ~UsersListScreenModel() override;

    // One entry per owner e-mail, in the order of their first account: "email", "initial",
    // "count", "subtitle", "expanded" and "accounts" (each "id", "initial", "shopName",
    // "ownerName", "lastActive", "activeToday", "active", "chip", "tip", "tableTip").
    QVariantList groups() const;
    QString title() const;
    QString searchText() const;
    QString emptyText() const;
    // "Load More (N loaded)", "All N users loaded", or empty while a page is added or nothing shows.
    QString footer() const;
    bool loadingMore() const { return m_loadingMore; }
    bool hasMore() const { return m_hasMore; }
    int groupCount() const;

    // The table from this width on, the cards below it.
    Q_INVOKABLE static bool showsTable(qreal width) { return width >= 1024; }

    Q_INVOKABLE void setSearchText(const QString& text);
    Q_INVOKABLE void reload();
    Q_INVOKABLE void loadMore();
    // Active becomes "suspended", anything else "active"; the list is read again after.
    Q_INVOKABLE bool toggleStatus(const QString& storeId);
    Q_INVOKABLE void toggleGroup(const QString& email);

signals:
    void changed();

protected:
    void attach(const ServiceSet* services) override;

private:
    void load(bool reset);

    const AdminFirestoreService* m_service = nullptr;
    const Clock* m_clock = nullptr;
    ProviderHandle<UsersSearchQueryProvider> m_search;
    QList<AdminUser> m_accounts;
    QString m_cursor;
    bool m_loadingMore = false;
    bool m_hasMore = true;
    QString m_lastQuery;
    QSet<QString> m_expanded;
    quint64 m_reloads = 0;
};
