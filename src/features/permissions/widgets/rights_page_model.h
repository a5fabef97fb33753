#pragma once
#include "core/providers/provider.h"
#include "core/providers/record_list_model.h"
#include "core/widgets/screen_model.h"
#include "core/widgets/snack_bar_host.h"
#include "features/permissions/models/route_permission_state.h"
#include "features/permissions/providers/route_permission_provider.h"
#include "domain/permissions/permission_action.h"

#include <QtQml/qqmlregistration.h>

// A page that follows the acting principal's rights on its route and reports through its own
// snack bar. Controls bind to the flags; actions read them again when they start.
class RightsPageModel : public ScreenModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the base of pages that follow their route's rights")
    Q_PROPERTY(SnackBarHost* snackBar READ snackBar CONSTANT)
    Q_PROPERTY(bool resolved READ resolved NOTIFY rightsChanged)
    Q_PROPERTY(bool canView READ canView NOTIFY rightsChanged)
    Q_PROPERTY(bool canCreate READ canCreate NOTIFY rightsChanged)
    Q_PROPERTY(bool canUpdate READ canUpdate NOTIFY rightsChanged)
    Q_PROPERTY(bool canDelete READ canDelete NOTIFY rightsChanged)
    Q_PROPERTY(QString deniedText READ deniedText CONSTANT)
public:
    RightsPageModel(QString route, QObject* parent);

    SnackBarHost* snackBar() { return &m_snackBar; }
    const QString& pageRoute() const { return m_route; }
    RoutePermissionState rights() const;
    bool resolved() const { return rights().resolved; }
    bool canView() const { return rights().canView; }
    bool canCreate() const { return rights().canCreate; }
    bool canUpdate() const { return rights().canUpdate; }
    bool canDelete() const { return rights().canDelete; }
    QString deniedText() const;

signals:
    void rightsChanged();

protected:
    // Follows the rights of the services's acting principal on the route from now on.
    void followRights(const ServiceSet& services);
    const ServiceSet* services() const { return m_services; }
    // The permission centre's refusal of the action on the route.
    QString deniedActionText(PermissionAction action) const;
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

private:
    QString m_route;
    const ServiceSet* m_services = nullptr;
    SnackBarHost m_snackBar;
    ProviderHandle<RoutePermissionProvider> m_rights;
};

template <typename Record>
void RightsPageModel::showList(const ValueProvider<QList<Record>>& list, RecordList<Record>& rows)
{
    if (!showProviderState(list))
        return;
    rows.setRecords(list.value());
    setStatus(list.value().isEmpty() ? Status::Empty : Status::Ready);
}

template <typename Record, typename Row>
void RightsPageModel::showList(const ValueProvider<QList<Record>>& list, RecordList<Row>& rows,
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
