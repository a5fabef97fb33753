#pragma once
#include "core/widgets/screen_model.h"
#include "features/menu/models/menu_template.h"

#include <QList>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>

class LocalDemoDatabase;
struct ProductModel;

// The demo menu link's page: a demo database of its own, made with the page and closed with it,
// seeded with the demo restaurant's store document and menu, on which the guest menu runs.
// Loading while the seed runs, Failed ("Could not load demo menu: " and the error) until a
// retry, Ready once the guest menu can show it.
class DemoCustomerMenuScreenModel : public ScreenModel
{
    Q_OBJECT
    QML_ELEMENT
    // The template key the link named; an unknown or empty one is organic.
    Q_PROPERTY(QString templateName MEMBER m_templateName NOTIFY templateChanged)
    Q_PROPERTY(QString templateKey READ templateKey NOTIFY templateChanged)
    Q_PROPERTY(QString restaurantName READ restaurantName CONSTANT)
    Q_PROPERTY(QString storeId READ storeId CONSTANT)
    Q_PROPERTY(bool seeding READ seeding NOTIFY runningActionsChanged)
public:
    static inline const QString failedPrefix = QStringLiteral("Could not load demo menu: ");
    static inline const QString seedAction = QStringLiteral("seedMenu");

    using MenuSource = std::function<QList<ProductModel>()>;

    explicit DemoCustomerMenuScreenModel(QObject* parent = nullptr);
    // `menu` stands in for the demo seed's menu products.
    DemoCustomerMenuScreenModel(const ServiceSet& services, const QString& templateName, MenuSource menu,
                                QObject* parent = nullptr);
    ~DemoCustomerMenuScreenModel() override;

    QString templateKey() const { return MenuTemplates::key(MenuTemplates::fromKey(m_templateName)); }
    static QString restaurantName();
    static QString storeId();
    bool seeding() const { return isRunning(seedAction); }
    // The page's own database, for the guest menu it shows.
    const std::shared_ptr<LocalDemoDatabase>& database() const { return m_database; }

    // Seeds the page's database again after a failure.
    Q_INVOKABLE void retry();

signals:
    void templateChanged();

protected:
    void attach(const ServiceSet* services) override;

private:
    void seed();

    QString m_templateName;
    MenuSource m_menu;
    std::shared_ptr<LocalDemoDatabase> m_database;
};
