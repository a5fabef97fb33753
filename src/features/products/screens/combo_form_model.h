#pragma once
#include "core/providers/provider_base.h"
#include "core/widgets/screen_model.h"
#include "features/products/providers/products_provider.h"
#include "models/combo_model.h"

#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <optional>

class Clock;

// The combo form: name, price, the products chosen in order and the search over the
// available products. Its status is the product list's.
class ComboFormModel : public ScreenModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Opened by the combo screen.")
    Q_PROPERTY(bool editing READ editing CONSTANT)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString saveLabel READ saveLabel CONSTANT)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY changed)
    Q_PROPERTY(QString priceText READ priceText WRITE setPriceText NOTIFY changed)
    Q_PROPERTY(QVariantList selected READ selectedForQml NOTIFY changed)
    Q_PROPERTY(QString selectedTitle READ selectedTitle NOTIFY changed)
    Q_PROPERTY(QVariantList rows READ rowsForQml NOTIFY changed)
    Q_PROPERTY(QString notice READ notice NOTIFY changed)
public:
    // `editing` none: a new combo.
    ComboFormModel(const ServiceSet& services, std::optional<ComboModel> editing, QObject* parent = nullptr);
    ~ComboFormModel() override;

    bool editing() const { return m_editing.has_value(); }
    QString title() const;
    QString saveLabel() const;
    QString name() const { return m_name; }
    void setName(const QString& name);
    QString priceText() const { return m_priceText; }
    void setPriceText(const QString& text);
    Q_INVOKABLE void setSearchText(const QString& text);

    const QList<ProductModel>& selectedProducts() const { return m_selected; }
    QVariantList selectedForQml() const;
    QString selectedTitle() const;
    // The available products matching the search, in list order.
    QList<ProductModel> shownProducts() const;
    // One map per shown product: id, name, badge, priceText ("₹120"), selected.
    QVariantList rowsForQml() const;
    // "Error: " and the error, or "No items found"; else empty.
    QString notice() const;

    // Selects the product, or drops every selected product of that id.
    Q_INVOKABLE void toggleProduct(const QString& productId);
    Q_INVOKABLE void removeSelected(const QString& productId);

    // The combo the form describes, or none when its trimmed name is empty or its price is
    // not a number of rupees that is not negative.
    std::optional<ComboModel> combo(const Clock& clock) const;

signals:
    void changed();

private:
    void attach(const ServiceSet*) override {}
    void followProducts();

    ProviderHandle<ProductsProvider> m_products;
    std::optional<ComboModel> m_editing;
    QString m_name;
    QString m_priceText;
    QString m_search;
    QList<ProductModel> m_selected;
    bool m_prepared = false;
};
