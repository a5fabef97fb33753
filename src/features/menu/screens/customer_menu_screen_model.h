#pragma once
#include "core/data/db/database.h"
#include "core/data/db/snapshot_stream.h"
#include "core/providers/record_list_model.h"
#include "core/widgets/screen_model.h"
#include "core/widgets/snack_bar_host.h"
#include "domain/guest/guest_menu.h"
#include "features/menu/models/menu_template.h"
#include "features/menu/screens/demo_customer_menu_screen_model.h"

#include <QHash>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <optional>

class LocalDemoDatabase;

// One row of the guest menu's list: a category's heading, one of its item cards, or the divider
// closing the category.
struct CustomerMenuRow
{
    Q_GADGET
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString kind MEMBER kind)
    Q_PROPERTY(QString category MEMBER category)
    Q_PROPERTY(QString icon MEMBER icon)
    Q_PROPERTY(QString subtitle MEMBER subtitle)
    Q_PROPERTY(QString productId MEMBER productId)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(QString description MEMBER description)
    Q_PROPERTY(QString price MEMBER price)
    Q_PROPERTY(QString imageUrl MEMBER imageUrl)
    Q_PROPERTY(QString diet MEMBER diet)
    Q_PROPERTY(QString spice MEMBER spice)
    Q_PROPERTY(QString allergens MEMBER allergens)
    Q_PROPERTY(bool special MEMBER special)
    Q_PROPERTY(int quantity MEMBER quantity)
public:
    QString id;
    QString kind;         // "heading", "item" or "divider"
    QString category;
    QString icon;         // the heading's
    QString subtitle;     // the heading's
    QString productId;
    QString name;
    QString description;
    QString price;        // "₹" and whole rupees
    QString imageUrl;
    QString diet;         // "veg" (veg, jain), "nonVeg" (nonVeg, egg) or empty
    QString spice;        // the spice level's symbol, empty for none
    QString allergens;    // "Allergens: " and the list, empty for none
    bool special = false;
    int quantity = 0;

    friend bool operator==(const CustomerMenuRow&, const CustomerMenuRow&) = default;
};

// "/menu/:hotelId" and the owner's "Menu Preview": a store's guest menu with category tabs,
// dietary chips, the cart, its summary bar and the checkout that writes one dine-in order.
// The page database is its own demo database when it has one, else the one the app uses; a
// preview or demo reads the store's products and document live and writes the order there, a
// guest's link asks "getPublicMenu" and "getPublicRestaurantName" and posts the served menu's
// order form.
//
// QML sets hotelId, restaurant and preview when it makes the page. A page over a demo database
// of its own (the demo customer menu) passes it in Inputs, or from QML names the demo menu page
// whose database it runs on (`demoMenu`).
class CustomerMenuScreenModel : public ScreenModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(SnackBarHost* snackBar READ snackBar CONSTANT)
    Q_PROPERTY(QString hotelId MEMBER m_hotelId NOTIFY inputsChanged)
    Q_PROPERTY(QString restaurant MEMBER m_linkName NOTIFY inputsChanged)
    Q_PROPERTY(bool preview MEMBER m_preview NOTIFY inputsChanged)
    Q_PROPERTY(bool ownDemo READ hasOwnDemo NOTIFY inputsChanged)
    Q_PROPERTY(DemoCustomerMenuScreenModel* demoMenu READ demoMenu WRITE setDemoMenu NOTIFY inputsChanged)
    Q_PROPERTY(QString restaurantName READ restaurantName NOTIFY detailsChanged)
    Q_PROPERTY(QString logoUrl READ logoUrl NOTIFY detailsChanged)
    Q_PROPERTY(QString heroImageUrl READ heroImageUrl NOTIFY detailsChanged)
    Q_PROPERTY(QString templateKey READ templateKey NOTIFY detailsChanged)
    Q_PROPERTY(QString detailsError READ detailsError NOTIFY detailsChanged)
    Q_PROPERTY(QString notice READ notice NOTIFY statusChanged)
    Q_PROPERTY(QStringList categories READ categories NOTIFY menuChanged)
    Q_PROPERTY(QString selectedCategory READ selectedCategory NOTIFY menuChanged)
    Q_PROPERTY(QString dietFilter READ dietFilter NOTIFY menuChanged)
    Q_PROPERTY(RecordListModel* rows READ rows CONSTANT)
    Q_PROPERTY(int selectedItemCount READ selectedItemCount NOTIFY cartChanged)
    Q_PROPERTY(QString summaryText READ summaryText NOTIFY cartChanged)
    Q_PROPERTY(QString checkoutLine READ checkoutLine NOTIFY cartChanged)
    Q_PROPERTY(bool placing READ placing NOTIFY runningActionsChanged)
