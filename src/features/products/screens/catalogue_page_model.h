#pragma once
#include "core/providers/provider.h"
#include "core/providers/record_list_model.h"
#include "features/permissions/widgets/rights_page_model.h"
#include "features/products/services/products_service.h"

#include <QtQml/qqmlregistration.h>
#include <memory>

// What the menu and stock pages share: the rights they follow (on "/products" unless told), their snack bar, and
// writes they start without waiting whose refusal or failure shows in red.
class CataloguePageModel : public RightsPageModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the base of the menu pages' view-models")
public:
    static inline const QString route = QStringLiteral("/products");

    explicit CataloguePageModel(QObject* parent = nullptr);
    // A page of the catalogue that follows the rights of its own route.
    CataloguePageModel(QString ownRoute, QObject* parent);

    // The dietary tag's symbol on a menu item's badge, "🍽️" for a tag without one.
    Q_INVOKABLE static QString badge(const QString& dietaryTag);

protected:
    // The writer of the current store's products; none, saying why in red, when there is none.
    std::shared_ptr<ProductsService> productsWriter(const QString& failurePrefix = {});
    // Runs the write named `action` that nobody on the page waits for, unless one of that name
    // still runs; a refusal or failure shows in red.
    template <typename Start>
    bool startWrite(const QString& action, Start start)
    {
        return run(action, std::move(start), [] {}, [this](const QString& error) { say(error, SnackBarTone::error); });
    }
    // The page's status from a live list, whose records go to `rows`.
    template <typename Record>
    void showList(const ValueProvider<QList<Record>>& list, RecordList<Record>& rows);
    // The same with each record shown as the row `make` gives; a failure shows `failedText`
    // when one is given.
    template <typename Record, typename Row>
    void showList(const ValueProvider<QList<Record>>& list, RecordList<Row>& rows, Row (*make)(const Record&),
                  const QString& failedText = {});
    // Whether the rights allow the action now; when they do not, says so on the snack bar.
    bool allowed(PermissionAction action);
    // "Error: " and the error when the list failed, `emptyText` when it is empty; else empty.
    QString listNotice(const QString& emptyText) const;
};

template <typename Record>
void CataloguePageModel::showList(const ValueProvider<QList<Record>>& list, RecordList<Record>& rows)
{
    if (!showProviderState(list))
        return;
    rows.setRecords(list.value());
    setStatus(list.value().isEmpty() ? Status::Empty : Status::Ready);
}

template <typename Record, typename Row>
void CataloguePageModel::showList(const ValueProvider<QList<Record>>& list, RecordList<Row>& rows,
                                  Row (*make)(const Record&), const QString& failedText)
{
    if (!showProviderState(list, failedText))
        return;
    QList<Row> shown;
    shown.reserve(list.value().size());
    for (const Record& record : list.value())
        shown.append(make(record));
    rows.setRecords(shown);
    setStatus(shown.isEmpty() ? Status::Empty : Status::Ready);
}
