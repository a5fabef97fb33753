#pragma once
#include "core/providers/provider.h"
#include "core/providers/record_list_model.h"
#include "core/widgets/screen_model.h"
#include "core/widgets/snack_bar_host.h"
#include "features/permissions/providers/route_permission_provider.h"
#include "features/products/services/products_service.h"

#include <QtQml/qqmlregistration.h>
#include <memory>

// What the menu pages share: the rights on "/products" they follow, their snack bar, and
// writes they start without waiting whose refusal or failure shows in red.
class CataloguePageModel : public ScreenModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the base of the menu pages' view-models")
    Q_PROPERTY(SnackBarHost* snackBar READ snackBar CONSTANT)
    Q_PROPERTY(bool resolved READ resolved NOTIFY rightsChanged)
    Q_PROPERTY(bool canView READ canView NOTIFY rightsChanged)
    Q_PROPERTY(bool canCreate READ canCreate NOTIFY rightsChanged)
    Q_PROPERTY(bool canUpdate READ canUpdate NOTIFY rightsChanged)
    Q_PROPERTY(bool canDelete READ canDelete NOTIFY rightsChanged)
    Q_PROPERTY(QString deniedText READ deniedText CONSTANT)
public:
    static inline const QString route = QStringLiteral("/products");

    explicit CataloguePageModel(QObject* parent = nullptr);

    SnackBarHost* snackBar() { return &m_snackBar; }
    bool resolved() const { return rights().resolved; }
    bool canView() const { return rights().canView; }
    bool canCreate() const { return rights().canCreate; }
    bool canUpdate() const { return rights().canUpdate; }
    bool canDelete() const { return rights().canDelete; }
    QString deniedText() const;

    // The dietary tag's symbol on a menu item's badge, "🍽️" for a tag without one.
    Q_INVOKABLE static QString badge(const QString& dietaryTag);

signals:
    void rightsChanged();

protected:
    // Follows the rights of the context's acting user from now on.
    void followRights(AppContext& context);
    RoutePermissionState rights() const;
    AppContext* context() const { return m_context; }
    // The writer of the current store's products; none, saying why in red, when there is none.
    std::shared_ptr<ProductsService> productsWriter(const QString& failurePrefix = {});
    // Runs a write nobody on the page waits for; a refusal or failure shows in red.
    void startWrite(QCoro::Task<> write);
    // The page's status from a live list, whose records go to `rows`.
    template <typename Record>
    void showList(const ValueProvider<QList<Record>>& list, RecordList<Record>& rows);
    // "Error: " and the error when the list failed, `emptyText` when it is empty; else empty.
    QString listNotice(const QString& emptyText) const;

private:
    AppContext* m_context = nullptr;
    SnackBarHost m_snackBar;
    ProviderHandle<RoutePermissionProvider> m_rights;
};

template <typename Record>
void CataloguePageModel::showList(const ValueProvider<QList<Record>>& list, RecordList<Record>& rows)
{
    if (list.hasError()) {
        setStatus(Status::Failed, list.errorText());
        return;
    }
    if (!list.hasValue()) {
        setStatus(Status::Loading);
        return;
    }
    rows.setRecords(list.value());
    setStatus(list.value().isEmpty() ? Status::Empty : Status::Ready);
}
