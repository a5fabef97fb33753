#pragma once
#include "features/products/providers/products_provider.h"
#include "features/products/screens/catalogue_page_model.h"

#include <QtQml/qqmlregistration.h>

class ProductEditorLauncher;

// "/product/:id": one menu item, live: its prices, its stock against the low-stock threshold,
// its margin and barcode; the stock dialog, the editor and the delete. The status is the
// item's: loading, failed ("Failed to load product"), empty (not found), ready.
class SnackBarHost;

class ProductDetailScreenModel : public CataloguePageModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString productId READ productId WRITE setProductId NOTIFY productChanged)
    Q_PROPERTY(QString title READ title NOTIFY productChanged)
    Q_PROPERTY(QString unitLabel READ unitLabel NOTIFY productChanged)
    Q_PROPERTY(QString sellingPriceText READ sellingPriceText NOTIFY productChanged)
    Q_PROPERTY(bool hasCost READ hasCost NOTIFY productChanged)
    Q_PROPERTY(QString costPriceText READ costPriceText NOTIFY productChanged)
    Q_PROPERTY(QString stockText READ stockText NOTIFY productChanged)
    Q_PROPERTY(QString lowStockText READ lowStockText NOTIFY productChanged)
    Q_PROPERTY(bool stockLow READ stockLow NOTIFY productChanged)
    Q_PROPERTY(QString stockWarning READ stockWarning NOTIFY productChanged)
    Q_PROPERTY(QString profitPerUnitText READ profitPerUnitText NOTIFY productChanged)
    Q_PROPERTY(bool profitPositive READ profitPositive NOTIFY productChanged)
    Q_PROPERTY(QString profitPercentText READ profitPercentText NOTIFY productChanged)
    Q_PROPERTY(bool profitPercentPositive READ profitPercentPositive NOTIFY productChanged)
    Q_PROPERTY(QString barcode READ barcode NOTIFY productChanged)
    Q_PROPERTY(QString currentStockLine READ currentStockLine NOTIFY productChanged)
    Q_PROPERTY(QString deleteQuestion READ deleteQuestion NOTIFY productChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY runningActionsChanged)
public:
    explicit ProductDetailScreenModel(QObject* parent = nullptr);
    // `editor` none: the products module's.
    ProductDetailScreenModel(const ServiceSet& services, const QString& productId, ProductEditorLauncher* editor = nullptr,
                             QObject* parent = nullptr);
    ~ProductDetailScreenModel() override;

    QString productId() const { return m_productId; }
    void setProductId(const QString& id);
    std::optional<ProductModel> product() const;

    QString title() const;
    QString unitLabel() const;
    QString sellingPriceText() const;
    bool hasCost() const;
    QString costPriceText() const;
    // "12 Piece"; the threshold likewise, or "—" without one.
    QString stockText() const;
    QString lowStockText() const;
    // At or below a threshold the item has.
    bool stockLow() const;
    // "Out of stock!" at 0, "Low stock - Reorder soon" otherwise while low; else empty.
    QString stockWarning() const;
    QString profitPerUnitText() const;
    bool profitPositive() const;
    // "50.0%", or "-" when the cost is 0.
    QString profitPercentText() const;
    bool profitPercentPositive() const;
    QString barcode() const;
    // The dialog's writes, named as its ActionButtons name them.
    static inline const QString adjustAction = QStringLiteral("adjustStock");
    static inline const QString deleteAction = QStringLiteral("deleteProduct");
    // A stock change or the delete is on its way.
    bool busy() const { return !runningActions().isEmpty(); }

    // "Current stock: 12 Piece" under the dialog's field.
    QString currentStockLine() const;
    // Adds or removes the whole number in `quantityText` from the stock the page shows (a
    // removal stops at 0) as one increment of the difference. False, doing nothing, for a
    // quantity that is not a whole number above 0. stockAdjusted() follows success.
    Q_INVOKABLE bool adjustStock(bool add, const QString& quantityText);
    Q_INVOKABLE void editProduct();
    Q_INVOKABLE void deleteProduct();
    Q_INVOKABLE void retry();
    QString deleteQuestion() const;

signals:
    void productChanged();
    void stockAdjusted();
    // The item is gone: the page leaves.
    void deleted();

private:
    void attach(const ServiceSet* services) override;
    void watchProduct();
    void followProduct();

    ProductEditorLauncher* m_editor = nullptr;
    SnackBarHost* m_shellSnackBar = nullptr;
    QString m_productId;
    ProviderHandle<ProductByIdProvider> m_product;
};
