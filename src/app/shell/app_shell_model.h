#pragma once
#include "core/widgets/screen_model.h"
#include "core/widgets/shell_overlay.h"
#include "core/widgets/snack_bar_host.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <memory>

#include "app/shell/shell_session.h"

class ServiceSet;
class ClockTimer;
class EngineServices;
class ProviderBase;
class Router;
class ShellSources;

// The view-model both shells stand on: which panels the principal sees, which one is
// selected and what a tap opens; the names, role and avatar shown; the feature links, header
// crumb and notification count. It follows the sources, the router's location and the demo
// generation, and stamps the store's activity every 300 seconds while it lives.
class AppShellModel : public ScreenModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject* router READ routerObject WRITE setRouterObject NOTIFY routerChanged)
    Q_PROPERTY(QString productsLabel READ productsLabel WRITE setProductsLabel NOTIFY changed)
    Q_PROPERTY(QString location READ location NOTIFY changed)
    Q_PROPERTY(QString pageKey READ pageKey NOTIFY changed)
    Q_PROPERTY(int selectedIndex READ selectedIndex NOTIFY changed)
    Q_PROPERTY(QVariantList visibleIndices READ visibleIndicesVariant NOTIFY changed)
    Q_PROPERTY(QVariantList coreEntries READ coreEntries NOTIFY changed)
    Q_PROPERTY(QVariantList railEntries READ railEntries NOTIFY changed)
    Q_PROPERTY(QVariantList bottomItems READ bottomItems NOTIFY changed)
    Q_PROPERTY(int bottomActive READ bottomActive NOTIFY changed)
    Q_PROPERTY(QVariantList featureSections READ featureSections NOTIFY changed)
    Q_PROPERTY(bool adminVisible READ adminVisible NOTIFY changed)
    Q_PROPERTY(QString shopName READ shopName NOTIFY changed)
    Q_PROPERTY(bool isOwner READ isOwner NOTIFY changed)
    Q_PROPERTY(QString roleLabel READ roleLabel NOTIFY changed)
    Q_PROPERTY(QString desktopRoleLabel READ desktopRoleLabel NOTIFY changed)
    Q_PROPERTY(QString ownerName READ ownerName NOTIFY changed)
    Q_PROPERTY(QString email READ email NOTIFY changed)
    Q_PROPERTY(QString avatarUrl READ avatarUrl NOTIFY changed)
    Q_PROPERTY(QString logoPath READ logoPath NOTIFY changed)
    Q_PROPERTY(bool hasStaff READ hasStaff NOTIFY changed)
    Q_PROPERTY(QString staffName READ staffName NOTIFY changed)
    Q_PROPERTY(QString staffRoleLabel READ staffRoleLabel NOTIFY changed)
    Q_PROPERTY(QString staffEmoji READ staffEmoji NOTIFY changed)
    Q_PROPERTY(QString settingsPath READ settingsPath NOTIFY changed)
    Q_PROPERTY(int unreadCount READ unreadCount NOTIFY changed)
    Q_PROPERTY(QString unreadPill READ unreadPill NOTIFY changed)
    Q_PROPERTY(QString bellTooltip READ bellTooltip NOTIFY changed)
    Q_PROPERTY(bool headerShown READ headerShown NOTIFY changed)
    Q_PROPERTY(QString crumb READ crumb NOTIFY changed)
    Q_PROPERTY(SnackBarHost* snackBar READ snackBar NOTIFY changed)
    Q_PROPERTY(ShellOverlay* overlay READ overlay NOTIFY changed)
    Q_PROPERTY(bool isDemo READ isDemo NOTIFY changed)
    Q_PROPERTY(QVariant sidebarCollapsedChoice READ sidebarCollapsedChoice WRITE setSidebarCollapsedChoice NOTIFY changed)
    Q_PROPERTY(QString websiteUrl READ websiteUrl CONSTANT)
    Q_PROPERTY(QString supportEmail READ supportEmail CONSTANT)
public:
    static constexpr int activityStampSeconds = 300;

    explicit AppShellModel(QObject* parent = nullptr);
    AppShellModel(const ServiceSet& services, ShellSources& sources, Router* router, QObject* parent = nullptr);
    ~AppShellModel() override;

    QObject* routerObject() const;
    void setRouterObject(QObject* router);
    QString productsLabel() const { return m_productsLabel; }
    void setProductsLabel(const QString& label);

    QString location() const;
    QString pageKey() const;
    int selectedIndex() const;
    QList<int> visibleIndices() const { return m_visible; }
    QVariantList visibleIndicesVariant() const;
    QVariantList coreEntries() const;
    QVariantList railEntries() const;
    QVariantList bottomItems() const;
    int bottomActive() const;
    QVariantList featureSections() const;
    bool adminVisible() const;
    QString shopName() const;
    bool isOwner() const;
    QString roleLabel() const;
    QString desktopRoleLabel() const;
    QString ownerName() const;
    QString email() const;
    QString avatarUrl() const;
    QString logoPath() const { return m_session.logoPath; }
    bool hasStaff() const { return m_session.staff.has_value(); }
    QString staffName() const;
    QString staffRoleLabel() const;
    QString staffEmoji() const;
    QString settingsPath() const;
    int unreadCount() const;
    QString unreadPill() const;
    QString bellTooltip() const;
    bool headerShown() const;
    QString crumb() const;
    // What pages report after they have closed (a kitchen ticket that did not print).
    SnackBarHost* snackBar() const;
    // Where pages ask for dialogs that outlive them.
    ShellOverlay* overlay() const;
    bool isDemo() const { return m_session.isDemo; }
    QString websiteUrl() const;
    QString supportEmail() const;
    const ShellSession& session() const { return m_session; }
    // The stored collapse choice of the desktop sidebar: null (follow the width), true or false.
    QVariant sidebarCollapsedChoice() const;
    void setSidebarCollapsedChoice(const QVariant& choice);

    // Opens the core panel of an index (ignored outside 0..9), replacing the location.
    Q_INVOKABLE void openPanel(int index);
    // Replaces the location.
    Q_INVOKABLE void go(const QString& location);
    // A tap on the bottom bar: true when it opens the drawer ("More").
    Q_INVOKABLE bool tapBottomItem(int position);
    // Ends the PIN staff session and goes to the till.
    Q_INVOKABLE void staffLogout();

signals:
    void routerChanged();
    void changed();
    // A core panel is about to open: the shell drops its snack bar and closes what is open.
    void panelOpening();

private:
    void attach(const ServiceSet* services) override;
    void follow(const ServiceSet* services, ShellSources* sources);
    void reload();

    QPointer<const ServiceSet> m_set;
    QPointer<ShellSources> m_sources;
    QPointer<Router> m_router;
    QString m_productsLabel = QStringLiteral("Menu");
    ShellSession m_session;
    QList<int> m_visible;
    QMetaObject::Connection m_routerConnection;
    std::unique_ptr<ClockTimer> m_activity;
    QPointer<EngineServices> m_services;
    std::optional<bool> m_sidebarChoice; // without engine services (tests)
};
