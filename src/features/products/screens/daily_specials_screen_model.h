#pragma once
#include "core/providers/record_list_model.h"
#include "features/products/providers/products_provider.h"
#include "features/products/screens/catalogue_page_model.h"

#include <QtQml/qqmlregistration.h>

// "/daily-specials": every product with its specials switch and its delete. The switch writes
// only "isSpecial" and the change time, so stock a sale lowered meanwhile stays; writes are
// not waited for on screen and a refused or failed one shows in red. The status is the list's.
class DailySpecialsScreenModel : public CataloguePageModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(RecordListModel* products READ products CONSTANT)
    Q_PROPERTY(QString notice READ notice NOTIFY statusChanged)
public:
    explicit DailySpecialsScreenModel(QObject* parent = nullptr);
    explicit DailySpecialsScreenModel(const ServiceSet& services, QObject* parent = nullptr);
    ~DailySpecialsScreenModel() override;

    RecordListModel* products() { return &m_products; }
    const QList<ProductModel>& shownProducts() const { return m_products.records(); }
    // "Error: " and the error, or "No products yet"; else empty.
    QString notice() const;

    // "₹120 • Starters", "₹120 • No category" without one, "₹120 • " with an empty one.
    Q_INVOKABLE static QString subtitle(const QVariant& product);
    Q_INVOKABLE static QString deleteQuestion(const QString& name);

    Q_INVOKABLE void setSpecial(const QString& productId, bool special);
    Q_INVOKABLE void deleteProduct(const QString& productId);

private:
    void attach(const ServiceSet* services) override;

    ProviderHandle<ProductsProvider> m_list;
    RecordList<ProductModel> m_products;
};
