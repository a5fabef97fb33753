#pragma once
#include "core/providers/provider_base.h"
#include "core/providers/record_list_model.h"
#include "core/widgets/screen_model.h"
#include "features/billing/screens/combos_sheet_model.h"
#include "features/products/providers/products_provider.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <QSizeF>
#include <QVariantList>

class ServiceSet;
class CartNotifier;

// The till's product side: the search, the column count, the products offered, the specials
// and combos sheets, and what a tile, a special or a combo adds to the one cart. Search and columns start afresh with every
// screen; the cart does not.
class PosWebScreenModel : public ScreenModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the till page.")
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY changed)
    Q_PROPERTY(int columnCount READ columnCount NOTIFY changed)
    Q_PROPERTY(RecordListModel* products READ productRows CONSTANT)
    Q_PROPERTY(CombosSheetModel* combos READ combos CONSTANT)
public:
    static inline const QString loadErrorText = QStringLiteral("Error loading menu");
    static inline const QString emptyText = QStringLiteral("No menu items found");
    static inline const QString noSpecialsText = QStringLiteral("No specials available");

    explicit PosWebScreenModel(const ServiceSet& services, QObject* parent = nullptr);

    QString searchText() const { return m_searchText; }
    // Kept in lower case, untrimmed.
    void setSearchText(const QString& text);
    int columnCount() const { return m_columns; }
    QList<ProductModel> products() const;
    // The products offered, row by row as the list and the search change.
    RecordListModel* productRows() { return &m_productRows; }

    Q_INVOKABLE void cycleColumns();
    // The tile size for a grid region `gridWidth` wide at the user's text scale.
    Q_INVOKABLE QSizeF tileSize(double gridWidth, double textScale = 1) const;
    Q_INVOKABLE double spacing() const;
    Q_INVOKABLE bool isCompactTile(double tileWidth) const;
    // The specials sheet's rows of the list as it is now (none while it loads or failed); the
    // sheet keeps them while it is open.
    QList<TillSheetRow> specials() const;
    Q_INVOKABLE QVariantList specialsForQml() const;
    CombosSheetModel* combos() { return &m_combos; }
    Q_INVOKABLE void addProduct(const QString& productId);

signals:
    void changed();

private:
    void attach(const ServiceSet* services) override;
    // Failed with the menu's error, loading, empty when nothing matches, or ready.
    void updateStatus();
    QList<ProductModel> currentProducts() const;
    void showProducts();

    CartNotifier& m_cart;
    ProviderHandle<ProductsProvider> m_products;
    QString m_searchText;
    int m_columns;
    CombosSheetModel m_combos;
    RecordList<ProductModel> m_productRows;
};
