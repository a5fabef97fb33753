#pragma once
#include "core/providers/record_list_model.h"
#include "core/widgets/screen_model.h"
#include "core/widgets/snack_bar_host.h"
#include "features/menu/models/menu_preview.h"
#include "features/products/providers/products_provider.h"

#include <QtQml/qqmlregistration.h>

// The QR menu settings: every product of the store the dialog was opened for, by name, each
// with whether guests see it, as the store's product list has them; a list of another store
// (the active one changed under the dialog) is not shown. A switch writes that one flag and the
// row follows the database. A refused or failed write is said in the snack bar.
class MenuSettingsModel : public ScreenModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString storeId MEMBER m_storeId NOTIFY storeIdChanged)
    Q_PROPERTY(RecordListModel* rows READ rows CONSTANT)
    Q_PROPERTY(SnackBarHost* snackBar READ snackBar CONSTANT)
public:
    explicit MenuSettingsModel(QObject* parent = nullptr);
    MenuSettingsModel(const ServiceSet& services, QString storeId, QObject* parent = nullptr);

    RecordListModel* rows() { return &m_rows; }
    SnackBarHost* snackBar() { return &m_snackBar; }
    const QList<MenuVisibilityRow>& shownRows() const { return m_rows.records(); }

    Q_INVOKABLE void setShown(const QString& productId, bool shown);

signals:
    void storeIdChanged();

private:
    void attach(const ServiceSet* services) override;
    void showProducts();

    const ServiceSet* m_services = nullptr;
    QString m_storeId;
    ProviderHandle<ProductsProvider> m_products;
    RecordList<MenuVisibilityRow> m_rows;
    SnackBarHost m_snackBar;
};