public:
    static inline const QString unavailableText = QStringLiteral("Menu unavailable");
    static inline const QString detailsErrorText = QStringLiteral("Restaurant details could not load. Tap to retry.");
    static inline const QString placedText = QStringLiteral("Order placed. The restaurant will prepare it shortly.");
    static inline const QString demoPlacedText = GuestMenu::demoPlacedText;
    static inline const QString failedText = QStringLiteral("Could not place the order. Please try again.");
    static inline const QString placeAction = QStringLiteral("placeOrder");

    struct Inputs
    {
        QString hotelId;
        QString restaurant;
        bool preview = false;
        std::shared_ptr<LocalDemoDatabase> demoDatabase = {};
    };

    explicit CustomerMenuScreenModel(QObject* parent = nullptr);
    CustomerMenuScreenModel(const ServiceSet& services, Inputs inputs, QObject* parent = nullptr);
    ~CustomerMenuScreenModel() override;

    bool hasOwnDemo() const { return m_ownDemo != nullptr; }
    DemoCustomerMenuScreenModel* demoMenu() const { return m_demoMenu; }
    // Before the page attaches only: the database stays the one it attached with.
    void setDemoMenu(DemoCustomerMenuScreenModel* demoMenu);
    QString restaurantName() const { return GuestMenu::displayedName(m_linkName, m_shopName); }
    QString logoUrl() const { return m_logoUrl; }
    QString heroImageUrl() const { return m_heroImageUrl; }
    QString templateKey() const;
    QString detailsError() const { return m_detailsError; }
    // "Menu unavailable" or "No items available" when that is all the body shows.
    QString notice() const;
    QStringList categories() const { return m_categories; }
    QString selectedCategory() const { return m_selectedCategory.value_or(QString()); }
    QString dietFilter() const;
    RecordListModel* rows() { return &m_rows; }
    const QList<CustomerMenuRow>& rowRecords() const { return m_rows.records(); }
    // Every quantity in the cart, products that left the menu included.
    int selectedItemCount() const;
    // Over the shown products only.
    double cartTotal() const;
    QString summaryText() const;
    QString checkoutLine() const;
    bool placing() const { return isRunning(placeAction); }

    // The tabs' and headings' icons for a category name.
    Q_INVOKABLE static QString tabIcon(const QString& category);

    Q_INVOKABLE void loadRestaurantName();
    Q_INVOKABLE void changeQuantity(const QString& productId, int delta);
    // Empty: "All".
    Q_INVOKABLE void selectCategory(const QString& category);
    // "veg", "nonVeg", or empty for "All".
    Q_INVOKABLE void selectDiet(const QString& filter);
    // Keeps the shown products and the total for the sheet being opened.
    Q_INVOKABLE void openCheckout();
    Q_INVOKABLE void placeOrder(const QString& table, const QString& notes);

    SnackBarHost* snackBar() { return &m_snackBar; }

signals:
    void inputsChanged();
    void detailsChanged();
    void menuChanged();
    void cartChanged();
    // The order was written: the sheet closes and its fields clear.
    void orderPlaced();

protected:
    void attach(const ServiceSet* services) override;

private:
    Database pageDatabase() const;
    QString storePath() const { return QStringLiteral("users/") + m_hotelId; }
    // A preview or a demo reads the store itself; a guest only what the cloud gives guests.
    bool readsStoreSide() const;
    void followProducts();
    void showProducts(const QList<GuestProduct>& products);
    void showMetadataError(const QString& error);
    void followStoreDocument();
    void rebuild();
    CustomerMenuRow itemRow(const GuestProduct& product) const;

    const ServiceSet* m_services = nullptr;
    SnackBarHost m_snackBar;
    QString m_hotelId;
    QString m_linkName;
    bool m_preview = false;
    std::shared_ptr<LocalDemoDatabase> m_ownDemo;
    QPointer<DemoCustomerMenuScreenModel> m_demoMenu;

    QString m_shopName;
    QString m_logoUrl;
    QString m_heroImageUrl;
    MenuTemplate m_template = MenuTemplate::organic;
    QString m_detailsError;

    std::optional<QList<GuestProduct>> m_shown;
    QHash<QString, qint64> m_cart;
    std::optional<QString> m_selectedCategory;
    std::optional<DietFilter> m_diet;
    QStringList m_categories;
    RecordList<CustomerMenuRow> m_rows;
    QList<GuestProduct> m_checkoutProducts;
    double m_checkoutTotal = 0;

    StreamSubscription m_products;
    StreamSubscription m_storeDocument;
};
