#pragma once
#include "core/providers/provider.h"
#include "core/services/snack_bar_messenger.h"
#include "core/widgets/screen_model.h"
#include "features/permissions/providers/route_permission_provider.h"
#include "models/customer_model.h"

#include <QPointer>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <optional>

class ServiceSet;

// What the ledger's sheets share: the customer they were opened with (none for a new one), the
// rights on "/khata", which enable their buttons at once when they change, and the page's
// snack-bar host for what they say. A sheet asks to be closed after its write.
class CustomerSheetModel : public ScreenModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the base of the ledger's sheets")
    Q_PROPERTY(SnackBarMessenger* messenger READ messenger WRITE setMessenger NOTIFY messengerChanged)
    Q_PROPERTY(QVariant customer READ customerValue WRITE setCustomerValue NOTIFY changed)
public:
    static inline const QString route = QStringLiteral("/khata");

    SnackBarMessenger* messenger() const { return m_messenger; }
    void setMessenger(SnackBarMessenger* messenger);

    const std::optional<CustomerModel>& customer() const { return m_customer; }
    QVariant customerValue() const;
    void setCustomer(std::optional<CustomerModel> customer);
    void setCustomerValue(const QVariant& value);
    RoutePermissionState rights() const;

signals:
    void changed();
    void messengerChanged();
    void closeRequested();

protected:
    explicit CustomerSheetModel(QObject* parent = nullptr);

    void attach(const ServiceSet* services) override;
    const ServiceSet* services() const { return m_services; }
    // After the services are attached.
    virtual void attached() {}
    // After the customer was set, before changed() is told.
    virtual void customerSet() {}

private:
    const ServiceSet* m_services = nullptr;
    QPointer<SnackBarMessenger> m_messenger;
    ProviderHandle<RoutePermissionProvider> m_rights;
    std::optional<CustomerModel> m_customer;
};
