#pragma once
#include "core/providers/provider.h"
#include "core/widgets/screen_model.h"
#include "core/widgets/snack_bar_host.h"
#include "features/orders/services/kitchen_tickets.h"
#include "features/permissions/providers/route_permission_provider.h"
#include "features/products/providers/products_provider.h"
#include "models/order_model.h"

#include <QPointer>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class OrderService;

// "/orders/new": menu items picked into a new order (for a table, or a takeaway, delivery or
// counter order) or into more lines of an existing one ("orderId" given). After the order
// service has stored it, the kitchen ticket goes to the kitchen printer; a ticket that did not
// print says so on the shell's snack bar with a Retry, and the order stands. The page's status
// is the menu's.
class NewOrderScreenModel : public ScreenModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString tableId READ tableId WRITE setTableId NOTIFY argumentsChanged)
    Q_PROPERTY(QString tableName READ tableName WRITE setTableName NOTIFY argumentsChanged)
    Q_PROPERTY(QString orderId READ orderId WRITE setOrderId NOTIFY argumentsChanged)
    Q_PROPERTY(QString orderNumber READ orderNumber WRITE setOrderNumber NOTIFY argumentsChanged)
    Q_PROPERTY(bool amendmentMode READ amendmentMode NOTIFY argumentsChanged)
    Q_PROPERTY(bool showsTypeMenu READ showsTypeMenu NOTIFY argumentsChanged)
    Q_PROPERTY(QString orderType READ orderTypeName NOTIFY changed)
    Q_PROPERTY(QVariantList typeEntries READ typeEntries CONSTANT)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString sendLabel READ sendLabel NOTIFY argumentsChanged)
    Q_PROPERTY(QVariantList lines READ lines NOTIFY changed)
    Q_PROPERTY(int lineCount READ lineCount NOTIFY changed)
    Q_PROPERTY(QString headerText READ headerText NOTIFY changed)
    Q_PROPERTY(QString totalText READ totalText NOTIFY changed)
    Q_PROPERTY(QString cartText READ cartText NOTIFY changed)
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY changed)
    Q_PROPERTY(QString selectedCategory READ selectedCategory NOTIFY changed)
    Q_PROPERTY(QStringList categories READ categories NOTIFY menuChanged)
    Q_PROPERTY(QVariantList products READ products NOTIFY menuChanged)
    Q_PROPERTY(QString menuNotice READ menuNotice NOTIFY menuChanged)
    Q_PROPERTY(QString notes READ notes WRITE setNotes NOTIFY changed)
    Q_PROPERTY(bool rush READ rush WRITE setRush NOTIFY changed)
    Q_PROPERTY(bool vip READ vip WRITE setVip NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(bool allowed READ allowed NOTIFY changed)
    Q_PROPERTY(bool canSend READ canSend NOTIFY changed)
    Q_PROPERTY(SnackBarHost* snackBar READ snackBar CONSTANT)
public:
    explicit NewOrderScreenModel(QObject* parent = nullptr);
    NewOrderScreenModel(const ServiceSet& services, QObject* parent = nullptr);
    ~NewOrderScreenModel() override;

    QString tableId() const { return m_tableId; }
    void setTableId(const QString& id);
    QString tableName() const { return m_tableName; }
    void setTableName(const QString& name);
    QString orderId() const { return m_orderId; }
    void setOrderId(const QString& id);
    QString orderNumber() const { return m_orderNumber; }
    void setOrderNumber(const QString& number);

    bool amendmentMode() const { return !m_orderId.isEmpty(); }
    bool showsTypeMenu() const { return m_tableId.isEmpty(); }
    OrderType orderType() const { return m_orderType; }
    QString orderTypeName() const { return enumName(m_orderType); }
    // Each type as {"name", "text"}: its emoji, a blank and its label.
    static QVariantList typeEntries();
    Q_INVOKABLE void selectType(const QString& name);
    QString title() const;
    QString sendLabel() const;

    const QList<OrderItem>& orderLines() const { return m_lines; }
    QVariantList lines() const;
    int lineCount() const { return int(m_lines.size()); }
    QString headerText() const;
    double total() const;
    // "₹" and the total with two decimals; the narrow layout's cart button without decimals.
    QString totalText() const;
    QString cartText() const;
    // "₹120 × 2 = ₹240".
    Q_INVOKABLE static QString lineText(const QVariant& line);

    QString searchText() const { return m_search; }
    void setSearchText(const QString& text);
    QString selectedCategory() const { return m_category; }
    // An empty text selects all.
    Q_INVOKABLE void selectCategory(const QString& category);
    QStringList categories() const;
    QVariantList products() const;
    const QList<ProductModel>& shownProducts() const { return m_shown; }
    // "Error: " and the error, or "No items found"; empty while there is something to show.
    QString menuNotice() const;

    QString notes() const { return m_notes; }
    void setNotes(const QString& notes);
    bool rush() const { return m_rush; }
    void setRush(bool rush);
    bool vip() const { return m_vip; }
    void setVip(bool vip);

    bool busy() const { return m_busy; }
    // Create (new order) or update (more lines) on "/orders".
    bool allowed() const;
    bool canSend() const { return !m_lines.isEmpty() && !m_busy && allowed(); }

    SnackBarHost* snackBar() { return &m_snackBar; }

    Q_INVOKABLE void addProduct(const QString& productId);
    Q_INVOKABLE void incrementLine(int index);
    // A line of one goes.
    Q_INVOKABLE void decrementLine(int index);
    Q_INVOKABLE void removeLine(int index);
    // An empty text clears the notes; nothing is trimmed.
    Q_INVOKABLE void setLineNotes(int index, const QString& text);
    Q_INVOKABLE void placeOrder();

signals:
    void argumentsChanged();
    void changed();
    void menuChanged();
    // The order is stored: the page closes.
    void placed();

private:
    void attach(const ServiceSet* services) override;
    void showMenu();
    void refilter();
    void sent(const OrderModel& order);

    QString m_tableId;
    QString m_tableName;
    QString m_orderId;
    QString m_orderNumber;
    OrderType m_orderType = OrderType::takeaway;
    QList<OrderItem> m_lines;
    QString m_search;
    QString m_category;
    QString m_notes;
    bool m_rush = false;
    bool m_vip = false;
    bool m_busy = false;
    QList<ProductModel> m_shown;

    OrderService* m_orders = nullptr;
    KitchenTickets* m_tickets = nullptr;
    QPointer<SnackBarHost> m_shellSnackBar;
    ProviderHandle<ProductsProvider> m_products;
    ProviderHandle<RoutePermissionProvider> m_rights;
    SnackBarHost m_snackBar;
};
